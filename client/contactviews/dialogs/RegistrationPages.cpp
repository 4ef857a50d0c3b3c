/*
 * Builds the web address of the find or create page from the user part of an account; the short
 * overload reads host and shift from the settings file and calls the long one.
 */
#include "contactviews/dialogs/RegistrationPages.h"

#include <QByteArray>

#include "ProfileIni.h"
#include "ProxySettings.h"
#include "TextHelpers.h"

QString RegistrationPageAddress(const QString& account, bool findOrganisation, const QString& host,
                                int shift) {
  const qsizetype at = account.indexOf(u'@');
  if (at < 0) return {};
  QByteArray bytes = account.left(at).toUtf8();
  // The shift works on UTF-8 bytes and wraps at 256: with shift 7, "a" (97) becomes "h" (104) and
  // byte 250 becomes 1.
  for (char& byte : bytes)
    byte = static_cast<char>(static_cast<unsigned char>(byte) + shift);
  const std::string once = UrlEncodeBytes(std::string_view(bytes.constData(), bytes.size()));
  const QByteArray base64 = QByteArray::fromStdString(once).toBase64();
  // Base64 can contain "+", "/" and "=", which have meanings of their own in an address, hence the
  // second percent-encoding.
  const QString value = UrlEncodeUtf8(QString::fromLatin1(base64));
  const QString path = findOrganisation ? QStringLiteral("/reg/reg.php?r=searchorg/index/p/%1")
                                        : QStringLiteral("/reg/reg.php?r=org/index/p/%1");
  return QStringLiteral("http://") + host + path.arg(value);
}

QString RegistrationPageAddress(const QString& account, bool findOrganisation) {
  const QString file = ServerSettingsFile();
  const QString host =
      ProfileIni::GetString(file, QStringLiteral("web"), QStringLiteral("RegistrationHost"),
                            QStringLiteral("reg.vantorix.cn"))
          .trimmed();
  const int shift =
      ProfileIni::GetInt(file, QStringLiteral("web"), QStringLiteral("RegistrationShift"), 7);
  return RegistrationPageAddress(account, findOrganisation, host, shift);
}
