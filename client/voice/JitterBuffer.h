#pragma once
// The received audio of one call between the network and the player: frames are put in as
// their RTP packets arrive, in any order, and taken out one per 20 ms tick in the order of
// their sequence numbers. Playing starts once `depth` frames are held (and again after the
// buffer ran dry), which is the delay it adds; a frame that comes after a later one was played,
// and a second copy of a frame, are dropped; when more than `capacity` frames are held, the
// oldest go. Sequence numbers wrap at 65536.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class JitterBuffer {
 public:
  using Frame = std::vector<std::int16_t>;
  struct Counts {
    std::uint64_t played = 0;
    std::uint64_t late = 0;        // came after a later frame was played
    std::uint64_t duplicates = 0;  // a second copy of a held frame
    std::uint64_t overflows = 0;   // the oldest dropped for want of room
  };

  JitterBuffer(std::size_t depth, std::size_t capacity);

  void Put(std::uint16_t sequence, Frame frame);
  // The next frame to play on this tick, or nothing while the buffer fills.
  std::optional<Frame> Take();

  std::size_t Held() const { return m_frames.size(); }
  const Counts& Tally() const { return m_counts; }

 private:
  struct Entry {
    std::uint16_t sequence;
    Frame frame;
  };
  // Whether a comes before b, for numbers that wrap.
  static bool Before(std::uint16_t a, std::uint16_t b) { return std::int16_t(a - b) < 0; }

  const std::size_t m_depth;
  const std::size_t m_capacity;
  std::deque<Entry> m_frames;  // in sequence order
  bool m_playing = false;
  bool m_playedAny = false;
  std::uint16_t m_lastPlayed = 0;
  Counts m_counts;
};
