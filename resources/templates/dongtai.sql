-- dongtai.db: the activity feed. The program creates this file empty and the schema upgrade
-- creates these tables and indexes; this template documents them and lets tests compare the
-- two.
CREATE TABLE dongtai (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, sid INTEGER NOT NULL, domain TEXT NOT NULL, source_type INTEGER NULL, source_contactid INTEGER NOT NULL, source_sid INTEGER NOT NULL, contactid INTEGER NOT NULL, content TEXT NOT NULL, at_id TEXT NOT NULL, recv_type INTEGER NOT NULL, recv_department TEXT NOT NULL, position TEXT NOT NULL, position_text TEXT NOT NULL, state INTEGER NOT NULL, issue_time INTEGER NOT NULL, comment_time INTEGER NOT NULL);
create index dongtai_sid on dongtai(sid);
create index dongtai_issue_time on dongtai(issue_time);
create index dongtai_contactid on dongtai(contactid);
create index dongtai_source_sid on dongtai(source_sid);

CREATE TABLE dongtai_at (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, sid INTEGER NOT NULL, type INTEGER NOT NULL, position INTEGER NULL, contactid INTEGER NOT NULL);
create index dongtai_at_sid on dongtai_at(sid);

CREATE TABLE dongtai_attach (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, sid INTEGER NOT NULL, fileid INTEGER NOT NULL, filesize INTEGER NULL, pic_length INTEGER NOT NULL, pic_width INTEGER NOT NULL);
create index dongtai_attach_sid on dongtai_attach(sid);

CREATE TABLE dongtai_comment (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, sid INTEGER NOT NULL, dongtai_sid INTEGER NOT NULL, contactid INTEGER NULL, type INTEGER NOT NULL, content TEXT NOT NULL, at_id TEXT NOT NULL, reply_id INTEGER NOT NULL, reply_comment_id INTEGER NOT NULL, comment_time INTEGER NOT NULL, state INTEGER NOT NULL);
create index dongtai_comment_sid on dongtai_comment(sid);
create index dongtai_comment_dongtai_sid on dongtai_comment(dongtai_sid);

CREATE TABLE dongtai_message (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, dongtai_sid INTEGER NOT NULL, comment_sid INTEGER NOT NULL, fromid INTEGER NULL, type INTEGER NOT NULL, update_time INTEGER NOT NULL, state INTEGER NOT NULL, read_state INTEGER NOT NULL);
create index dongtai_message_update_time on dongtai_message(update_time);

CREATE TABLE dongtai_recentat (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, contactid INTEGER NOT NULL, update_time INTEGER NOT NULL);
