/*
 * Keeps packets in a queue whose front is the one in flight; an acknowledgement or the resend
 * limit removes it, and the timer repeats it.
 */
#include "ReliableSender.h"

#include "ByteOrder.h"

ReliableSender::ReliableSender(SendFunction send, std::int64_t resendMs, int maxResends)
    : m_send(std::move(send)), m_resendMs(resendMs), m_maxResends(maxResends) {}

void ReliableSender::Queue(PacketBytes packet, std::int64_t now) {
  m_packets.push_back(std::move(packet));
  if (m_packets.size() == 1) SendFirst(now);
}

void ReliableSender::ReplaceWaiting(PacketBytes packet, std::int64_t now) {
  // The front stays because it was already sent and its acknowledgement is still due.
  if (!m_packets.empty()) m_packets.erase(m_packets.begin() + 1, m_packets.end());
  Queue(std::move(packet), now);
}

std::optional<std::uint32_t> ReliableSender::InFlightNumber() const {
  if (m_packets.empty()) return std::nullopt;
  // The number is read at offset 4, so a queued packet needs at least 8 bytes.
  return LoadU32BE(m_packets.front().data() + 4);
}

bool ReliableSender::Acknowledge(std::uint32_t seqNum, std::int64_t now) {
  if (m_packets.empty() || LoadU32BE(m_packets.front().data() + 4) != seqNum) return false;
  m_packets.pop_front();
  if (!m_packets.empty()) SendFirst(now);
  return true;
}

bool ReliableSender::OnTimer(std::int64_t now) {
  if (m_packets.empty() || now - m_sentAt < m_resendMs) return true;
  // With a limit of 3, the packet goes out four times in all; the next due timer drops the whole
  // queue.
  if (m_resends >= m_maxResends) {
    m_packets.clear();
    return false;
  }
  m_send(m_packets.front());
  ++m_resends;
  m_sentAt = now;
  return true;
}

std::optional<std::int64_t> ReliableSender::NextDeadline() const {
  if (m_packets.empty()) return std::nullopt;
  return m_sentAt + m_resendMs;
}

void ReliableSender::SendFirst(std::int64_t now) {
  // Each packet starts with its full allowance of resends.
  m_resends = 0;
  m_sentAt = now;
  m_send(m_packets.front());
}
