/*
 * Numbers outgoing packets and appends them to the queue, all from one counter that is read and
 * advanced only inside the queue's locked calls. Single requests, multi-part messages and packets
 * built elsewhere share this counter. A queued packet keeps the key, user id and number it was
 * given; later changes to those values do not reach it.
 */
#include "SendQueue.h"

#include <array>

#include "ByteOrder.h"
#include "ConnectionValues.h"
#include "MessagePacket.h"

std::uint32_t CSendQueue::QueueRequest(std::uint16_t command, std::span<const std::uint8_t> body) {
  return m_queue.AppendLocked([&](std::deque<PacketBytes>& packets) {
    const std::uint32_t counter = m_sequence++;
    packets.push_back(BuildPacket(command, counter ^ LoginKey, OwnUserId, body));
    return counter;
  });
}

std::uint32_t CSendQueue::QueueU32(std::uint32_t value, std::uint16_t command) {
  std::array<std::uint8_t, 4> body;
  StoreU32BE(body.data(), value);
  return QueueRequest(command, body);
}

std::size_t CSendQueue::QueueMultiPart(std::span<const std::uint8_t> data, std::uint16_t command) {
  if (data.empty()) return 0;
  m_queue.AppendLocked([&](std::deque<PacketBytes>& packets) {
    // The parts are numbered from the current counter, which then moves past them: at 7, three
    // parts leave it at 10.
    auto parts = BuildParts(command, data, m_sequence, LoginKey, OwnUserId);
    m_sequence += static_cast<std::uint32_t>(parts.size());
    for (auto& part : parts)
      packets.push_back(std::move(part));
  });
  return data.size();
}

void CSendQueue::QueueNumbered(std::vector<PacketBytes> packets) {
  if (packets.empty()) return;
  m_queue.AppendLocked([&](std::deque<PacketBytes>& queued) {
    for (auto& packet : packets) {
      // Too short to hold the fields at offsets 4 and 8. Skipping it before the counter moves
      // leaves no gap in the numbers.
      if (packet.size() < kPacketHeaderSize) continue;
      StoreU32BE(packet.data() + 4, m_sequence++ ^ LoginKey);
      StoreU32BE(packet.data() + 8, OwnUserId);
      queued.push_back(std::move(packet));
    }
  });
}

void CSendQueue::ResetSequence(std::uint32_t value) {
  m_queue.WithLock([&](std::deque<PacketBytes>&) { m_sequence = value; });
}

std::uint32_t CSendQueue::Sequence() {
  return m_queue.WithLock([&](std::deque<PacketBytes>&) { return m_sequence; });
}
