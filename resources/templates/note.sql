-- note.db: notes (type 0) and reminders (type 1). alarmtime and notetime are texts
-- "%Y-%m-%d %H:%M:00". The inserts leave mode, pid and deldata out: they default to 0.
CREATE TABLE note (
  id INTEGER PRIMARY KEY,
  type INTEGER,
  alarmtime TEXT,
  context TEXT,
  notetime TEXT,
  mode INTEGER DEFAULT 0,
  pid INTEGER DEFAULT 0,
  deldata INTEGER DEFAULT 0
);
