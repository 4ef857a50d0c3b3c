/*
 * Drives the service from outside over blocking loopback sockets, with each receive preceded by a
 * poll so that a silent service fails a test instead of hanging it. The TCP reads build on one
 * another: a packet or a hook answer is assembled from exact-count reads, so nothing beyond it is
 * taken from the stream. Packets are sent with CR LF behind them and checked for it on the way
 * back. Login requests are built separately as plain bytes, so a test can alter them before
 * sending.
 */
#include "ServiceTestClient.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <cstring>

#include "ByteOrder.h"
#include "Md5.h"
#include "MessagePacket.h"
#include "SocketIo.h"

namespace {

// Also true when the peer has closed or the socket has an error: the recv that follows then
// returns at once and tells which.
bool WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

UdpTestClient::UdpTestClient() {
  m_fd = socket(AF_INET, SOCK_DGRAM, 0);
  // Port 0 lets the system pick a free port, so several clients can exist at once.
  const sockaddr_in address = LoopbackAddress(0);
  bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

UdpTestClient::~UdpTestClient() {
  close(m_fd);
}

void UdpTestClient::Send(std::uint16_t port, std::span<const std::uint8_t> bytes) const {
  const sockaddr_in to = LoopbackAddress(port);
  sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

std::optional<PacketBytes> UdpTestClient::Receive(int timeoutMs) const {
  if (!WaitReadable(m_fd, timeoutMs)) return std::nullopt;
  // Larger than any UDP datagram, so none is cut short. An empty datagram gives an empty value,
  // not nullopt.
  PacketBytes bytes(65536);
  const ssize_t got = recv(m_fd, bytes.data(), bytes.size(), 0);
  if (got < 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

TcpTestClient::TcpTestClient(std::uint16_t port) {
  m_fd = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in to = LoopbackAddress(port);
  connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // Each packet goes out when sent, as the stand-in sends its own: otherwise a packet sent
  // while the one before is not yet acknowledged waits for the peer's delayed acknowledgement
  // (40 ms).
  const int one = 1;
  setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

TcpTestClient::~TcpTestClient() {
  close(m_fd);
}

void TcpTestClient::SendPacket(std::span<const std::uint8_t> packet) const {
  std::string bytes(packet.begin(), packet.end());
  SendRaw(bytes + "\r\n");
}

void TcpTestClient::SendRaw(const std::string& bytes) const {
  // Without MSG_NOSIGNAL, sending on a connection the service has closed would raise SIGPIPE and
  // end the test process.
  send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// The time-out applies to each wait, so bytes that trickle in extend the total. On failure the
// bytes already taken are gone from the stream.
std::optional<std::vector<std::uint8_t>> TcpTestClient::Read(std::size_t count,
                                                             int timeoutMs) const {
  std::vector<std::uint8_t> bytes(count);
  std::size_t got = 0;
  while (got < count) {
    if (!WaitReadable(m_fd, timeoutMs)) return std::nullopt;
    const ssize_t n = recv(m_fd, bytes.data() + got, count - got, 0);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

std::optional<PacketBytes> TcpTestClient::ReadPacket(int timeoutMs) const {
  const auto head = Read(2, timeoutMs);
  if (!head) return std::nullopt;
  const std::size_t length = LoadU16BE(head->data());
  // The length counts its own two bytes; a smaller value would make the index length - 2 below
  // wrap around.
  if (length < 2) return std::nullopt;
  // The two bytes already read and the two of CR LF cancel out: for length 12, 10 bytes remain and
  // CR LF makes 12, with CR at index 10 and LF at 11.
  auto rest = Read(length, timeoutMs);  // the packet's remaining bytes and CR LF
  if (!rest || (*rest)[length - 2] != '\r' || (*rest)[length - 1] != '\n') return std::nullopt;
  PacketBytes packet(*head);
  packet.insert(packet.end(), rest->begin(), rest->end() - 2);
  return packet;
}

bool TcpTestClient::Closed(int timeoutMs) const {
  if (!WaitReadable(m_fd, timeoutMs)) return false;
  std::uint8_t byte = 0;
  // Peeking leaves a waiting byte for the next Read. Unread data therefore gives false, even if
  // the peer closed after sending it.
  return recv(m_fd, &byte, 1, MSG_PEEK) == 0;
}

// Opens a connection for each command. A time-out or a close also ends the answer, which then
// holds what came so far, possibly nothing.
std::string HookCommand(std::uint16_t port, const std::string& line) {
  TcpTestClient hook(port);
  hook.SendRaw(line + "\n");
  std::string answer;
  while (true) {
    const auto byte = hook.Read(1);
    if (!byte || (*byte)[0] == '\n') break;
    answer.push_back(static_cast<char>((*byte)[0]));
  }
  return answer;
}

PacketBytes LoginRequest(const std::string& account, const std::string& credential,
                         std::uint16_t command, std::uint32_t protocolLevel, std::uint16_t source) {
  PacketBytes request(432, 0);
  StoreU16BE(request.data(), 432);
  StoreU16BE(request.data() + 2, command);
  StoreU32BE(request.data() + 12, 2);
  // Copies at most 259 of the field's 260 bytes (16 to 275), and below 35 of 36 (276 to 311), so a
  // zero always ends the text.
  std::memcpy(request.data() + 16, account.data(), std::min<std::size_t>(account.size(), 259));
  std::memcpy(request.data() + 276, credential.data(),
              std::min<std::size_t>(credential.size(), 35));
  StoreU32BE(request.data() + 312, protocolLevel);
  StoreU16BE(request.data() + 316, 296);
  StoreU16BE(request.data() + 318, source);
  StoreU32BE(request.data() + 320, 1);
  return request;
}

std::string PasswordCredential(const std::string& password) {
  QString hex;
  Md5HexUtf8(QString::fromStdString(password), hex);
  return hex.toStdString();
}
