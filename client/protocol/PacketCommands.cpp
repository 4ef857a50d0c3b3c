/*
 * Answers whether a command belongs to one of three fixed lists by binary search. The lists are
 * compile-time constants, so the lookups share no changing state and need no set-up. A command can
 * be in several: 11 is in the server and client lists but not in the held one.
 */
#include "PacketCommands.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::uint16_t, 50> kServerPartCommands = {
    10,  11,  14,  17,  20,  21,  33,  38,  43,  55,  58,  60,  68,  69,  74,  79,  95,
    105, 125, 126, 132, 135, 144, 147, 152, 158, 160, 169, 173, 177, 187, 203, 205, 210,
    215, 232, 245, 257, 265, 267, 269, 270, 272, 274, 276, 280, 283, 285, 287, 292};

constexpr std::array<std::uint16_t, 29> kClientPartCommands = {
    11,  17,  21,  23,  33,  39,  43,  55,  74,  98,  100, 102, 127, 131, 142,
    145, 160, 163, 166, 170, 180, 182, 184, 204, 215, 246, 260, 262, 270};

// Each entry here is also in kClientPartCommands; no assertion checks that.
constexpr std::array<std::uint16_t, 13> kHeldPartCommands = {17, 21, 23,  33,  39,  43, 55,
                                                             74, 98, 100, 102, 127, 270};

template <std::size_t N>
bool Contains(const std::array<std::uint16_t, N>& sorted, std::uint16_t command) {
  return std::binary_search(sorted.begin(), sorted.end(), command);
}

// Binary search can miss entries in an unsorted list, so an insertion out of order stops the
// build.
static_assert(std::is_sorted(kServerPartCommands.begin(), kServerPartCommands.end()));
static_assert(std::is_sorted(kClientPartCommands.begin(), kClientPartCommands.end()));
static_assert(std::is_sorted(kHeldPartCommands.begin(), kHeldPartCommands.end()));

}  // namespace

bool IsServerPartCommand(std::uint16_t command) {
  return Contains(kServerPartCommands, command);
}

bool IsClientPartCommand(std::uint16_t command) {
  return Contains(kClientPartCommands, command);
}

bool IsHeldPartCommand(std::uint16_t command) {
  return Contains(kHeldPartCommands, command);
}
