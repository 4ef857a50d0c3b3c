#pragma once
// What the server and proxy settings window edits: the known and the chosen server, the proxy
// and the transport, kept in conf/server.ini ([kiv], [ProxyServer]) and startset.ini ([Login]
// LinkType). The connection code reads the same keys at the next sign-in.

#include <QMap>
#include <QString>
#include <QStringList>

struct ProxyFields {
  QString host;
  QString port;
  QString user;
  QString password;
};

struct LoginSetupValues {
  enum ProxyType { kNoProxy = 0, kHttp = 1, kSocks5 = 2 };

  // Known servers: host → its ports in file order, hosts in ascending order of UTF-16 code
  // units.
  QMap<QString, QStringList> servers;
  QString host;  // [kiv] Host0
  QString port;  // [kiv] Port0, read only with a host
  int proxyType = kNoProxy;
  ProxyFields http;    // Http* keys
  ProxyFields socks5;  // Socks5* keys
  bool tcp = false;    // LinkType non-zero

  // The fields of the given proxy type (kHttp or kSocks5).
  ProxyFields& Proxy(int type) { return type == kHttp ? http : socks5; }
  const ProxyFields& Proxy(int type) const { return type == kHttp ? http : socks5; }
};

// Reads the files; missing files or keys give empty texts, no proxy and UDP.
LoginSetupValues LoadLoginSetup(const QString& serverFile, const QString& startFile);
// Reads only the four keys of one proxy type (kHttp or kSocks5).
ProxyFields LoadProxyFields(const QString& serverFile, int type);
// Writes the chosen server (each of host and port, trimmed, only when non-empty), the proxy
// type with the chosen proxy's fields as typed, and the transport. Nothing else is touched; an
// HTTP proxy is always written with TCP.
void SaveLoginSetup(const LoginSetupValues& values, const QString& serverFile,
                    const QString& startFile);
