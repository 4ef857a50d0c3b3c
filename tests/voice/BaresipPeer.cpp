/*
 * Runs a baresip process for the voice tests and talks to it over a local TCP connection. Start
 * picks free ports, writes the tone, configuration and account files, launches the program, then
 * connects to its control port and waits for the registration, in that order, since each step
 * needs the one before. Commands go out as netstrings of JSON, and Next is the one reader of what
 * comes back: both waits go through it and share its input buffer. A message it passes over while
 * looking for another is gone for later calls.
 */
#include "BaresipPeer.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "ToneFiles.h"

namespace {

// A port of 127.0.0.1 of the socket type that was free a moment ago (0: any, the one bound).
std::uint16_t FreeAt(int type, std::uint16_t port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // With port 0 the system picks a port at bind, and getsockname reads back which one. The &&
  // chain stops at the first failing step, and the result is then 0.
  const bool bound = fd >= 0 &&
                     ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  // The socket is closed before returning so that baresip can bind the port itself.
  if (fd >= 0) ::close(fd);
  return bound ? ntohs(address.sin_port) : 0;
}

}  // namespace

BaresipControl::~BaresipControl() {
  if (m_fd >= 0) ::close(m_fd);
}

bool BaresipControl::Connect(std::uint16_t port, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    // Each attempt takes a new socket, because the state of a socket after a failed connect is
    // unspecified.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
    ::close(m_fd);
    // Back to -1, so that the destructor does not close the same descriptor a second time.
    m_fd = -1;
    // The program is still starting: wait for it to exist a little longer.
    ::poll(nullptr, 0, 20);
  }
  return false;
}

// Builds a netstring, which is the length, a colon, the JSON and a comma: "reginfo" without
// parameters gives 45 bytes of JSON, sent as "45:{...},". Both texts are pasted in unescaped, so
// they must hold no quotes or backslashes. MSG_NOSIGNAL turns a closed connection into a false
// result instead of a signal that would end the test program.
bool BaresipControl::Command(const std::string& command, const std::string& params) {
  const std::string json =
      R"({"command":")" + command + R"(","params":")" + params + R"(","token":"t"})";
  const std::string packet = std::to_string(json.size()) + ":" + json + ",";
  return ::send(m_fd, packet.data(), packet.size(), MSG_NOSIGNAL) == ssize_t(packet.size());
}

bool BaresipControl::WaitFor(const std::string& text, int timeoutMs) {
  return Next(text, timeoutMs).has_value();
}

// Asks, reads the answer and repeats until the account shows as OK or the time is up. The "m" in
// the searched "mOK" is the end of the terminal colour code before the word. A REGISTER_OK event
// may be passed over while the answer is being looked for, so the wait for it lasts only 500 ms
// and the question is then asked again.
bool BaresipControl::WaitForRegistration() {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kBaresipEventWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!Command("reginfo", "")) return false;
    const std::optional<std::string> answer = Next("\"response\"", kBaresipEventWaitMs);
    if (!answer) return false;
    // A registered account is listed with a green "OK".
    if (answer->find("mOK") != std::string::npos) return true;
    // Not yet: the next answer comes after the next exchange with the registrar.
    if (!WaitFor("REGISTER_OK", 500) && std::chrono::steady_clock::now() >= deadline) break;
  }
  return false;
}
// Takes messages from the buffer before looking at the clock, so one that has already arrived is
// found even when no time is left. Messages behind the match stay buffered for the next call.
std::optional<std::string> BaresipControl::Next(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    for (std::size_t colon; (colon = m_input.find(':')) != std::string::npos;) {
      const std::size_t length = std::stoul(m_input.substr(0, colon));
      // TCP may deliver part of a message or several at once. For "5:hello," the colon is at 1, so
      // 1 + 1 + 5 + 1 = 8 bytes must be there, the closing comma included; with fewer, the loop
      // stops and more is read.
      if (m_input.size() < colon + 1 + length + 1) break;
      const std::string message = m_input.substr(colon + 1, length);
      m_input.erase(0, colon + 1 + length + 1);
      if (message.find(text) != std::string::npos) return message;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd readable{m_fd, POLLIN, 0};
    if (::poll(&readable, 1, int(left.count())) != 1) return std::nullopt;
    char buffer[4096];
    const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
    // 0 means that baresip closed the connection and a negative value is an error; neither can
    // bring the message any more.
    if (got <= 0) return std::nullopt;
    m_input.append(buffer, std::size_t(got));
  }
}

