/*
 * Reads the web hosts, port and salt from the [web] section of the server settings at each call,
 * with built-in fallbacks.
 */
#include "WebHosts.h"

#include "ProfileIni.h"
#include "ProxySettings.h"

namespace {

QString WebSetting(const char* key, const char* fallback) {
  return ProfileIni::GetString(ServerSettingsFile(), QStringLiteral("web"),
                               QString::fromLatin1(key), QString::fromLatin1(fallback))
      .trimmed();
}

// Each "%1" is replaced: "mail.%1" with example.com gives mail.example.com. A host without it is
// returned as configured.
QString HostOfDomain(const char* key, const char* fallback, const QString& domain) {
  QString host = WebSetting(key, fallback);
  return host.replace(QStringLiteral("%1"), domain);
}

}  // namespace

QString AccountDomain(const QString& account) {
  const qsizetype at = account.indexOf(u'@');
  // Only the first '@' splits, so "a@b@c" gives "b@c".
  return at < 0 ? QString() : account.mid(at + 1);
}

QString WebMailHost(const QString& domain) {
  return HostOfDomain("WebMailHost", "mail.%1", domain);
}

QString ProductMailHost(const QString& domain) {
  return HostOfDomain("ProductMailHost", "qmail.%1", domain);
}

QString OrgApiHost() {
  return WebSetting("OrgApiHost", "api.vantorix.cn");
}

QString AccountApiHost() {
  return WebSetting("AccountApiHost", "account.vantorix.cn");
}

std::uint16_t WebPort() {
  const int port = ProfileIni::GetInt(ServerSettingsFile(), QStringLiteral("web"),
                                      QStringLiteral("WebPort"), 80);
  // The range is checked before narrowing to 16 bits, where 70000 would otherwise become 4464.
  return static_cast<std::uint16_t>(port > 0 && port <= 65535 ? port : 80);
}

QString WebSalt() {
  return WebSetting("WebSalt", "Vx7#qLp2!zR9@mK4$tB6");
}
