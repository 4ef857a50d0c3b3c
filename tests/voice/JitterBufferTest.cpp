// The received frames of a call taken out in sequence order, one per tick, after the buffer
// holds its depth.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JitterBuffer.h"

namespace {

// A frame that names its sequence number in its one sample.
JitterBuffer::Frame FrameOf(std::uint16_t sequence) {
  // The sample is signed, so a number above 32767 turns negative here (65534 becomes -2); Play
  // casts it back to unsigned before noting it.
  return JitterBuffer::Frame{std::int16_t(sequence)};
}

// Plays a script: "p<n>" puts frame n, "t" takes one and notes what came ("-" for nothing).
std::string Play(JitterBuffer& buffer, const std::vector<std::string>& script) {
  std::string taken;
  for (const std::string& step : script) {
    // A step that does not begin with 'p' counts as a take.
    if (step[0] == 'p') {
      const auto sequence = std::uint16_t(std::stoul(step.substr(1)));
      buffer.Put(sequence, FrameOf(sequence));
      continue;
    }
    const std::optional<JitterBuffer::Frame> frame = buffer.Take();
    // The space goes before all results but the first, so the text can match a case's expected
    // string exactly.
    taken += (taken.empty() ? "" : " ") +
             (frame ? std::to_string(std::uint16_t(frame->front())) : std::string("-"));
  }
  return taken;
}

TEST(JitterBuffer, PlaysInSequenceOrderAfterItsDepth) {
  const struct {
    const char* name;
    // Frames needed before playing starts, and again after running dry: with depth 2, p3 alone
    // yields "-", and p4 then releases 3 and 4. While playing, fewer may be held.
    std::size_t depth;
    // The most frames held at once: with 3, p4 pushes out 1 and p5 pushes out 2, leaving 3 4 5 and
    // two overflows.
    std::size_t capacity;
    std::vector<std::string> script;
    const char* taken;
    // In the order played, late, duplicates, overflows. A second copy of a waiting frame is a
    // duplicate, but of a played one it is late; a missing number is not counted.
    JitterBuffer::Counts counts;
  } cases[] = {
      {"in order waits for two",
       2,
       10,
       {"p1", "t", "p2", "t", "p3", "t", "t", "t"},
       "- 1 2 3 -",
       {3, 0, 0, 0}},
      {"reordered comes out sorted",
       3,
       10,
       {"p3", "p1", "p2", "t", "t", "t"},
       "1 2 3",
       {3, 0, 0, 0}},
      {"a duplicate is dropped",
       1,
       10,
       {"p1", "p2", "p2", "p1", "t", "t", "t"},
       "1 2 -",
       {2, 0, 2, 0}},
      {"a frame after a later one played is late",
       1,
       10,
       {"p2", "t", "p1", "p2", "p3", "t", "t"},
       "2 3 -",
       {2, 2, 0, 0}},
      {"a gap is played over", 1, 10, {"p1", "p3", "t", "t", "t"}, "1 3 -", {2, 0, 0, 0}},
      {"overflow drops the oldest",
       1,
       3,
       {"p1", "p2", "p3", "p4", "p5", "t", "t", "t", "t"},
       "3 4 5 -",
       {3, 0, 0, 2}},
      {"after running dry it fills again",
       2,
       10,
       {"p1", "p2", "t", "t", "t", "p3", "t", "p4", "t", "t"},
       "1 2 - - 3 4",
       {4, 0, 0, 0}},
      {"the last frames play out",
       3,
       10,
       {"p1", "p2", "p3", "t", "t", "t", "t"},
       "1 2 3 -",
       {3, 0, 0, 0}},
      {"sequence numbers wrap",
       2,
       10,
       {"p65534", "p0", "p65535", "p1", "t", "t", "t", "t"},
       "65534 65535 0 1",
       {4, 0, 0, 0}},
      {"a frame from before the wrap is late after it",
       1,
       10,
       {"p0", "t", "p65535", "t"},
       "0 -",
       {1, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new buffer, as the counts and the playing position would carry over.
    JitterBuffer buffer(c.depth, c.capacity);
    EXPECT_EQ(Play(buffer, c.script), c.taken);
    EXPECT_EQ(buffer.Tally().played, c.counts.played);
    EXPECT_EQ(buffer.Tally().late, c.counts.late);
    EXPECT_EQ(buffer.Tally().duplicates, c.counts.duplicates);
    EXPECT_EQ(buffer.Tally().overflows, c.counts.overflows);
  }
}

}  // namespace
