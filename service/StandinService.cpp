/*
 * Owns the service's sockets and moves bytes between them and the protocol servers. Open binds the
 * ports and starts the helper servers; Run then polls, hands datagrams and stream packets to their
 * handlers, fires timers and closes finished connections. Handlers answer through the Send methods
 * and CloseStream, which only marks a connection, so the references held further up the call stack
 * stay valid. The connections belong to the thread in Run; Stop merely signals an eventfd and may
 * come from another thread.
 */
#include "StandinService.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

#include "DemoMessages.h"
#include "LocalMessageIds.h"
#include "MessagePacket.h"
#include "MonotonicClock.h"
#include "ServiceLog.h"

namespace {

// Longest line the test hook takes (a pushed body is hex).
constexpr std::size_t kMaxHookLine = 256 * 1024;

// Reads errno, so it has to be called before another system call can overwrite it.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A non-blocking socket bound to 127.0.0.1:port (0: any free port); -1 when the port is taken.
int BindSocket(int type, std::uint16_t port) {
  const int fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail("socket");
  if (type == SOCK_STREAM) {
    // Lets a restarted service bind its TCP port again while connections of the previous run are
    // still in TIME_WAIT.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      (type == SOCK_STREAM && listen(fd, 64) != 0)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Asks the kernel for the number, which is the only way to learn it after binding port 0.
std::uint16_t BoundPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

int BindOrFail(int type, std::uint16_t port, const char* name) {
  const int fd = BindSocket(type, port);
  if (fd < 0) Fail(std::string("cannot bind the ") + name + " port " + std::to_string(port));
  return fd;
}

// Setting the descriptor to -1 makes a second call harmless and keeps a reused number from being
// closed by mistake.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Tells ReadDatagrams which handler a datagram belongs to.
enum DatagramPort { kRoutePort, kLoginPort, kQrPort, kFileRelayPort, kRendezvousPort };

}  // namespace

StandinService::StandinService(ServiceOptions options)
    : m_options(std::move(options)),
      m_directory(Directory::Open(m_options.dbPath, m_options.fixturePath)),
      m_route(*m_directory, m_ports),
      m_login(*m_directory, m_tokens, *this, m_options),
      m_qr(*m_directory, m_tokens, *this, m_options),
      m_hook(m_login, m_qr),
      m_peers(*m_directory, m_options.peerRelayFlag),
      m_web(std::make_unique<WebSite>(m_options.dbPath, m_options.webSalt)),
      m_http([this](const HttpRequest& request) { return m_web->Handle(request); },
             m_options.httpRequestTimeoutMs),
      m_avatar(m_options.dbPath, m_options.idleTimeoutMs),
      m_files(m_options) {
  // The credentials are declared after m_login in the class, so they are handed over here, once
  // every member has been constructed.
  m_login.SetVoiceCredentials(&m_voiceCredentials);
  m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_wake < 0) Fail("eventfd");
  if (m_options.demoMessages) KeepDemoMessages(*m_directory, NextLocalMessageId);
}

// The helper servers stop first, while all they were built with still exists. CloseConnection
// reports to m_login, which is still alive here because members are destroyed only after this
// body. Descriptors that Open never reached are still -1 and are skipped.
StandinService::~StandinService() {
  m_voice.Stop();
  m_http.Stop();
  m_avatar.Stop();
  m_files.Stop();
  m_assistRelay.Stop();
  while (!m_connections.empty())
    CloseConnection(m_connections.begin()->first);
  m_rendezvousTcp.Stop();
  for (int* fd : {&m_wake, &m_routeUdp, &m_loginUdp, &m_loginTcp, &m_qrUdp, &m_phoneTcp,
                  &m_fileRelayUdp, &m_rendezvousUdp}) {
    CloseFd(*fd);
  }
}

void StandinService::Open() {
  m_routeUdp = BindOrFail(SOCK_DGRAM, m_options.routePort, "route");
  m_ports.route = BoundPort(m_routeUdp);
  // UDP and TCP login share one number: with any free port, try until both bind.
  for (int attempt = 0; m_loginTcp < 0; ++attempt) {
    // Gives back the UDP number whose TCP twin was taken, so that the next attempt draws another.
    // On the first pass there is nothing to close.
    CloseFd(m_loginUdp);
    m_loginUdp = BindOrFail(SOCK_DGRAM, m_options.loginPort, "login");
    // Uses the number UDP really got, since the option may be 0.
    m_loginTcp = BindSocket(SOCK_STREAM, BoundPort(m_loginUdp));
    // A fixed port gets one attempt, because trying the same number again would not help. A free
    // one gets 21, attempts 0 to 20.
    if (m_loginTcp < 0 && (m_options.loginPort != 0 || attempt == 20)) {
      Fail("cannot bind the TCP login port");
    }
  }
  m_ports.login = BoundPort(m_loginUdp);
  m_qrUdp = BindOrFail(SOCK_DGRAM, m_options.qrPort, "qr");
  m_ports.qr = BoundPort(m_qrUdp);
  m_phoneTcp = BindOrFail(SOCK_STREAM, m_options.phonePort, "phone");
  m_ports.phone = BoundPort(m_phoneTcp);
  m_fileRelayUdp = BindOrFail(SOCK_DGRAM, m_options.fileRelayPort, "file relay");
  m_ports.fileRelay = BoundPort(m_fileRelayUdp);
  m_rendezvousUdp = BindOrFail(SOCK_DGRAM, 0, "rendezvous");
  m_ports.rendezvousUdp = BoundPort(m_rendezvousUdp);
  m_ports.rendezvousTcp = m_rendezvousTcp.Start(0);
  m_httpPort = m_http.Start(m_options.httpPort);
  m_avatarPort = m_avatar.Start(m_options.avatarPort);
  m_files.Start(m_options.attachmentPort, m_options.offlineFilePort);
  m_ports.attachment = m_files.AttachmentPort();
  m_ports.offlineFile = m_files.OfflineFilePort();
  m_ports.voice = m_voice.Start(m_options.voicePort);
  if (m_ports.voice == 0) Fail("cannot bind the voice port " + std::to_string(m_options.voicePort));
  m_login.SetVoiceServer(INADDR_LOOPBACK, m_ports.voice);
  m_ports.assistRelay = m_assistRelay.Start(0);
  // The login server reports each assistance key as it opens and closes, and the relay's set of
  // admitted keys follows.
  m_login.SetAssistKeys([this](std::uint64_t key, bool open) {
    if (open) {
      m_assistRelay.Admit(key);
    } else {
      m_assistRelay.Forget(key);
    }
  });
}

void StandinService::Stop() {
  const std::uint64_t one = 1;
  // Nothing reads the eventfd back, so it stays readable: a Stop that comes before Run is not
  // lost, and Run leaves on its first poll.
  if (write(m_wake, &one, sizeof one) < 0) ServiceLog("wake-up failed: %s", std::strerror(errno));
}

void StandinService::Run(int stopFd) {
  for (;;) {
    // Rebuilt on every pass, as connections come and go and listeners rest. The first nine places
    // are fixed and are addressed by number below, so a new descriptor has to be added in step
    // with those indexes and with the 9 where the connections start.
    std::vector<pollfd> fds;
    fds.push_back({m_wake, POLLIN, 0});
    fds.push_back({stopFd, POLLIN, 0});  // ignored by poll when negative
    fds.push_back({m_routeUdp, POLLIN, 0});
    fds.push_back({m_loginUdp, POLLIN, 0});
    fds.push_back({m_qrUdp, POLLIN, 0});
    const std::int64_t polled = MonotonicMs();
    // A resting listener is left out (poll ignores a negative descriptor).
    fds.push_back({m_loginGate.Listening(polled) ? m_loginTcp : -1, POLLIN, 0});
    fds.push_back({m_phoneGate.Listening(polled) ? m_phoneTcp : -1, POLLIN, 0});
    fds.push_back({m_fileRelayUdp, POLLIN, 0});
    fds.push_back({m_rendezvousUdp, POLLIN, 0});
    std::vector<int> ids;
    for (const auto& [id, connection] : m_connections) {
      // POLLOUT is requested only while output waits. A socket with room to send is nearly always
      // writable, so asking without need would make poll return at once and the loop spin.
      const short events = static_cast<short>(POLLIN | (connection.output.empty() ? 0 : POLLOUT));
      fds.push_back({connection.fd, events, 0});
      // Runs parallel to the connection entries: ids[i] belongs to fds[9 + i].
      ids.push_back(id);
    }

    int timeout = -1;
    if (const std::optional<std::int64_t> deadline = NextDeadline(polled)) {
      // With the clock at 1000, a deadline of 1500 waits 500 ms and one of 900 does not wait at
      // all. The upper bound keeps the value within an int; waking early only costs one more pass.
      // Without a deadline the timeout stays -1 and poll waits for a descriptor.
      timeout = static_cast<int>(std::clamp<std::int64_t>(*deadline - polled, 0, 60000));
    }
    if (poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      Fail("poll");
    }
    if (fds[0].revents != 0 || fds[1].revents != 0) break;
    // Read again because poll may have slept for a long time; the handlers need the time after the
    // wait.
    const std::int64_t now = MonotonicMs();
    if (fds[2].revents != 0) ReadDatagrams(m_routeUdp, kRoutePort, now);
    if (fds[3].revents != 0) ReadDatagrams(m_loginUdp, kLoginPort, now);
    if (fds[4].revents != 0) ReadDatagrams(m_qrUdp, kQrPort, now);
    if (fds[5].revents != 0) Accept(m_loginTcp, m_loginGate, Connection::kLogin, now);
    if (fds[6].revents != 0) Accept(m_phoneTcp, m_phoneGate, Connection::kPhone, now);
    if (fds[7].revents != 0) ReadDatagrams(m_fileRelayUdp, kFileRelayPort, now);
    if (fds[8].revents != 0) ReadDatagrams(m_rendezvousUdp, kRendezvousPort, now);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const short revents = fds[9 + i].revents;
      // A handler earlier in this pass may have removed the connection. Ids count upwards instead
      // of following descriptor numbers, so an old id cannot hit a connection just accepted on a
      // reused descriptor. Connections accepted in this pass are not in ids and get their turn in
      // the next.
      if (revents == 0 || !m_connections.contains(ids[i])) continue;
      if (revents & POLLOUT) Flush(m_connections.at(ids[i]));
      if (revents & (POLLIN | POLLHUP | POLLERR)) ReadConnection(ids[i], now);
    }
    m_login.OnTimer(now);
    m_qr.OnTimer(now);
    // Comes after the reads, so that data which arrived in this pass still counts as a sign of
    // life.
    CloseStaleConnections(now);
    // Ids are gathered first because CloseConnection erases from the map that the loop walks. The
    // connections found here are those marked for closing whose output has gone out or was
    // dropped.
    std::vector<int> done;
    for (const auto& [id, connection] : m_connections) {
      if (connection.closing && connection.output.empty()) done.push_back(id);
    }
    for (int id : done)
      CloseConnection(id);
  }
  ServiceLogFlush();
  ServiceLog("stopping");
}

