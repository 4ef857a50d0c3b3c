#pragma once
// The connection to the service over TCP: the login server greets with "connect success\r\n",
// then packets travel back to back, each followed by CR LF (which mLen does not count).

#include <array>
#include <cstddef>
#include <cstdint>

#include "Communicate.h"
#include "MessagePacket.h"

class CTcpCommunicate : public CCommunicate {
 public:
  // Creates the stream socket, connects it (through the proxy) to the TCP login server and
  // waits for the greeting; true when the server greeted.
  [[nodiscard]] bool Connect() override;
  [[nodiscard]] bool Login(std::uint32_t status) override;
  // Sends the packet followed by CR LF; length, or -1 when a send fails.
  [[nodiscard]] long SendPacket(const std::uint8_t* packet, std::size_t length) override;
  // Closes the stream (a read blocked on it returns at once).
  void Close() override;

  // Copies the next complete packet into destination (room for kMaxTcpPacket bytes) and
  // returns its length; 0 when 30 seconds pass without data; -1 on a stream error or a
  // broken frame.
  [[nodiscard]] long ReadPacket(std::uint8_t* destination);

  // The stream buffer holds the largest legal packet and its CR LF, plus room for the next
  // packet's first bytes.
  static constexpr std::size_t kStreamBufferSize = 2 * (kMaxTcpPacket + 2);

 private:
  // Waits up to 30 seconds and receives into the free space; bytes, 0 on time-out, -1 on
  // failure or end of stream.
  [[nodiscard]] long ReadSome();
  [[nodiscard]] bool WaitConnectSuccess();

  std::size_t m_fill = 0;
  std::size_t m_readOffset = 0;
  std::array<std::uint8_t, kStreamBufferSize> m_stream{};
};
