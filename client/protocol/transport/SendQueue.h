#pragma once
// The outgoing packets of the connection, in the order the process thread sends them, and
// the packet counter SendSequence. Request builders on any thread number and append their
// packets here: the counter is taken and the packet appended under one hold of the queue's
// lock, so numbers are unique and increase in queue order, and the parts of one message
// follow each other with nothing in between. Packets carry mSeqNum = counter XOR LoginKey
// and mUserId = OwnUserId, read from the process-wide values when the packet is built.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "LockedQueue.h"
#include "PacketBuilder.h"

class CSendQueue {
 public:
  // Queues one numbered request (12-byte header and body); returns the counter it took.
  std::uint32_t QueueRequest(std::uint16_t command, std::span<const std::uint8_t> body = {});
  // Queues the 16-byte request that carries one big-endian number.
  std::uint32_t QueueU32(std::uint32_t value, std::uint16_t command);
  // Cuts the body into parts and queues them with consecutive counters; returns length (an
  // empty body queues nothing).
  std::size_t QueueMultiPart(std::span<const std::uint8_t> data, std::uint16_t command);

  // Queues the packets of one request built without numbers (the application channel's):
  // each takes the next counter and the user id, all under one hold of the lock.
  void QueueNumbered(std::vector<PacketBytes> packets);

  std::optional<PacketBytes> TakeFront() { return m_queue.TakeFront(); }
  std::deque<PacketBytes> TakeAll() { return m_queue.TakeAll(); }
  void Clear() { m_queue.Clear(); }
  std::size_t Size() { return m_queue.Size(); }
  void SetWakeHandler(std::function<void()> wake) { m_queue.SetWakeHandler(std::move(wake)); }

  // SendSequence: the counter the next packet takes (set to 1 when a login succeeds).
  void ResetSequence(std::uint32_t value);
  std::uint32_t Sequence();

 private:
  CLockedQueue<PacketBytes> m_queue;
  std::uint32_t m_sequence = 1;  // guarded by the queue's lock
};