std::string BaresipPeer::Start(const QString& folder, const QString& logPath,
                               const std::string& server, const std::string& user,
                               const std::string& credential, double tone) {
  out = folder + "/out";
  if (!QDir().mkpath(out)) return "no folder";
  if (!WriteToneFile(folder + "/in.wav", tone, 30.0)) return "no tone file";
  // baresip takes UDP and TCP on its SIP port and TCP (TLS) on the port above.
  std::uint16_t sipPort = 0;
  // The system chooses a UDP port, then the same number and the next are tried for TCP. If it
  // offers 30000, TCP must be free on 30000 and 30001, or the search starts over.
  do {
    sipPort = FreeAt(SOCK_DGRAM, 0);
  } while (sipPort == 0 || FreeAt(SOCK_STREAM, sipPort) == 0 ||
           FreeAt(SOCK_STREAM, std::uint16_t(sipPort + 1)) == 0);
  std::uint16_t controlPort = 0;
  // The probing sockets are closed by now, so the system could hand out one of the SIP ports
  // again; both are ruled out here.
  do {
    controlPort = FreeAt(SOCK_STREAM, 0);
  } while (controlPort == 0 || controlPort == sipPort || controlPort == sipPort + 1);
  // The arguments fill %1 with the SIP port, both places of %2 with the folder and %3 with the
  // control port. Sound comes from in.wav and is played into the aubridge module, so no sound card
  // is needed.
  const QByteArray config = QString(R"(poll_method epoll
sip_listen 127.0.0.1:%1
net_interface 127.0.0.1
audio_source aufile,%2/in.wav
audio_player aubridge,sink
audio_alert aubridge,sink
audio_buffer 20-160
jitter_buffer_delay 1-3
rtp_ports 20000-40000
rtcp_mux no
module_path /usr/lib/baresip/modules
module g711.so
module aufile.so
module aubridge.so
module sndfile.so
module ctrl_tcp.so
module_tmp account.so
module_app menu.so
ctrl_tcp_listen 127.0.0.1:%3
snd_path %2/out
)")
                                .arg(sipPort)
                                .arg(folder)
                                .arg(controlPort)
                                .toUtf8();
  // PCMU is the only codec offered, which is why g711.so is among the modules above. The automatic
  // answer mode lets the engine's call be taken without a command.
  const std::string accounts = "<sip:" + user + "@" + server + ">;auth_pass=" + credential +
                               ";regint=60;answermode=auto;audio_codecs=pcmu\n";
  for (const auto& [name, bytes] :
       {std::pair{QString("/config"), config},
        std::pair{QString("/accounts"), QByteArray::fromStdString(accounts)}}) {
    // Each file is closed at the end of its round, so both are complete on disk before baresip
    // starts and reads them.
    QFile file(folder + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      return "cannot write " + name.toStdString();
  }
  process = std::make_unique<PeerProcess>(
      std::vector<std::string>{"/usr/bin/baresip", "-4", "-f", folder.toStdString()}, logPath);
  if (!process->Started()) return "baresip did not start";
  // From here on the process exists, so failures can carry its log.
  if (!control.Connect(controlPort, kBaresipEventWaitMs))
    return "no control connection\n" + process->Log();
  if (!control.WaitForRegistration()) return "not registered\n" + process->Log();
  return {};
}
