-- kiv_new.db: the main database of an account, copied into the user folder at sign-in.
-- Column names in lower case (results are read by name, case-sensitively). Ids that the
-- program leaves out of its inserts are INTEGER PRIMARY KEY, so the engine assigns them.
-- publicgroup_admin is left to the schema upgrade, which creates it with its single row; the
-- upgrade also creates the indexes it probes for by name.

-- Organisation directory: departments (type 1) and people (type 2); type 0 marks a removal.
-- id is the server's id, always given by the insert; its INTEGER affinity lets a quoted id match.
CREATE TABLE contact (
  id INTEGER PRIMARY KEY,
  parent_id INTEGER,
  id_old INTEGER,
  parent_id_old INTEGER,
  type INTEGER,
  account TEXT,
  name TEXT,
  nickname TEXT,
  description TEXT,
  avatar INTEGER,
  sex INTEGER,
  post TEXT,
  email TEXT,
  address TEXT,
  mobile TEXT,
  tel TEXT,
  country TEXT,
  province TEXT,
  city TEXT,
  update_time INTEGER,
  domain_name TEXT,
  login_cname TEXT,
  login_email TEXT,
  login_mobile TEXT,
  groupingsid INTEGER,
  grouping_update_time INTEGER,
  orgid INTEGER
);

-- Friend groups; id must stay the first column (a reader takes column 0 of "select *").
CREATE TABLE grouping (
  id INTEGER PRIMARY KEY,
  sid INTEGER,
  pc_id INTEGER,
  name TEXT,
  orderid INTEGER,
  update_time INTEGER
);

CREATE TABLE friend (
  id INTEGER PRIMARY KEY,
  friendid INTEGER,
  domain TEXT,
  state INTEGER,
  update_time INTEGER
);

-- Friend and group verification events; unique by (type, partner, logtime) through the
-- delete-then-insert of the program.
CREATE TABLE friendlog (
  id INTEGER PRIMARY KEY,
  type INTEGER,
  partner INTEGER,
  groupsid INTEGER,
  reqid INTEGER,
  opid INTEGER,
  validate_type INTEGER,
  remark TEXT,
  groupname TEXT,
  opname TEXT,
  groupsynopsis TEXT,
  logtime INTEGER
);

CREATE TABLE publicgroup (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sid INTEGER,
  name TEXT,
  master INTEGER,
  admin TEXT,
  member TEXT,
  orderid INTEGER,
  update_time INTEGER,
  is_del INTEGER,
  synopsis TEXT,
  validate_type INTEGER
);

CREATE TABLE multi_domain (
  g_id INTEGER,
  domain_name TEXT,
  show_name TEXT
);

CREATE TABLE multi_domain_group (
  g_id INTEGER,
  group_name TEXT,
  remark TEXT
);

-- Single-row settings tables: the first insert leaves the id out and gets row 1.
CREATE TABLE org_conf (
  id INTEGER PRIMARY KEY,
  product_type INTEGER,
  org_type INTEGER,
  priv_q INTEGER,
  is_circle INTEGER,
  update_time INTEGER
);

CREATE TABLE contactset (
  id INTEGER PRIMARY KEY,
  allow_temp_chat INTEGER,
  friend_validate_type INTEGER,
  update_time INTEGER
);

CREATE TABLE contactpriv (
  id INTEGER PRIMARY KEY,
  vote INTEGER,
  affiche_send INTEGER,
  affiche_delete INTEGER,
  update_time INTEGER
);

CREATE TABLE show_department (
  id INTEGER PRIMARY KEY,
  show TEXT,
  update_time INTEGER
);

-- Do-not-notify lists (type 0 persons, 1 groups); rows are addressed by the engine's row id.
CREATE TABLE message_nohint (
  type INTEGER,
  from_id INTEGER,
  update_time INTEGER
);

-- Row 1 holds the recent-contact list; only updated, never inserted, by the program.
CREATE TABLE recentcontact (
  id INTEGER PRIMARY KEY,
  recentmem TEXT
);
INSERT INTO recentcontact (id, recentmem) VALUES (1, '');

CREATE TABLE recentgroup (
  id INTEGER PRIMARY KEY,
  createid INTEGER,
  chatid INTEGER,
  name TEXT,
  member TEXT,
  updatetime INTEGER
);

CREATE TABLE recent_chat (
  id INTEGER PRIMARY KEY,
  type INTEGER,
  from_id INTEGER,
  createid INTEGER,
  chatid INTEGER,
  title TEXT,
  content TEXT,
  last_time INTEGER
);

-- Visitors: id is the server's visitor id.
CREATE TABLE visitor (
  id INTEGER PRIMARY KEY,
  orgid INTEGER,
  type INTEGER,
  last_send_time INTEGER,
  last_staff_if INTEGER,
  last_login_ip INTEGER,
  last_login_province TEXT,
  last_login_city TEXT,
  remark TEXT,
  session_state INTEGER,
  state INTEGER,
  reply_state INTEGER,
  state_update_time INTEGER,
  update_time INTEGER
);

