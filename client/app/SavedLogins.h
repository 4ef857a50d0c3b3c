#pragma once
// The saved sign-ins of this computer in login.db (table loginuser), newest first. The store
// keeps the account, the real account and the remember flag; a remembered password lives in
// the desktop keyring (PasswordKeyring), never in the file. A row still holding a password in
// the older scrambled form is moved into the keyring when the list is loaded and cleared.

#include <QString>

#include <optional>
#include <vector>

struct SavedLogin {
  int id = -1;
  QString account;      // as entered; the key of the row
  QString realAccount;  // the account of the signed-in period (names the user folder)
  int remember = 0;     // 1: "记住密码" was checked at that sign-in
};

class SavedLogins {
 public:
  // <data folder>/login.db, seeded from the program folder's database/login.db.
  static QString DefaultPath();

  explicit SavedLogins(QString path = DefaultPath());

  // The file whose key the first open of the list at path needs: the file, or the template it
  // is seeded from while there is none.
  static QString KeyedFile(const QString& path = DefaultPath());
  // KeyedFile() as known at the program's first line, before the application object and the
  // start's switches: the program folder taken as the executable's (a start that chooses
  // another one derives its template's key once it knows it). Creates nothing.
  static QString KeyedFileAtStart();
  // The database engine looks up its ciphers and the key of the file under the pass phrase
  // set now is derived (once per process: the first open and any other derivation of it wait
  // for this one). Any thread.
  static void PrepareKey(const QString& file);

  // The rows, newest first; empty when the file cannot be read (logged). Creates the table
  // when it is missing and moves scrambled passwords into the keyring.
  std::vector<SavedLogin> Load();
  // Inserts or updates the row of the entered account; false (logged) when it failed.
  bool Save(const QString& account, const QString& realAccount, bool remember);
  // Deletes the row of the account; false when the database did not.
  bool Remove(const QString& account);

  // The remembered password of the account from the keyring; nothing when the keyring has
  // none or does not answer.
  static std::optional<QString> RememberedPassword(const QString& account);
  // Puts the password into the keyring (remember) or removes it; false when the keyring did
  // not.
  static bool RememberPassword(const QString& account, const QString& password, bool remember);

 private:
  bool OpenReady(class CSqlite& db);
  QString m_path;
};
