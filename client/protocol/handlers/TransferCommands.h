#pragma once
// What the file, folder and voice handlers offer beyond the dispatch switch: the handlers of
// stored and missed messages, and the log line of a packet they drop.

#include <cstddef>
#include <cstdint>
#include <span>

#include "InboundPacket.h"
#include "PostQueue.h"
#include "TransferFields.h"

namespace CommandHandlers {

// Logs "命令%u格式错误，已丢弃（%u字节）" for a short or inconsistent packet.
void LogMalformed(const InboundPacket& message);
void LogMalformed(std::uint16_t command, std::size_t bytes);

// Command 155 (the body after the header). storedTime 0: a live invitation (message-id record type
// 12, then sub-code 4). Otherwise an invitation kept while the user was offline: posted only when
// its time lies less than 180 s after storedTime (an unsigned 32-bit difference, so an earlier time
// is dropped).
void OnVoiceInvite(std::span<const std::uint8_t> body, std::uint32_t storedTime);

// The little-endian 32-bit number at p.
std::uint32_t LoadU32LE(const std::uint8_t* p);

// Posts an offline file left for the user: for a visitor's file (command 289, 294, 295) with
// visitorRow the visitor row notice first, then the message-id record of this type and the
// file record (3073) with shownTime as wparam.
void PostOfflineFileEvent(OfflineFileEvent event, std::uint16_t command, std::uint32_t messageType,
                          std::uint32_t shownTime, bool visitorRow);
// Posts an offline file left in a conversation: the message-id record (type 5) when the id is
// given, then the notice record (3074) with shownTime as wparam.
void PostOfflineFileNotice(FileNoticeRecord notice, const std::uint8_t* littleEndianId,
                           std::uint32_t serverTime, std::uint32_t shownTime);

}  // namespace CommandHandlers

// Posts the record with its message to the main window.
template <class Record>
void PostRecord(const Msg<Record>& message, WPARAM wParam, Record record) {
  PostToWindow(GetMainWindowHandle(), message, wParam, std::make_unique<Record>(std::move(record)));
}