CREATE TABLE visitor_weixin_info (
  id INTEGER PRIMARY KEY,
  avatar_url TEXT,
  name TEXT,
  sex INTEGER,
  subscribe_time INTEGER,
  subscribe_state INTEGER
);

CREATE TABLE visitor_app_info (
  id INTEGER PRIMARY KEY,
  phone_type INTEGER,
  last_login_longitude REAL,
  last_login_latitude REAL,
  last_login_address TEXT
);

-- One-to-one history. partner is not written by the program; it exists for the index
-- singlelog_partner_index that the schema upgrade creates.
CREATE TABLE singlelog (
  id INTEGER PRIMARY KEY,
  sender INTEGER,
  recver INTEGER,
  chat_type INTEGER,
  message_type INTEGER,
  style TEXT,
  content TEXT,
  logtime INTEGER,
  partner INTEGER
);

CREATE TABLE multilog (
  id INTEGER PRIMARY KEY,
  create_id INTEGER,
  chat_id INTEGER,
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

CREATE TABLE broadcastlog (
  id INTEGER PRIMARY KEY,
  sender INTEGER,
  partner TEXT,
  style TEXT,
  content TEXT,
  logtime INTEGER
);

-- The same definition the message history creates when the table is missing.
CREATE TABLE systemlog (
  id INTEGER PRIMARY KEY,
  sender INTEGER,
  subject TEXT,
  style TEXT,
  content TEXT,
  logtime INTEGER NOT NULL
);

CREATE TABLE oa_message (
  sender INTEGER,
  oa_name TEXT,
  sender_mail TEXT,
  sender_name TEXT,
  subject TEXT,
  content TEXT,
  link TEXT,
  logtime INTEGER
);

CREATE TABLE filelognew (
  id INTEGER PRIMARY KEY,
  sender INTEGER,
  partner TEXT,
  type INTEGER,
  fileid INTEGER,
  filename TEXT,
  filesize INTEGER,
  logtime INTEGER
);

-- Per-member outcome of a group file; rows are addressed by the engine's row id.
CREATE TABLE file_resultlog (
  multilogatt_id INTEGER,
  filelognew_id INTEGER,
  member_succeed TEXT,
  member_failed TEXT
);

CREATE TABLE message_sid_recv (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sid INTEGER,
  type INTEGER,
  msgtype INTEGER,
  createid INTEGER,
  chatid INTEGER,
  update_time INTEGER
);

CREATE TABLE dataline (
  id INTEGER PRIMARY KEY,
  device INTEGER,
  logtype INTEGER,
  logtime INTEGER,
  fileid INTEGER,
  filestate INTEGER,
  content TEXT,
  filename TEXT,
  filesize INTEGER,
  filetransize INTEGER
);

CREATE TABLE vote (
  id INTEGER PRIMARY KEY,
  sid INTEGER,
  contactid INTEGER,
  partner TEXT,
  subject TEXT,
  type INTEGER,
  state INTEGER,
  vote_state INTEGER,
  closetime INTEGER,
  starttime INTEGER,
  update_time INTEGER
);

CREATE TABLE vote_option (
  id INTEGER PRIMARY KEY,
  sid INTEGER,
  option_id INTEGER,
  option_name TEXT
);

CREATE TABLE vote_statistics (
  id INTEGER PRIMARY KEY,
  sid INTEGER,
  option_id INTEGER,
  contactid INTEGER,
  update_time INTEGER
);

CREATE TABLE vote_comment (
  id INTEGER PRIMARY KEY,
  sid INTEGER,
  commentid INTEGER,
  contactid INTEGER,
  update_time INTEGER,
  comment TEXT
);

CREATE TABLE addressbook (
  id INTEGER PRIMARY KEY,
  pid INTEGER,
  type INTEGER,
  candel INTEGER,
  name TEXT,
  fax TEXT,
  faxextension TEXT,
  telephone TEXT,
  mobilephone TEXT,
  remark TEXT
);

CREATE TABLE private_reply (
  id INTEGER PRIMARY KEY,
  sid INTEGER,
  content TEXT,
  sort INTEGER,
  state INTEGER,
  update_time INTEGER
);

CREATE TABLE public_reply (
  id INTEGER PRIMARY KEY,
  sid INTEGER,
  content TEXT,
  sort INTEGER,
  state INTEGER,
  update_time INTEGER
);

CREATE TABLE public_file (
  id INTEGER PRIMARY KEY,
  fileid INTEGER,
  type INTEGER,
  filename TEXT,
  filesize INTEGER,
  sort INTEGER,
  state INTEGER,
  update_time INTEGER
);
