#include "PacketCommands.h"

#include <algorithm>
#include <array>

#include "MessagePacket.h"

namespace {

// The session's 50, then the application channel's fragmented answers.
constexpr std::array<std::uint16_t, 59> kServerPartCommands = {
    10,  11,  14,  17,  20,  21,    33,    38,    43,    55,    58,    60,    68,    69,   74,
    79,  95,  105, 125, 126, 132,   135,   144,   147,   152,   158,   160,   169,   173,  177,
    187, 203, 205, 210, 215, 232,   245,   257,   265,   267,   269,   270,   272,   274,  276,
    280, 283, 285, 287, 292, 30013, 30015, 30021, 30023, 30025, 30031, 31010, 31012, 31016};

// The session's 29, then the application channel's fragmented requests.
constexpr std::array<std::uint16_t, 36> kClientPartCommands = {
    11,  17,  21,  23,  33,  39,    43,    55,    74,    98,    100,   102,
    127, 131, 142, 145, 160, 163,   166,   170,   180,   182,   184,   204,
    215, 246, 260, 262, 270, 30008, 30014, 30016, 30024, 30030, 31001, 31013};

constexpr std::array<std::uint16_t, 13> kHeldPartCommands = {17, 21, 23,  33,  39,  43, 55,
                                                             74, 98, 100, 102, 127, 270};

template <std::size_t N>
bool Contains(const std::array<std::uint16_t, N>& sorted, std::uint16_t command) {
  return std::binary_search(sorted.begin(), sorted.end(), command);
}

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

bool IsFeedAnswerCommand(std::uint16_t command) {
  return command >= 30009 && command <= 30034;
}

bool IsVoteAnswerCommand(std::uint16_t command) {
  return command >= 31002 && command <= 31016;
}

bool IsAppChannelCommand(std::uint16_t command) {
  return (command >= 30008 && command <= 30034) || (command >= 31001 && command <= 31016);
}

bool IsValidCommand(std::uint16_t command) {
  return command < CMDS_MAX || IsAppChannelCommand(command);
}
