-- exp.db: the template of a history export file (<name>.msr). The export adds key.newtype
-- itself, so the template leaves it out.
CREATE TABLE key (
  id INTEGER,
  account TEXT,
  chattype INTEGER,
  exporttime INTEGER
);

-- Picture files of the exported messages: path, bytes and their number.
CREATE TABLE pic (
  path TEXT,
  content BLOB,
  datalen INTEGER
);

CREATE TABLE singlelog (
  id INTEGER PRIMARY KEY,
  sender INTEGER,
  recver INTEGER,
  chat_type INTEGER,
  message_type INTEGER,
  style TEXT,
  content TEXT,
  logtime INTEGER
);

CREATE TABLE systemlog (
  id INTEGER PRIMARY KEY,
  sender INTEGER,
  subject TEXT,
  style TEXT,
  content TEXT,
  logtime INTEGER
);

CREATE TABLE broadcastlog (
  id INTEGER PRIMARY KEY,
  sender INTEGER,
  partner TEXT,
  style TEXT,
  content TEXT,
  logtime INTEGER
);

CREATE TABLE multilog (
  id INTEGER PRIMARY KEY,
  chat_id INTEGER,
  create_id INTEGER,
  partner TEXT,
  subject TEXT,
  logtime INTEGER
);

CREATE TABLE multilogatt (
  id INTEGER PRIMARY KEY,
  multilog_id INTEGER,
  sender INTEGER,
  message_type INTEGER,
  style TEXT,
  content TEXT,
  logtime INTEGER
);