std::optional<std::int64_t> StandinService::NextDeadline(std::int64_t now) const {
  std::optional<std::int64_t> deadline;
  // Keeps the earlier of two times; an absent one changes nothing.
  const auto consider = [&deadline](std::optional<std::int64_t> time) {
    if (time && (!deadline || *time < *deadline)) deadline = time;
  };
  consider(m_login.NextDeadline());
  consider(m_qr.NextDeadline());
  consider(m_loginGate.RestsUntil(now));
  consider(m_phoneGate.RestsUntil(now));
  for (const auto& [id, connection] : m_connections) {
    // Must agree with the tests in CloseStaleConnections. Heard at 1000 with a limit of 60000, a
    // connection is due at 61000, and there 61000 - 1000 >= 60000 closes it. If the test were a
    // plain greater-than, the loop would wake at the deadline and find nothing to do.
    consider(connection.heard + m_options.idleTimeoutMs);
    consider(connection.signInBy);
  }
  return deadline;
}

void StandinService::CloseStaleConnections(std::int64_t now) {
  std::vector<int> stale;
  for (const auto& [id, connection] : m_connections) {
    // Applies to both kinds of connection, including one already marked for closing whose peer
    // does not take the rest of its output. Closing here discards whatever is still queued.
    if (now - connection.heard >= m_options.idleTimeoutMs) {
      ServiceLog("connection from %08x closed: nothing received for %lld ms",
                 connection.peerAddress, static_cast<long long>(m_options.idleTimeoutMs));
      stale.push_back(id);
    } else if (connection.signInBy && now >= *connection.signInBy) {
      ServiceLog("login: connection from %08x closed: not signed in within %lld ms",
                 connection.peerAddress, static_cast<long long>(m_options.signInTimeoutMs));
      stale.push_back(id);
    }
  }
  for (int id : stale)
    CloseConnection(id);
}

