/*
 * Maps one account's section of the avatar file to an entry and back, passing the display name
 * through the scrambler under a configurable key. Read and Write both ask NameKey at the moment of
 * the call, so a name written under one key setting needs the same setting to be read back.
 */
#include "LoginAvatarFile.h"

#include "AppPaths.h"
#include "ProfileIni.h"
#include "Scramble.h"

namespace {
const QString kAccount = QStringLiteral("ACCOUNT");
const QString kId = QStringLiteral("ID");
const QString kAvatar = QStringLiteral("AVATAR");
const QString kName = QStringLiteral("NAME");
const QString kDefaultNameKey = QStringLiteral("kivavatar");
}  // namespace

QString LoginAvatarFile::Path() {
  return AppPaths::DataPath(QStringLiteral("loginAvatar.ini"));
}

QString LoginAvatarFile::NameKey() {
  const QString key = ProfileIni::GetString(AppPaths::DataPath(QStringLiteral("startset.ini")),
                                            QStringLiteral("login"),
                                            QStringLiteral("AvatarNameKey"), kDefaultNameKey);
  // A setting that is present but empty falls back to the default too, so the scrambler gets a key
  // with characters in it.
  return key.isEmpty() ? kDefaultNameKey : key;
}

LoginAvatarEntry LoginAvatarFile::Read(const QString& enteredAccount) {
  const QString file = Path();
  LoginAvatarEntry entry;
  entry.id = ProfileIni::GetInt(file, enteredAccount, kId, 0);
  entry.avatar = ProfileIni::GetInt(file, enteredAccount, kAvatar, 0);
  entry.account = ProfileIni::GetString(file, enteredAccount, kAccount, enteredAccount);
  // An ACCOUNT value that is present but empty is replaced as well.
  if (entry.account.isEmpty()) entry.account = enteredAccount;
  const QString scrambled = ProfileIni::GetString(file, enteredAccount, kName, {});
  if (!scrambled.isEmpty()) entry.name = UnscrambleString(NameKey(), scrambled);
  return entry;
}

void LoginAvatarFile::Write(const QString& enteredAccount, const LoginAvatarEntry& entry) {
  const QString file = Path();
  ProfileIni::WriteString(file, enteredAccount, kAccount, entry.account);
  ProfileIni::WriteString(file, enteredAccount, kId, QString::number(entry.id));
  ProfileIni::WriteString(file, enteredAccount, kAvatar, QString::number(entry.avatar));
  ProfileIni::WriteString(file, enteredAccount, kName, ScrambleString(NameKey(), entry.name));
}
