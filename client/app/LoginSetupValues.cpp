/*
 * Translates between the ini keys and LoginSetupValues. Loading gathers the numbered server list,
 * the chosen server, the transport and the fields of the active proxy type; saving writes the
 * choice back but leaves the list alone. Both directions build proxy key names from the same
 * prefix, so they stay in agreement.
 */
#include "LoginSetupValues.h"

#include "ProfileIni.h"

namespace {

constexpr int kBufferSize = 260;

const QString kServerSection = QStringLiteral("kiv");
const QString kProxySection = QStringLiteral("ProxyServer");

// A missing key gives an empty text, which the callers take as "not set".
QString Read(const QString& file, const QString& section, const QString& key) {
  return ProfileIni::GetString(file, section, key, QString(), kBufferSize);
}

// Any type other than kHttp gives the SOCKS5 prefix, so callers check for kNoProxy first. With
// kHttp the key "Port" becomes "HttpPort".
QString ProxyKeyPrefix(int type) {
  return type == LoginSetupValues::kHttp ? QStringLiteral("Http") : QStringLiteral("Socks5");
}

// Reads Host/Port, then Host1/Port1, Host2/Port2 and so on, up to the first number that lacks
// either one. With Host, Host1 and Host3 present, Host3 is not reached. A host listed twice
// collects both ports under one entry.
void ReadServerList(const QString& file, QMap<QString, QStringList>& servers) {
  for (int n = 0;; ++n) {
    const QString suffix = n == 0 ? QString() : QString::number(n);
    const QString host = Read(file, kServerSection, QStringLiteral("Host") + suffix);
    if (host.isEmpty()) return;
    const QString port = Read(file, kServerSection, QStringLiteral("Port") + suffix);
    if (port.isEmpty()) return;
    servers[host].append(port);
  }
}

}  // namespace

ProxyFields LoadProxyFields(const QString& serverFile, int type) {
  const QString prefix = ProxyKeyPrefix(type);
  auto read = [&](const char* key) {
    return Read(serverFile, kProxySection, prefix + QLatin1String(key));
  };
  return {read("Host"), read("Port"), read("User"), read("Password")};
}

LoginSetupValues LoadLoginSetup(const QString& serverFile, const QString& startFile) {
  LoginSetupValues values;
  ReadServerList(serverFile, values.servers);
  // Host0 holds the choice and is not part of the list, whose first entry has no number.
  values.host = Read(serverFile, kServerSection, QStringLiteral("Host0"));
  if (!values.host.isEmpty())
    values.port = Read(serverFile, kServerSection, QStringLiteral("Port0"));
  values.tcp =
      ProfileIni::GetInt(startFile, QStringLiteral("Login"), QStringLiteral("LinkType"), 0) != 0;
  const int type = ProfileIni::GetInt(serverFile, kProxySection, QStringLiteral("ProxyType"), 0);
  // An unknown number, such as 3, is treated as no proxy. Only the active type's fields are
  // loaded; the other set stays empty.
  if (type == LoginSetupValues::kHttp || type == LoginSetupValues::kSocks5) {
    values.proxyType = type;
    values.Proxy(type) = LoadProxyFields(serverFile, type);
  }
  return values;
}

void SaveLoginSetup(const LoginSetupValues& values, const QString& serverFile,
                    const QString& startFile) {
  const QString host = values.host.trimmed();
  const QString port = values.port.trimmed();
  // An emptied field keeps the stored value instead of erasing it.
  if (!host.isEmpty())
    ProfileIni::WriteString(serverFile, kServerSection, QStringLiteral("Host0"), host);
  if (!port.isEmpty())
    ProfileIni::WriteString(serverFile, kServerSection, QStringLiteral("Port0"), port);

  const int type = values.proxyType;
  const bool proxied = type == LoginSetupValues::kHttp || type == LoginSetupValues::kSocks5;
  ProfileIni::WriteString(serverFile, kProxySection, QStringLiteral("ProxyType"),
                          QString::number(proxied ? type : 0));
  // Switching the proxy off writes only ProxyType 0, so the stored fields are there when a type is
  // chosen again.
  if (proxied) {
    const QString prefix = ProxyKeyPrefix(type);
    const ProxyFields& proxy = values.Proxy(type);
    auto write = [&](const char* key, const QString& text) {
      ProfileIni::WriteString(serverFile, kProxySection, prefix + QLatin1String(key), text);
    };
    write("Host", proxy.host);
    write("Port", proxy.port);
    write("User", proxy.user);
    write("Password", proxy.password);
  }
  const bool tcp = values.tcp || type == LoginSetupValues::kHttp;
  ProfileIni::WriteString(startFile, QStringLiteral("Login"), QStringLiteral("LinkType"),
                          tcp ? QStringLiteral("1") : QStringLiteral("0"));
}
