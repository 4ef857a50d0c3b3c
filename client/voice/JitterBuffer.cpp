/*
 * Keeps a deque sorted by wrapping sequence number. Put sorts a frame in or counts why it was
 * dropped; Take hands out the front one and remembers its number, against which later frames are
 * judged.
 */
#include "JitterBuffer.h"

#include <algorithm>
#include <utility>

JitterBuffer::JitterBuffer(std::size_t depth, std::size_t capacity)
    : m_depth(std::max<std::size_t>(depth, 1)), m_capacity(std::max(capacity, m_depth)) {}

void JitterBuffer::Put(std::uint16_t sequence, Frame frame) {
  // A copy of the frame just played counts as late too. With the wrap, 0 comes after 65535 and is
  // accepted.
  if (m_playedAny && !Before(m_lastPlayed, sequence)) {
    ++m_counts.late;
    return;
  }
  // Most frames come in order: look for the place from the newest end.
  auto place = m_frames.end();
  while (place != m_frames.begin() && Before(sequence, std::prev(place)->sequence))
    --place;
  if (place != m_frames.begin() && std::prev(place)->sequence == sequence) {
    ++m_counts.duplicates;
    return;
  }
  m_frames.insert(place, Entry{sequence, std::move(frame)});
  while (m_frames.size() > m_capacity) {
    // In a full buffer, a new frame older than the held ones is itself dropped here.
    m_frames.pop_front();
    ++m_counts.overflows;
  }
}

std::optional<JitterBuffer::Frame> JitterBuffer::Take() {
  if (m_frames.empty()) {
    m_playing = false;
    return std::nullopt;
  }
  if (!m_playing && m_frames.size() < m_depth) return std::nullopt;
  m_playing = true;
  Entry next = std::move(m_frames.front());
  m_frames.pop_front();
  m_playedAny = true;
  m_lastPlayed = next.sequence;
  ++m_counts.played;
  return std::move(next.frame);
}
