/*
 * Reads the weather account, checks it and builds the signed request URL. RequestText lays out the
 * address for two uses: with the whole app id it is the text to sign, with the shortened one it
 * begins the URL that is sent. WeatherRequestUrl refuses an unusable account before any signing,
 * and passes the same time to both uses so that their date fields agree.
 */
#include "WeatherSignature.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "AppPaths.h"
#include "ProfileIni.h"
#include "TextHelpers.h"

namespace {

constexpr qsizetype kSentAppIdLength = 6;

QString RequestText(const QString& host, const QString& cityCode, const QDateTime& now,
                    const QString& appId) {
  return QStringLiteral("http://%1/data/?areaid=%2&type=forecast3d&date=%3&appid=%4")
      .arg(host, cityCode, now.toString(QStringLiteral("yyyyMMddHHmm")), appId);
}

}  // namespace

// Host and app id go into the URL without escaping, so characters such as '/', '&' or '?' are
// refused. isLetterOrNumber alone would let letters of other scripts pass, hence the bound at
// 0x7F.
bool WeatherAccount::Usable() const {
  if (host.isEmpty() || appId.size() < kSentAppIdLength || privateKey.isEmpty()) return false;
  for (QChar c : host)
    if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':') || c.unicode() > 0x7F)
      return false;
  for (QChar c : appId)
    if (!c.isLetterOrNumber() || c.unicode() > 0x7F) return false;
  return true;
}

WeatherAccount LoadWeatherAccount() {
  const QString file = AppPaths::ProgramPath(QStringLiteral("conf/weather.ini"));
  const QString section = QStringLiteral("weather");
  return {ProfileIni::GetString(file, section, QStringLiteral("Host")).trimmed(),
          ProfileIni::GetString(file, section, QStringLiteral("AppId")).trimmed(),
          ProfileIni::GetString(file, section, QStringLiteral("Key"))};
}

std::optional<QString> WeatherSignature(const QString& key, const QString& text) {
  const QByteArray keyBytes = key.toUtf8();
  const QByteArray textBytes = text.toUtf8();
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLength = 0;
  if (!HMAC(EVP_sha1(), keyBytes.constData(), static_cast<int>(keyBytes.size()),
            reinterpret_cast<const unsigned char*>(textBytes.constData()),
            static_cast<std::size_t>(textBytes.size()), mac, &macLength) ||
      macLength == 0) {
    return std::nullopt;
  }
  // The 20 bytes of SHA-1 become 28 Base64 characters, which may include '+', '/' and '='. These
  // have a meaning of their own in a URL's query, hence the encoding.
  const QByteArray base64 =
      QByteArray(reinterpret_cast<const char*>(mac), static_cast<qsizetype>(macLength)).toBase64();
  return UrlEncode(QString::fromLatin1(base64));
}

QString WeatherSignedText(const WeatherAccount& account, const QString& cityCode,
                          const QDateTime& now) {
  return RequestText(account.host, cityCode, now, account.appId);
}

std::optional<QString> WeatherRequestUrl(const WeatherAccount& account, const QString& cityCode,
                                         const QDateTime& now) {
  if (!account.Usable()) return std::nullopt;
  const std::optional<QString> signature =
      WeatherSignature(account.privateKey, WeatherSignedText(account, cityCode, now));
  if (!signature) return std::nullopt;
  return RequestText(account.host, cityCode, now, account.appId.left(kSentAppIdLength)) +
         QStringLiteral("&key=") + *signature;
}
