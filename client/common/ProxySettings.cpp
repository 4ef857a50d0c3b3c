/*
 * Fills one shared settings object from the [ProxyServer] section. LoadProxySettings overwrites
 * that object in place and takes no lock, so a reference from GetProxySettings shows the new
 * values after each load.
 */
#include "ProxySettings.h"

#include "AppPaths.h"
#include "ProfileIni.h"

namespace {

constexpr int kTextBuffer = 520;

}  // namespace

ProxySettings& GetProxySettings() {
  static ProxySettings settings;
  return settings;
}

QString ServerSettingsFile() {
  return AppPaths::DataFileWithDefault(QStringLiteral("conf/server.ini"));
}

void LoadProxySettings() {
  ProxySettings& proxy = GetProxySettings();
  const QString file = ServerSettingsFile();
  const QString section = QStringLiteral("ProxyServer");
  auto text = [&](const char* key) {
    return ProfileIni::GetString(file, section, QString::fromLatin1(key), QString(), kTextBuffer);
  };
  const int type = ProfileIni::GetInt(file, section, QStringLiteral("ProxyType"), 0);
  if (type == 1) {
    proxy.kind = ProxySettings::kHttp;
    proxy.host = text("HttpHost");
    // The default port passed is 1080 here and 0 for SOCKS5.
    proxy.port = ProfileIni::GetInt(file, section, QStringLiteral("Httpport"), 1080);
    proxy.user = text("HttpUser");
    proxy.password = text("HttpPassword");
  } else if (type == 2) {
    proxy.kind = ProxySettings::kSocks5;
    proxy.host = text("Socks5Host");
    proxy.port = ProfileIni::GetInt(file, section, QStringLiteral("Socks5port"), 0);
    proxy.user = text("Socks5User");
    proxy.password = text("Socks5Password");
  } else {
    proxy.kind = ProxySettings::kNone;
  }
  // Worked out for every type: with kNone it still follows the user and password of an earlier
  // load, so kind is to be looked at first.
  proxy.useAuthentication = !proxy.user.isEmpty() && !proxy.password.isEmpty();
}
