#pragma once
// The proxy that the connection code uses, from [ProxyServer] of conf/server.ini in the data
// folder (written by the server-settings window). The file numbers its types the other way
// round: ProxyType 1 (HTTP) becomes kind 2, ProxyType 2 (SOCKS5) becomes kind 1.

#include <QString>

#include <cstdint>

struct ProxySettings {
  static constexpr std::int32_t kNone = 0;
  static constexpr std::int32_t kSocks5 = 1;
  static constexpr std::int32_t kHttp = 2;

  std::int32_t kind = kNone;
  QString host;
  std::int32_t port = 0;
  QString user;
  QString password;
  bool useAuthentication = false;  // user and password both non-empty
};

// The program-wide instance, filled by LoadProxySettings.
ProxySettings& GetProxySettings();

// Reads [ProxyServer]: for an HTTP or SOCKS5 proxy the kind and its host, port, user and
// password; for no proxy only the kind (the other fields stay as they were). Then sets
// useAuthentication. Called before every sign-in.
void LoadProxySettings();

// The path of conf/server.ini in the data folder (copied from the program folder's default
// on first use).
QString ServerSettingsFile();
