#pragma once
// A real proxy server (Dante's danted for SOCKS5, tinyproxy for HTTP CONNECT) started by a
// test on a free loopback port with a configuration it writes.

#include <sys/types.h>

#include <cstdint>
#include <string>

class ProxyProcess {
 public:
  enum Kind { kSocks5, kHttp };

  // Starts the proxy with its configuration written into folder; Started() tells whether it
  // listens.
  ProxyProcess(Kind kind, const std::string& folder);
  ~ProxyProcess();
  ProxyProcess(const ProxyProcess&) = delete;
  ProxyProcess& operator=(const ProxyProcess&) = delete;

  static std::string Binary(Kind kind);
  static bool Installed(Kind kind);

  bool Started() const { return m_pid > 0 && m_listening; }
  std::uint16_t Port() const { return m_port; }
  std::string LogPath() const { return m_log; }
  // The proxy's log so far.
  std::string Log() const;

 private:
  pid_t m_pid = -1;
  std::uint16_t m_port = 0;
  bool m_listening = false;
  std::string m_log;
};
