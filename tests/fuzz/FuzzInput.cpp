/*
 * Makes the byte inputs of a fuzz run and feeds them to one target. RunFuzzTarget starts a
 * generator, feeds the seeds unchanged, then alternates between fresh random bytes and mutated
 * copies of seeds. One generator passes through all these steps, so an added or removed draw
 * changes the inputs that come after it. The environment can replace the run count and the
 * generator's start value.
 */
#include "FuzzInput.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "ByteOrder.h"

// The count is in words, so the result has four times as many bytes: {1, 2} with count 3 gives the
// words 1, 2, 1 in 12 bytes. The values must not be empty, as the index is taken modulo their
// number.
FuzzBytes CycledWords(std::initializer_list<std::uint32_t> values, std::size_t count) {
  FuzzBytes words;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t value = values.begin()[i % values.size()];
    for (int shift = 24; shift >= 0; shift -= 8)
      words.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  return words;
}

FuzzBytes RandomFuzzBytes(std::mt19937& random, std::size_t maxLength) {
  // The length runs from 0 to maxLength inclusive, so empty inputs occur.
  FuzzBytes bytes(std::uniform_int_distribution<std::size_t>(0, maxLength)(random));
  for (auto& b : bytes)
    b = static_cast<std::uint8_t>(random());
  return bytes;
}

void MutateFuzzBytes(std::mt19937& random, FuzzBytes& bytes) {
  // One to four edits, each working on the result of the one before. An edit that finds too few
  // bytes does nothing.
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < edits; ++i) {
    switch (random() % 6) {
      case 0:  // flip a byte
        if (!bytes.empty()) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        break;
      case 1:  // cut
        // The remainder is below the old size, so a cut removes at least one byte. The test for
        // empty avoids a division by zero.
        bytes.resize(bytes.empty() ? 0 : random() % bytes.size());
        break;
      case 2:  // grow
        bytes.resize(bytes.size() + random() % 40, static_cast<std::uint8_t>(random()));
        break;
      case 3:  // rewrite a big-endian length word at a four-byte boundary
        if (bytes.size() >= 4) {
          // Picks a whole word: with 10 bytes, 10 / 4 = 2, so offset 0 or 4.
          const std::size_t at = (random() % (bytes.size() / 4)) * 4;
          // The two bytes form a number from 0 to 0x07FF = 2047, a plausible length in the upper
          // half of a header word. The lower half keeps its value.
          bytes[at] = static_cast<std::uint8_t>(random() % 8);
          bytes[at + 1] = static_cast<std::uint8_t>(random());
        }
        break;
      case 4:  // repeat a slice
        if (!bytes.empty()) {
          const std::size_t from = random() % bytes.size();
          // The slice ends within the data: with 10 bytes and from 8, the length is 1 or 2.
          const std::size_t length = 1 + random() % std::min<std::size_t>(16, bytes.size() - from);
          // Copied first, because inserting a vector's own range into itself is undefined.
          const FuzzBytes slice(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(random() % bytes.size()),
                       slice.begin(), slice.end());
        }
        break;
      case 5:  // an edge value as a big-endian u16 or u32 anywhere: counts and lengths that
               // overflow, turn negative or reach the end
        if (bytes.size() >= 4) {
          constexpr std::uint32_t kEdges[] = {0,          1,          0x7F,       0x80,
                                              0xFF,       0x7FFF,     0x8000,     0xFFFF,
                                              0x10000,    0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                              0xFFFFFFFE, 0x40000000, 0x20000001};
          const std::uint32_t value = kEdges[random() % std::size(kEdges)];
          // Leaves room for four bytes at the chosen place: with exactly 4 bytes, only offset 0 is
          // possible.
          const std::size_t at = random() % (bytes.size() - 3);
          if (random() % 2 == 0) {
            StoreU32BE(bytes.data() + at, value);
          } else {
            // Keeps the lower 16 bits, so 0x10000 becomes 0 and 0x7FFFFFFF becomes 0xFFFF.
            StoreU16BE(bytes.data() + at, static_cast<std::uint16_t>(value));
          }
        }
        break;
    }
  }
}

namespace {

// A positive number from the environment; fallback when unset or not a number.
std::size_t EnvironmentCount(const char* name, std::size_t fallback) {
  const char* text = std::getenv(name);
  std::size_t count = 0;
  // A number too large for size_t also gives the fallback, and so does 0, so a run cannot be
  // switched off this way. Text after leading digits is ignored: 12x counts as 12.
  if (text == nullptr || std::from_chars(text, text + std::strlen(text), count).ec != std::errc() ||
      count == 0) {
    return fallback;
  }
  return count;
}

}  // namespace

std::size_t FuzzRunCount() {
  constexpr std::size_t kShortRun = 4000;
  return EnvironmentCount("PQ_FUZZ_RUNS", kShortRun);
}

void RunFuzzTarget(const FuzzTarget& target, std::size_t count, const FuzzCheck& check) {
  // Each call starts its own generator, so a target's inputs do not depend on which targets ran
  // before.
  std::mt19937 random(
      static_cast<std::mt19937::result_type>(EnvironmentCount("PQ_FUZZ_SEED", 20261214)));
  const std::vector<FuzzBytes> seeds = target.seeds();
  for (const FuzzBytes& seed : seeds)
    target.feed(seed, check);
  for (std::size_t i = 0; i < count; ++i) {
    // Without seeds each input is random, which also keeps the modulo below from dividing by zero.
    if (seeds.empty() || i % 4 == 0) {
      // With seeds and 4000 inputs, 500 are random with up to 4096 bytes, 500 random with up to
      // 96, and 3000 are mutated seeds.
      target.feed(RandomFuzzBytes(random, i % 8 == 0 ? 4096 : 96), check);
      continue;
    }
    FuzzBytes input = seeds[random() % seeds.size()];
    MutateFuzzBytes(random, input);
    target.feed(input, check);
  }
}
