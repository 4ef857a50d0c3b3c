// File offers, offline files and remote assistance: the handlers of the received signalling.
// Each reads its fields only where they arrived; a short or malformed packet is dropped and
// logged.

#include <QDateTime>

#include "ByteOrder.h"
#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "DatabaseUpdateRecord.h"
#include "Log.h"
#include "SignalRecords.h"
#include "TransferCommands.h"
#include "TransferFields.h"
#include "WinFormat.h"

namespace CommandHandlers {

// Built from single bytes, so neither the host's byte order nor the alignment of p matters: 78 56
// 34 12 gives 0x12345678. The caller must make sure that four bytes are there.
std::uint32_t LoadU32LE(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// Takes plain numbers for callers that hold only the inner part of a stored message and have no
// packet to name.
void LogMalformed(std::uint16_t command, std::size_t bytes) {
  LogError(__FILE__, __LINE__, u"命令%u格式错误，已丢弃（%u字节）\r\n", command,
           static_cast<std::uint32_t>(bytes));
}

void LogMalformed(const InboundPacket& message) {
  LogMalformed(message.Command(), message.Size());
}

namespace {

// Live packets use this as the time shown, while stored messages pass the time kept with them.
std::uint32_t ReceptionTime() {
  return static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
}

// 27, 29, 113: the offer's three ids.
void PostFileIds(const InboundPacket& message, const Msg<FileOfferRecord>& windowMessage,
                 std::uint8_t accepted) {
  // One reader serves the three commands, as their bodies begin with the same ids. The window
  // message tells them apart; accepted is 1 only for an acceptance.
  const auto ids = ReadTransferIds(std::span(message.Body(), message.BodySize()));
  if (!ids) return LogMalformed(message);
  PostRecord(windowMessage, 0,
             FileOfferRecord{ids->senderId, ids->receiverId, ids->id, 0, QString(), accepted});
}

// 220 and 221: the ids, sender and peer, then the type (220) or the code (221).
void PostRemoteAssist(const InboundPacket& message, WPARAM subCode) {
  const bool request = message.Command() == CMDG_REMOTE_ASSIST_REQUEST;
  // The common fields end at 28. A request adds a u16 type, so 28 + 2 = 30 bytes, and a reply adds
  // a u32 code, so 28 + 4 = 32. The offsets below count from the start of the packet, which is why
  // Size() is tested and not BodySize().
  if (message.Size() < (request ? 30u : 32u)) return LogMalformed(message);
  const std::uint8_t* p = message.Data();
  RemoteAssistRecord record;
  record.command = message.Command();
  record.seqNum = message.SeqNum();
  record.userId = message.UserId();
  record.idHigh = LoadU32BE(p + 12);
  record.idLow = LoadU32BE(p + 16);
  record.senderId = LoadU32BE(p + 20);
  record.peerId = LoadU32BE(p + 24);
  // Only one of type and code is filled; the other keeps the record's default.
  if (request) {
    record.type = LoadU16BE(p + 28);
  } else {
    record.code = LoadU32BE(p + 28);
  }
  PostRecord(kMsgRemoteAssistNotice, subCode, std::move(record));
}

}  // namespace

void OnFileRequest(const InboundPacket& message, int /*origin*/) {
  auto record = ReadFileOffer(std::span(message.Body(), message.BodySize()));
  if (!record) return LogMalformed(message);
  PostRecord(kMsgFileOffer, 0, std::move(*record));
}

void OnFileCancelled(const InboundPacket& message, int /*origin*/) {
  PostFileIds(message, kMsgFileRefused, 0);
}

void OnFileAccepted(const InboundPacket& message, int /*origin*/) {
  PostFileIds(message, kMsgFileAccepted, 1);
}

void OnSwitchToOfflineFile(const InboundPacket& message, int /*origin*/) {
  PostFileIds(message, kMsgFileSwitchedOffline, 0);
}

void OnFileNotice(const InboundPacket& message, int /*origin*/) {
  // Here the notice starts at the first byte of the body, unlike the offline notice, which has 12
  // bytes before it.
  auto record =
      ReadConversationNotice(std::span(message.Body(), message.BodySize()), kNoticeNameBytes);
  if (!record) return LogMalformed(message);
  PostRecord(kMsgGroupFileNotice, 0, std::move(*record));
}

void PostOfflineFileNotice(FileNoticeRecord notice, const std::uint8_t* littleEndianId,
                           std::uint32_t serverTime, std::uint32_t shownTime) {
  // A null id means that no message-id record is wanted, and serverTime is then unused. The first
  // four bytes are the low half of the id and the next four the high half. This must come before
  // the notice is moved away below, since it reads two of its fields.
  if (littleEndianId != nullptr) {
    PostUiRecord(LoadU32LE(littleEndianId), LoadU32LE(littleEndianId + 4), 5, serverTime,
                 notice.creatorId, notice.conversationId);
  }
  PostRecord(kMsgGroupOfflineFileNotice, shownTime, std::move(notice));
}

void PostOfflineFileEvent(OfflineFileEvent event, std::uint16_t command, std::uint32_t messageType,
                          std::uint32_t shownTime, bool visitorRow) {
  // An ordinary offline file skips this step even with visitorRow set. For a visitor's file the
  // text holds the sender and the command: sender 1001 with command 289 gives "1001,289". The
  // sender is printed as signed, so an id above 0x7FFFFFFF comes out negative.
  if (visitorRow && command != CMDG_OFFLINE_FILE) {
    // A visitor's file (289 app, 294 web site, 295 WeChat): the visitor needs a row first.
    PostToWindow(GetMainWindowHandle(), kMsgVisitorNotice, kNoticeVisitorRow,
                 std::make_unique<QString>(WinFormat(
                     u"%ld,%u", static_cast<std::int32_t>(event.file.senderId), command)));
  }
  // Reads the sender out of event.file, so it has to stay ahead of the move in the next statement.
  PostUiRecord(event.idLow, event.idHigh, messageType, event.serverTime, event.file.senderId, 0);
  PostRecord(kMsgOfflineFileOffer, shownTime, std::move(event.file));
}

void OnOfflineFileNotice(const InboundPacket& message, int /*origin*/) {
  // The message id (8 bytes, the little-endian order of chat messages) and the server time
  // come before the notice.
  const std::span body(message.Body(), message.BodySize());
  // Must precede subspan(12), whose behaviour is undefined on a shorter span. The 12 bytes are the
  // id at 0 to 7 and the big-endian time at 8 to 11.
  if (body.size() < 12) return LogMalformed(message);
  auto record = ReadConversationNotice(body.subspan(12), kNoticeNameBytes);
  if (!record) return LogMalformed(message);
  // Two times travel on: the server's goes into the message-id record, the local reception time
  // goes to the window.
  PostOfflineFileNotice(std::move(*record), body.data(), LoadU32BE(body.data() + 8),
                        ReceptionTime());
}

void OnOfflineFileEvent(const InboundPacket& message, int /*origin*/) {
  auto event = ReadOfflineFileEvent(std::span(message.Body(), message.BodySize()));
  if (!event) return LogMalformed(message);
  PostOfflineFileEvent(std::move(*event), message.Command(), 4, ReceptionTime(), true);
}

void OnRemoteAssistRequest(const InboundPacket& message, int /*origin*/) {
  PostRemoteAssist(message, kNoticeRemoteAssistRequest);
}

void OnRemoteAssistReply(const InboundPacket& message, int /*origin*/) {
  PostRemoteAssist(message, kNoticeRemoteAssistReply);
}

}  // namespace CommandHandlers