// Reads until the socket is empty, so one wake-up serves a whole burst. Each datagram overwrites
// m_datagram, so its bytes are valid only until the next receive. The buffer is larger than the
// biggest UDP payload, so none is cut short.
void StandinService::ReadDatagrams(int fd, int which, std::int64_t now) {
  std::vector<std::uint8_t>& buffer = m_datagram;
  for (;;) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t got = recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNREFUSED) {
        ServiceLog("receive failed: %s", std::strerror(errno));
      }
      // ECONNREFUSED reports the fate of an earlier send and EINTR an interruption. Neither says
      // that the queue is empty, so reading goes on.
      if (errno == ECONNREFUSED || errno == EINTR) continue;
      return;
    }
    const auto length = static_cast<std::size_t>(got);
    if (which == kRoutePort) {
      // Answers go to the address the query came from (a SOCKS relay, say).
      if (const auto answer = m_route.Answer(buffer.data(), length)) {
        sendto(fd, answer->data(), answer->size(), 0, reinterpret_cast<const sockaddr*>(&from),
               sizeof from);
      }
    } else if (which == kLoginPort) {
      std::vector<PeerRendezvous::Outgoing> out;
      // Peer-transfer traffic shares the login port. The rendezvous looks first, and what it does
      // not claim goes to the login server. Its answers are sent in either case.
      if (!m_peers.OnLoginDatagram({buffer.data(), length}, from, now, out)) {
        m_login.OnDatagram(buffer.data(), length, from, now);
      }
      SendPeerDatagrams(out);
    } else if (which == kRendezvousPort) {
      // A registration seen over UDP is passed on to the TCP rendezvous together with the sender's
      // address.
      if (const auto registration =
              m_peers.OnRendezvousDatagram({buffer.data(), length}, from, now))
        m_rendezvousTcp.NoteRegistration(*registration, from);
    } else if (which == kFileRelayPort) {
      std::vector<PeerRendezvous::Outgoing> out;
      m_peers.OnRelayDatagram({buffer.data(), length}, from, now, out);
      SendPeerDatagrams(out);
    } else {
      m_qr.OnDatagram(buffer.data(), length, from, now);
    }
  }
}

