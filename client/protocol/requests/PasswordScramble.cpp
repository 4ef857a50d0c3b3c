/*
 * Turns a new password into the text form the request carries. For example "a" is shifted to "n",
 * becomes "bg==" in Base64 and ends as "bg%3D%3D", whose 8 bytes count against the field.
 */
#include "PasswordScramble.h"

#include "TextHelpers.h"

std::optional<QByteArray> ScrambleNewPassword(const QString& password) {
  QByteArray shifted = password.toUtf8();
  for (char& byte : shifted)
    byte = static_cast<char>(static_cast<std::uint8_t>(byte) + kPasswordShift);
  const QString once = UrlEncodeUtf8(QString::fromLatin1(shifted));
  const QByteArray base64 = once.toLatin1().toBase64();
  const QByteArray scrambled = UrlEncodeUtf8(QString::fromLatin1(base64)).toLatin1();
  shifted.fill('\0');
  if (static_cast<std::size_t>(scrambled.size()) > kScrambledPasswordField) return std::nullopt;
  return scrambled;
}
