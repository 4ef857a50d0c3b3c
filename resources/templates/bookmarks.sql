-- bookmarks.db: web bookmarks (type 1), one of them the default.
CREATE TABLE bookmarks (
  id INTEGER PRIMARY KEY,
  gid INTEGER,
  type INTEGER,
  isdefault INTEGER,
  name TEXT,
  address TEXT
);
