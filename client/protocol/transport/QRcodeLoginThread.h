#pragma once
// QR-code sign-in. The thread asks the route servers where the QR-code server is (command
// 174), obtains a code from it (20001 → 20002), hands the login window the text to draw as a
// QR picture, reports scanning (20004), expiry (20007 or 120 s without a scan) and failures,
// and finally passes on the account and the one-time credential that the phone confirmed
// (20006); the login window then signs in with them (login command 219).
//
// Messages to the login window: 3129 with a QrCodeState in wparam and a heap QString (the QR
// text for kQrCodeText, else empty); 3130 with a heap PacketCopy of the first 320 bytes of
// the confirmation, in which the account (offset 23) and the credential (offset 283) are
// always NUL-terminated within the copy.
//
// Datagrams are taken only from the QR-code server, and every length is checked before a
// field is read or the packet's sequence number is accepted.

#include <QString>

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "CommandNumbers.h"
#include "ServerTable.h"
#include "SocketEx.h"
#include "Thread.h"
#include "WinTypes.h"

inline constexpr std::size_t kQrLocatorAnswerSize = 68;
inline constexpr std::size_t kQrConfirmSize = 320;

// The QR-code server's address and port from a 68-byte locator answer (little-endian fields
// at 8 and 48); nothing for any other length.
std::optional<ServerEndpoint> ParseQrLocatorAnswer(const std::uint8_t* data, std::size_t length);
// A datagram of the QR-code server as the thread reads it; every field lies inside what
// arrived.
struct QrServerPacket {
  std::uint16_t command = 0;
  std::uint32_t seqNum = 0;
  std::uint32_t userId = 0;
  std::optional<std::uint32_t> result;  // the u32 at 12, when the packet has 16 bytes
  // A code (20002): the text after the result up to its NUL, and its first 11 bytes
  // zero-filled.
  QString code;
  std::array<std::uint8_t, 11> codePrefix{};
  // A confirmation (20006) of at least 320 bytes: its first 320, in which the account
  // (offset 23) and the credential (offset 283) end with a NUL.
  std::vector<std::uint8_t> confirmation;
};
// Nothing unless the header's mLen is the length that arrived.
std::optional<QrServerPacket> ReadQrServerPacket(const std::uint8_t* data, std::size_t length);
// "VantorixQLogin_<code>_<address>_<port>_<md5hex(code + address + port + salt)>".
QString BuildQrText(const QString& code, std::uint32_t address, std::uint16_t port,
                    const QString& salt);
// The checksum salt: conf/server.ini [QRCode] ChecksumSalt, 19 printable characters by default.
QString QrChecksumSalt();

class CQRcodeLoginThread : public CThread {
 public:
  CQRcodeLoginThread() = default;
  ~CQRcodeLoginThread() override;

  void SetWindow(HWND window) { m_window = window; }
  // Sends the stop notice with the login window's reason (0, 1 or 3) and ends the thread.
  void SendRequest(std::uint32_t reason);
  // Asks the QR-code server for a (new) code.
  void Connect();

 protected:
  void Run() override;
  void Stop() override;

 private:
  bool LocateQrServer();
  void OnDatagram(const std::uint8_t* data, std::size_t length, const sockaddr_in& from);
  bool SendToServer(const std::vector<std::uint8_t>& packet);
  void SendAck(std::uint32_t seqNum, std::uint32_t userId);
  void Post(WPARAM state, const QString& text = {});
  void NetworkFailure();

  std::atomic<HWND> m_window{HWND{}};
  CSocketEx m_socket;
  ServerEndpoint m_server;
  std::atomic<std::uint32_t> m_codeId{0};
  std::array<std::uint8_t, 11> m_codePrefix{};
  std::uint32_t m_lastSeq = 0;
  bool m_confirmedOnce = false;
  std::uint64_t m_lastHeartbeat = 0;
  std::uint64_t m_start = 0;
  std::uint64_t m_shownAt = 0;
  bool m_waitingForCode = false;
  bool m_codeShown = false;
};
