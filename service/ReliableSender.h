#pragma once
// Stop-and-wait sending of numbered packets over UDP: one packet in flight, the next one only
// after the peer acknowledged it, a resend after each interval without an acknowledgement,
// and giving up after a bound of resends.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>

#include "PacketBuilder.h"

using SendFunction = std::function<void(std::span<const std::uint8_t> packet)>;

class ReliableSender {
 public:
  ReliableSender(SendFunction send, std::int64_t resendMs, int maxResends);

  // Appends a packet; sends it at once when nothing is in flight.
  void Queue(PacketBytes packet, std::int64_t now);
  // Drops what waits behind the packet in flight and queues the packet after it: it goes at
  // once when nothing is in flight, else once the packet in flight was acknowledged (the peer
  // takes packets only in the order of their numbers).
  void ReplaceWaiting(PacketBytes packet, std::int64_t now);
  // The mSeqNum of the packet in flight, if any.
  std::optional<std::uint32_t> InFlightNumber() const;
  // When the packet in flight carries this mSeqNum: removes it, sends the next and returns
  // true. Any other number changes nothing.
  bool Acknowledge(std::uint32_t seqNum, std::int64_t now);
  // Resends a packet whose interval ran out. False once the bound is exceeded (the packets
  // are dropped; the peer is gone).
  bool OnTimer(std::int64_t now);
  // When OnTimer has work next, if ever.
  std::optional<std::int64_t> NextDeadline() const;
  bool Empty() const { return m_packets.empty(); }
  std::size_t Waiting() const { return m_packets.size(); }

 private:
  void SendFirst(std::int64_t now);

  SendFunction m_send;
  std::int64_t m_resendMs;
  int m_maxResends;
  std::deque<PacketBytes> m_packets;  // the first is in flight
  std::int64_t m_sentAt = 0;
  int m_resends = 0;
};
