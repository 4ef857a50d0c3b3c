#pragma once
// The key of an account's databases, kept in the desktop keyring.
//
// An account's databases (the *.db files of its user folder and of its dbbackup folder) are
// keyed with a random pass phrase of their own that the keyring (PasswordKeyring) keeps under
// an entry "database/<account>/<n>"; the marker file <user folder>/dbkey.ini names the entry
// ([database] keyring) and says when every file was rekeyed to it ([database] rekeyed=1). The
// marker holds no key. An account without a marker (a new one, or one whose files the built-in
// or the configured pass phrase keys) gets its key at sign-in once a keyring keeps one; its
// files are then rekeyed, and the files it makes later are keyed with it. Without a keyring
// the files keep the pass phrase setting, and the log says so once per process (LogNotes).
//
// When the keyring answers that it holds no key for the entry the marker names (it lost it),
// nothing is deleted: the databases, their backups and the marker move into
// <user folder>/unopened_<yyyyMMddHHmmss>, the user is told where they are and why, and the
// account starts again from the templates. A new key gets a new entry, so an entry the keyring
// still holds is never overwritten.

#include <QString>

class QWidget;

class AccountDatabaseKey {
 public:
  // Looks up the key of the account's databases (marker and keyring, nothing written) and, when
  // there is one, keys the account's databases with it from now on. For the sign-in's early
  // work (deriving the files' keys), before the account is signed in. GUI thread.
  static void Load(const QString& account);

  // Lays out the folders of SessionPaths::Account() (UserFolders::Setup) with their databases
  // keyed as above, telling the user (AskUser over parent) about databases kept aside. False
  // when Setup fails, when databases that no key opens cannot all be kept aside (what was not
  // moved stays where it was), or when the keyring does not answer for a marked key (nothing is
  // touched then; failure, when given, says so for the user). GUI thread.
  static bool SetupFolders(QWidget* parent, QString* failure = nullptr);

  // Writes into the log, once it is open, what the sign-ins found: that no keyring keeps a key
  // (once per process), and where databases were kept aside.
  static void LogNotes();

  // The keyring entry a new key of the account goes under.
  static QString NewEntryName(const QString& account);
  // <user folder>/dbkey.ini of the account.
  static QString MarkerPath(const QString& account);
};
