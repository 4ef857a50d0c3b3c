/*
 * Writes a configuration for danted or tinyproxy into the given folder, starts the program as a
 * child process and waits until its port accepts a connection. The constructor does all of this
 * and does not throw when the start fails: m_pid and m_listening keep the outcome, which Started()
 * combines. The destructor stops the child. Log() reads the log file afresh at each call, so it
 * returns what the proxy has written by then.
 */
#include "ProxyProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace {

// Makes one connection and closes it without sending a byte. A refused connect only means "not
// yet", as the constructor's wait calls this again.
bool Accepts(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

}  // namespace

std::string ProxyProcess::Binary(Kind kind) {
  return kind == kSocks5 ? "/usr/sbin/danted" : "/usr/bin/tinyproxy";
}

bool ProxyProcess::Installed(Kind kind) {
  return access(Binary(kind).c_str(), X_OK) == 0;
}

ProxyProcess::ProxyProcess(Kind kind, const std::string& folder) {
  m_port = FreePort();
  const std::string config = folder + (kind == kSocks5 ? "/danted.conf" : "/tinyproxy.conf");
  m_log = folder + (kind == kSocks5 ? "/danted.log" : "/tinyproxy.log");
  std::ofstream out(config);
  const std::string port = std::to_string(m_port);
  std::vector<std::string> arguments;
  if (kind == kSocks5) {
    // The second "socks pass" block lets UDP answers back in: they match as udpreply, apart from
    // the client's own udpassociate. The user lines are written for root only, since no other user
    // may switch accounts.
    out << "logoutput: " << m_log << "\n"
        << "internal: 127.0.0.1 port = " << port << "\n"
        << "external: 127.0.0.1\n"
        << "clientmethod: none\n"
        << "socksmethod: none\n"
        << (geteuid() == 0 ? "user.privileged: root\nuser.unprivileged: nobody\n" : "")
        << "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
        << "socks pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  command: connect udpassociate\n"
        << "  log: connect\n}\n"
        << "socks pass {\n  from: 0.0.0.0/0 to: 127.0.0.0/8\n  command: udpreply\n  log: "
           "connect\n}\n";
    arguments = {Binary(kind), "-f", config, "-p", folder + "/danted.pid", "-N", "1"};
  } else {
    out << "Port " << port << "\n"
        << "Listen 127.0.0.1\n"
        << "Timeout 600\n"
        << "MaxClients 20\n"
        << "Allow 127.0.0.1\n"
        << "LogLevel Info\n"
        << (geteuid() == 0 ? "User nobody\nGroup nogroup\n" : "");
    // -d keeps tinyproxy in the foreground, so m_pid is the server itself and its output lands in
    // m_log.
    arguments = {Binary(kind), "-d", "-c", config};
  }
  // Flushes the configuration before the child reads it; left to the destructor, that would come
  // only after the wait below.
  out.close();
  // Both write their log to the standard streams (tinyproxy) or to the log file (danted).
  const int log = open(m_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // Without a log file nothing is started: m_pid stays -1, the wait is skipped and Started() is
  // false.
  if (log >= 0) {
    m_pid = SpawnChild(std::move(arguments), log, log);
    close(log);
  }
  // The proxy says nothing when it is ready: try its port until it accepts.
  m_listening = m_pid > 0 && WaitUntil([this] { return Accepts(m_port); }, 20000);
}

ProxyProcess::~ProxyProcess() {
  if (m_pid > 0) StopChild(m_pid);
}

std::string ProxyProcess::Log() const {
  std::ifstream in(m_log);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
