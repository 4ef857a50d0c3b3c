#pragma once
// Read marks between the user's devices (command 215): the message-box items that the user
// has seen, grouped by kind. The request lists them for the server, which passes the same
// list to the user's other devices; there the main window runs OnMessagesRead on the relayed
// copy (3131) and drops the items from its message box.
//
// Wire entries after each group's {kind, count} header (ids big-endian; the sid as the 8
// bytes of the client's own little-endian 64-bit value):
//   1                      peer id, sid
//   2                      first id, second id, sid
//   3                      group id (the second id), sid
//   8, 9, 10, 11, 17       sid
//   14-16, 18-20           first id, sid

#include <cstdint>
#include <span>
#include <vector>

#include "ConnectionMessages.h"

// One message-box item handed to the read-mark request.
struct MessageBoxReference {
  std::uint32_t kind = 0;
  std::uint32_t unused = 0;
  std::uint32_t firstId = 0;
  std::uint32_t secondId = 0;
  std::int64_t sid = 0;
};

// The body of request 215 for these items (kinds without a wire form left out); empty when
// nothing is left. Its length is the generous reservation: 4, 4 per group, 16 per item of
// kinds 1, 3, 14-16 and 18-20, 20 per item of kind 2, 12 per item of kinds 8-11 and 17; the
// bytes after the last entry are zero.
std::vector<std::uint8_t> BuildReadMarks(std::span<const MessageBoxReference> items);

// Applies a relayed 215 (a reassembled copy: body from offset 16) on the user-interface
// thread, each entry handed to the main window (ReadMarkMainWindowCalls): wire kind 1 → box kind 1
// (peer, 0); 2 → 2 (first, second); 3 → 2 (0, group); 8 → 3 (0, 0); 17 → 15 (0, 0); 9-11 are read
// and skipped. Any other kind, or an entry cut off by the end, ends the routine.
void OnMessagesRead(const PacketCopy& copy);

void SendMessagesRead(std::span<const MessageBoxReference> items);