void StandinService::SendPeerDatagrams(const std::vector<PeerRendezvous::Outgoing>& out) {
  for (const PeerRendezvous::Outgoing& datagram : out) {
    // The socket decides the source port that the receiver sees, so relay traffic has to leave
    // from the relay's port and the rest from the login port.
    const int fd = datagram.fromRelay ? m_fileRelayUdp : m_loginUdp;
    if (sendto(fd, datagram.bytes.data(), datagram.bytes.size(), 0,
               reinterpret_cast<const sockaddr*>(&datagram.to), sizeof datagram.to) < 0) {
      ServiceLog("peer transfer: send failed: %s", std::strerror(errno));
    }
  }
}

void StandinService::SendLoginDatagram(const sockaddr_in& to, std::span<const std::uint8_t> bytes) {
  if (sendto(m_loginUdp, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to) < 0) {
    ServiceLog("login: send failed: %s", std::strerror(errno));
  }
}

void StandinService::SendQrDatagram(const sockaddr_in& to, std::span<const std::uint8_t> bytes) {
  if (sendto(m_qrUdp, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to) < 0) {
    ServiceLog("qr: send failed: %s", std::strerror(errno));
  }
}

void StandinService::Accept(int listenFd, AcceptGate& gate, Connection::Kind kind,
                            std::int64_t now) {
  for (;;) {
    sockaddr_in peer{};
    // The gate returns a negative value when there is nothing more to take now, which ends the
    // loop.
    const int fd = gate.Accept(listenFd, &peer, now);
    if (fd < 0) return;
    const std::uint32_t peerAddress = ntohl(peer.sin_addr.s_addr);
    // Checked before the new connection is stored, so with a limit of 3 the fourth is refused
    // while three are held. Test-hook connections are neither limited nor counted.
    if (kind == Connection::kLogin && AddressFull(peerAddress)) {
      ServiceLog("login: connection from %08x closed: it holds %zu connections already",
                 peerAddress, m_options.loginConnectionsPerAddress);
      close(fd);
      continue;
    }
    // Each packet goes out when written: otherwise the last part of a long answer waits for
    // the client's delayed acknowledgement (40 ms).
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int id = m_nextConnection++;
    // References into a std::map survive the insertion and removal of other entries, which the
    // methods holding a Connection& rely on.
    Connection& connection = m_connections[id];
    connection.kind = kind;
    connection.fd = fd;
    connection.peerAddress = peerAddress;
    connection.heard = now;
    if (kind == Connection::kLogin) {
      // The sign-in limit runs from acceptance and is not extended by traffic, unlike the idle
      // limit.
      connection.signInBy = now + m_options.signInTimeoutMs;
      static constexpr char kGreeting[] = "connect success\r\n";
      // The length leaves out the literal's closing NUL. If this write fails, the connection is
      // only marked, and Run removes it.
      Write(connection,
            std::span(reinterpret_cast<const std::uint8_t*>(kGreeting), sizeof kGreeting - 1));
    }
  }
}

