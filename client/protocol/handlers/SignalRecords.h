#pragma once
// The heap records of remote-assistance and voice signalling, posted to the main window with
// 3095 and a sub-code (kMsgVoiceNotice, kMsgRemoteAssistNotice).

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Command 220 (sub-code 24) or 221 (sub-code 25), every number in host order.
struct RemoteAssistRecord {
  std::uint16_t command = 0;
  std::uint32_t seqNum = 0;  // the sequence field as received
  std::uint32_t userId = 0;  // the header's user id
  std::uint32_t idHigh = 0;  // the assistance id the server gave the request
  std::uint32_t idLow = 0;
  std::uint32_t senderId = 0;
  std::uint32_t peerId = 0;
  std::uint32_t code = 0;  // 221: 0 cancelled, 1 accepted, 2 refused, 3 ended, 4 no answer
  std::uint16_t type = 0;  // 220: 0 asks for assistance, 1 offers it
};

// Commands 155 to 164: the fields the handler read, in reading order and host order.
//   155 words {call id high, low, time, inviter, invitee, parameter}, halves {parameter, value}
//   156 words {call id high, low, sender, receiver, code, parameter}, halves {parameter, 0}
//   157 words {creator, conversation}, text = the password
//   158 words {creator, conversation, result[, three values]}, halves {two values}, text, ids
//   159, 161 words {five values}, halves {two values}
//   160 words {first listed id, creator, conversation}, halves {value}, ids
//   162 words {three values}, halves {value}
//   163 words {creator, conversation}
//   164 words {user concerned, creator, conversation}
struct VoiceSignalRecord {
  std::uint16_t command = 0;
  std::array<std::uint32_t, 6> words{};
  std::array<std::uint16_t, 2> halves{};
  QString text;
  std::vector<std::uint32_t> ids;
};
