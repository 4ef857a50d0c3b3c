#pragma once
// A raw signed-in client of the stand-in service for tests: logs in over a TCP login
// connection, sends requests numbered as a client numbers them (in parts for the client's part
// commands) and receives the server's commands, putting parts together. Messages of other
// commands that arrive while a test waits for one are kept for later calls.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "InboundPacket.h"
#include "PartAssembler.h"
#include "ServiceTestClient.h"

class RawSession {
 public:
  // The account may be signed in from one computer and one phone at a time.
  enum class Terminal { kComputer, kPhone };

  // Signs the account in; SignedIn() tells whether the service accepted it.
  RawSession(std::uint16_t loginPort, const std::string& account,
             const std::string& password = "demo1234", Terminal terminal = Terminal::kComputer);

  bool SignedIn() const { return m_userId != 0; }
  std::uint32_t UserId() const { return m_userId; }
  std::uint32_t LoginKey() const { return m_loginKey; }

  // Sends a request or message with its body. claimedUserId goes into the header's user id
  // (the own id when 0), for tests of what the service makes of a forged one.
  void Send(std::uint16_t command, std::span<const std::uint8_t> body,
            std::uint32_t claimedUserId = 0);
  // The next message of this command within the time, or nothing.
  std::optional<InboundPacket> Receive(std::uint16_t command, int timeoutMs = 3000) {
    return ReceiveOneOf({command}, timeoutMs);
  }
  // The next message of any of these commands within the time, or nothing.
  std::optional<InboundPacket> ReceiveOneOf(std::initializer_list<std::uint16_t> commands,
                                            int timeoutMs = 3000);
  // True when no message of this command arrived within the time (kept ones count).
  bool Silent(std::uint16_t command, int timeoutMs = 300) {
    return !Receive(command, timeoutMs).has_value();
  }
  // Sends the log-off request; the service ends the session.
  void Logoff();

 private:
  // The next message of any command, or nothing when the time ran out.
  std::optional<InboundPacket> ReadMessage(int timeoutMs);

  TcpTestClient m_tcp;
  std::uint32_t m_userId = 0;
  std::uint32_t m_loginKey = 0;
  std::uint32_t m_counter = 0;
  CPartAssembler m_parts;
  std::deque<InboundPacket> m_kept;
};