bool StandinService::AddressFull(std::uint32_t peerAddress) const {
  const auto held =
      std::count_if(m_connections.begin(), m_connections.end(), [&](const auto& entry) {
        return entry.second.kind == Connection::kLogin && entry.second.peerAddress == peerAddress;
      });
  return std::size_t(held) >= m_options.loginConnectionsPerAddress;
}

// Takes one buffer per call, at most 8192 bytes. Poll reports the socket again while more is
// waiting, so a busy connection cannot keep the others from their turn.
void StandinService::ReadConnection(int id, std::int64_t now) {
  Connection& connection = m_connections.at(id);
  std::uint8_t buffer[8192];
  const ssize_t got = recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  // Zero means the peer has closed its side; other negative results are errors. Either way the
  // connection goes at once, with any output still queued.
  if (got <= 0) {
    CloseConnection(id);
    return;
  }
  connection.heard = now;
  // Reading goes on for a connection marked for closing, so that the peer's own close is noticed
  // and poll does not keep reporting unread bytes.
  if (connection.closing) return;  // what follows a broken stream or a log-off is ignored
  connection.input.insert(connection.input.end(), buffer, buffer + got);

  if (connection.kind == Connection::kPhone) {
    // One read may bring several lines or part of one. Each full line is answered in order, and an
    // unfinished one stays in input for the next read.
    for (;;) {
      const auto end = std::find(connection.input.begin(), connection.input.end(), '\n');
      if (end == connection.input.end()) break;
      const std::string line(connection.input.begin(), end);
      connection.input.erase(connection.input.begin(), end + 1);
      const std::string answer = m_hook.Execute(line, now) + "\n";
      Write(connection,
            std::span(reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()));
    }
    // Measures what remains after the full lines were taken out, so a line that never ends cannot
    // grow the buffer without limit.
    if (connection.input.size() > kMaxHookLine) CloseStream(id);
    return;
  }

  // Counts the bytes of the frames handled so far; they are erased together at the end rather than
  // shifting the buffer for each packet. With frames of 20 and 30 bytes in an input of 60, used
  // ends at 50 and the last 10 wait for more.
  std::size_t used = 0;
  for (;;) {
    const TcpFrame frame =
        FindTcpFrame(connection.input.data() + used, connection.input.size() - used);
    if (frame.status == TcpFrame::kNeedMore) break;
    if (frame.status == TcpFrame::kBad) {
      ServiceLog("login: tcp stream broken: %s",
                 PacketErrorText(frame.error).trimmed().toUtf8().constData());
      // The login server is told now, not when the output has drained. CloseConnection tells it
      // again later, so OnStreamClosed has to accept a repeated id.
      m_login.OnStreamClosed(id);
      CloseStream(id);
      return;
    }
    m_login.OnStreamPacket(id, connection.input.data() + used, frame.packetLength,
                           connection.peerAddress, now);
    // Advances by the whole frame, while the login server was given only the packet inside it.
    used += frame.frameLength;
    // The login server may have closed this connection meanwhile.
    if (!m_connections.contains(id) || m_connections.at(id).closing) return;
    // Once signed in, the connection is held only to the idle limit.
    if (connection.signInBy && m_login.StreamSignedIn(id)) connection.signInBy.reset();
  }
  connection.input.erase(connection.input.begin(),
                         connection.input.begin() + static_cast<std::ptrdiff_t>(used));
}

