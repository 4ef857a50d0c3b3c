-- friend_request.db: friend verification messages kept for the message box.
CREATE TABLE friend_request (
  id INTEGER PRIMARY KEY,
  peerid INTEGER,
  type INTEGER,
  gid INTEGER,
  remark TEXT,
  msgtime INTEGER
);
