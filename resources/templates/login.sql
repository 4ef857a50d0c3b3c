-- login.db: the saved sign-ins (the password kept scrambled), newest first by lastlogintime.
CREATE TABLE loginuser (
  id INTEGER PRIMARY KEY,
  account TEXT,
  real_account TEXT,
  password TEXT,
  rememberpwd INTEGER,
  lastlogintime INTEGER
);
