-- file.db: received and pending files of the transfer subsystem, found by file name. A name
-- may occur more than once; the delete by name removes every such row.
CREATE TABLE file (
  filename TEXT,
  downtype INTEGER,
  filetype INTEGER,
  addtime INTEGER,
  tostring TEXT
);
