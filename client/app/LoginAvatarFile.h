#pragma once
// loginAvatar.ini in the data folder: one section per account as entered in the login window,
// saying who signed in under it (id, real account), with which avatar (a built-in index, or
// 10000 for the user's own picture) and under which display name. The main window writes an
// entry after every presence or profile change; the login window shows it above its form.
// The name is scrambled (Scramble.h) under the key of the setting startset.ini [login]
// AvatarNameKey, whose default is the key earlier versions used, so their files stay
// readable. UI thread.

#include <QString>

#include <cstdint>

struct LoginAvatarEntry {
  std::int32_t id = 0;
  std::int32_t avatar = 0;  // 10000: the user's own picture
  QString account;          // the real account
  QString name;             // the display name, plain
  bool operator==(const LoginAvatarEntry&) const = default;
};

class LoginAvatarFile {
 public:
  static QString Path();
  static QString NameKey();

  // The entry of the entered account; the account defaults to the entered account and an
  // empty or unreadable name reads as empty.
  static LoginAvatarEntry Read(const QString& enteredAccount);
  // Writes ACCOUNT, ID, AVATAR and NAME under the entered account.
  static void Write(const QString& enteredAccount, const LoginAvatarEntry& entry);
};
