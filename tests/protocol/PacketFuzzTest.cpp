// Random and mutated input for every parser that reads bytes from the network: packets,
// parts, reassembly, TCP framing, SOCKS answers and datagram headers, the HTTP CONNECT answer
// and the body field routines. Fixed seed, bounded count: each run is the same and short.
// The sanitizers report any read beyond what arrived.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "../fuzz/FeedPacketParsers.h"
#include "MessagePacket.h"
#include "PacketBuilder.h"
#include "PacketCommands.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void FeedParsers(const Bytes& input, CPartAssembler& assembler) {
  FeedPacketParsers(input.data(), input.size(), assembler,
                    [](bool ok, const char* what) { EXPECT_TRUE(ok) << what; });
}

Bytes RandomBytes(std::mt19937& random, std::size_t maxLength) {
  Bytes bytes(std::uniform_int_distribution<std::size_t>(0, maxLength)(random));
  for (auto& b : bytes)
    b = static_cast<std::uint8_t>(random());
  return bytes;
}

// A valid packet or part to start mutating from.
Bytes SeedPacket(std::mt19937& random) {
  const std::uint16_t cmd = static_cast<std::uint16_t>(random() % CMDS_MAX);
  const Bytes body = RandomBytes(random, 3000);
  if (IsServerPartCommand(cmd) && !body.empty()) {
    auto parts = BuildParts(cmd, body, random(), random(), random());
    return parts[random() % parts.size()];
  }
  return BuildPacket(cmd, random(), random(),
                     Bytes(body.begin(), body.begin() + (body.size() % 2000)));
}

void Mutate(std::mt19937& random, Bytes& bytes) {
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < edits; ++i) {
    switch (random() % 4) {
      case 0:  // flip a byte
        if (!bytes.empty()) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        break;
      case 1:  // cut
        bytes.resize(bytes.empty() ? 0 : random() % bytes.size());
        break;
      case 2:  // grow
        bytes.resize(bytes.size() + random() % 40, static_cast<std::uint8_t>(random()));
        break;
      case 3:  // rewrite a length field
        if (bytes.size() >= 16) {
          const std::size_t at = (random() % 2) ? 0 : 14;
          bytes[at] = static_cast<std::uint8_t>(random() % 8);
          bytes[at + 1] = static_cast<std::uint8_t>(random());
        }
        break;
    }
  }
}

TEST(PacketFuzz, RandomAndMutatedInputs) {
  std::mt19937 random(20261213);
  CPartAssembler assembler;
  for (int i = 0; i < 10000; ++i)
    FeedParsers(RandomBytes(random, 64), assembler);
  for (int i = 0; i < 10000; ++i) {
    Bytes packet = SeedPacket(random);
    if (i % 4) Mutate(random, packet);
    FeedParsers(packet, assembler);
  }
}

}  // namespace
