-- msgbox.db: messages that arrived while no chat window was shown.
CREATE TABLE msgboxmain (
  id INTEGER PRIMARY KEY,
  type INTEGER,
  count INTEGER,
  log_from INTEGER,
  log_to TEXT,
  subject TEXT,
  logtimestart INTEGER,
  logtimeend INTEGER,
  buildid INTEGER,
  meetingid INTEGER,
  bd_rtf TEXT,
  recvsid INTEGER
);

CREATE TABLE msgboxsingle (
  log_id INTEGER,
  log_from INTEGER,
  log_to TEXT,
  style TEXT,
  content TEXT,
  logtime INTEGER,
  type INTEGER,
  recvsid INTEGER,
  state INTEGER,
  file_name TEXT,
  file_id INTEGER,
  file_size INTEGER
);

CREATE TABLE msgboxmulti (
  log_id INTEGER,
  log_from INTEGER,
  log_to TEXT,
  style TEXT,
  content TEXT,
  logtime INTEGER,
  type INTEGER,
  recvsid INTEGER,
  state INTEGER,
  file_name TEXT,
  file_id INTEGER,
  file_size INTEGER
);