void StandinService::SendStreamPacket(int id, std::span<const std::uint8_t> packet) {
  const auto found = m_connections.find(id);
  // The login server may still answer a stream that has just gone or is closing; such a packet is
  // dropped silently.
  if (found == m_connections.end() || found->second.closing) return;
  std::vector<std::uint8_t> frame(packet.begin(), packet.end());
  frame.push_back('\r');
  frame.push_back('\n');
  Write(found->second, frame);
}

// Only sets the mark, so answers already queued still go out before Run closes the socket. This
// also lets the login server call it from inside OnStreamPacket, while ReadConnection is using the
// connection.
void StandinService::CloseStream(int id) {
  const auto found = m_connections.find(id);
  if (found != m_connections.end()) found->second.closing = true;
}

void StandinService::Write(Connection& connection, std::span<const std::uint8_t> bytes) {
  if (connection.closing) return;  // nothing more goes to a connection being closed
  // Tested before anything is appended, so the buffer stays within its limit. With a limit of 1000
  // and 900 bytes waiting, a write of 200 drops the connection, though part of it might have been
  // sent.
  if (connection.output.size() + bytes.size() > m_options.maxPendingOutput) {
    // A peer that does not read: what waits for it is dropped, and so is the connection.
    ServiceLog("connection from %08x dropped: it does not read (%zu bytes waiting)",
               connection.peerAddress, connection.output.size());
    connection.output.clear();
    connection.closing = true;
    return;
  }
  connection.output.insert(connection.output.end(), bytes.begin(), bytes.end());
  // Tries to send at once, which saves a pass through poll; what the socket does not take leaves
  // on a later POLLOUT.
  Flush(connection);
}

// Does not remove the connection on failure, because callers still hold a reference to it. Empty
// output together with the closing mark makes Run remove it at the end of its pass.
void StandinService::Flush(Connection& connection) {
  while (!connection.output.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE would end the
    // process by default.
    const ssize_t sent = send(connection.fd, connection.output.data(), connection.output.size(),
                              MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        connection.output.clear();  // the peer is gone
        connection.closing = true;
      }
      return;
    }
    // A send may take only part of the bytes; the rest moves to the front and is tried again until
    // the socket is full.
    connection.output.erase(connection.output.begin(), connection.output.begin() + sent);
  }
}

void StandinService::CloseConnection(int id) {
  const auto found = m_connections.find(id);
  if (found == m_connections.end()) return;
  // The login server hears of it while the entry still exists. An unknown id has returned above,
  // so closing twice is harmless.
  if (found->second.kind == Connection::kLogin) m_login.OnStreamClosed(id);
  close(found->second.fd);
  m_connections.erase(found);
}
