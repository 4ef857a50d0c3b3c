#pragma once
// The folders and files of the signed-in account, laid out at every sign-in.
//
// The user folder is <data folder>/kivuser/<account>, the rules folder
// <data folder>/rules/<account>. Missing settings files and databases come from an older
// account folder (<data folder>/account/<account>) when it holds them and otherwise from the
// templates in <program folder>/kivtpl; an existing file is never overwritten (emoticon.ini
// alone is replaced when the template's [General] Count differs), but a damaged database is
// set aside under <name>.bad (DatabaseFileCheck.h) and made again. user.db and dongtai.db are
// created by their first open. Set-up also records the session's database paths and makes
// the main and message-box databases the shared handles of the database layer.

#include <QString>
#include <QStringList>

class UserFolders {
 public:
  // Lays out the folders and files of SessionPaths::Account(). False, logged, with nothing
  // created and the recorded paths unchanged, when the account cannot name a folder (empty,
  // ".", "..", separators or control characters) or a folder cannot be made.
  static bool Setup();

  static bool IsValidAccountName(const QString& account);

  // The database files that an earlier sign-in of the account left in its user folder, without
  // laying anything out: the main, message-box and user databases first (a sign-in opens them
  // first), then the others by name. Empty for an account that cannot name a folder or has
  // none yet.
  static QStringList DatabaseFiles(const QString& account);

  // The template databases that Setup copies, and reads to judge the user's copies: those the
  // program folder holds.
  static QStringList TemplateDatabases();

  // The names (in the user folder) under which the last Setup set damaged databases aside
  // before it made them again: each database that did not open as one or lacked a table of its
  // template (user.db and dongtai.db, which no template gives, only when they did not open).
  // The login window tells the user, start-up logs them once the log is open. Since every table
  // of a template is one its copies must hold, a table that a later version needs is made by
  // the schema upgrade (SchemaUpgrade.h) and not added to the template: files made from the
  // older template would lack it at sign-in and be set aside.
  static QStringList SetAsideFiles();

  // The paths recorded by the last Setup; empty before.
  static QString UserFolder();
  static QString RulesFolder();
  static QString MainDbPath();
  static QString UserDbPath();
  static QString FeedDbPath();
  static QString MsgboxDbPath();
};
