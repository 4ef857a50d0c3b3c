-- user.db: the user's own contact groups. The program creates this file empty and the schema
-- upgrade creates the table with this definition; this template documents it and lets tests
-- compare the two.
CREATE TABLE customgroup (
  id INTEGER PRIMARY KEY,
  sid INTEGER,
  pc_id INTEGER,
  name TEXT,
  member TEXT,
  orderid INTEGER,
  chatid INTEGER DEFAULT 0,
  create_time INTEGER,
  update_time INTEGER
);
