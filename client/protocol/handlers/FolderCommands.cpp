// Folder transfers: the handlers of the received offers, answers and conversation notices.

#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "TransferCommands.h"
#include "TransferFields.h"

namespace CommandHandlers {

namespace {

// 51 and 53: the transfer's three ids, sender first whoever sends the packet.
void PostFolderIds(const InboundPacket& message, const Msg<FolderOfferRecord>& windowMessage,
                   std::uint8_t direction) {
  // The span limits the reader to the body. When the ids cannot be read, the packet goes to
  // LogMalformed and no record is posted.
  const auto ids = ReadTransferIds(std::span(message.Body(), message.BodySize()));
  if (!ids) return LogMalformed(message);
  // These packets supply only ids here, so size 0 and the empty name are fillers, not facts about
  // the folder.
  PostRecord(windowMessage, 0,
             FolderOfferRecord{ids->senderId, ids->receiverId, ids->id, 0, QString(), direction});
}

void OnFolderRequest(const InboundPacket& message) {
  // Not const, because the name is moved into the record below; the offer must not be used after
  // that.
  auto offer = ReadFileOffer(std::span(message.Body(), message.BodySize()));
  if (!offer) return LogMalformed(message);
  PostRecord(kMsgFolderOffer, 0,
             FolderOfferRecord{offer->senderId, offer->receiverId, offer->fileId, offer->size,
                               std::move(offer->name), 0});
}

void OnFolderNotice(const InboundPacket& message) {
  // The offered members are skipped; the offline ones are kept.
  auto notice =
      ReadConversationNotice(std::span(message.Body(), message.BodySize()), message.BodySize());
  // Checked before any field is used, since the record takes its name and members by moving them
  // out of the notice.
  if (!notice) return LogMalformed(message);
  PostRecord(kMsgGroupFolderNotice, 0,
             FolderNoticeRecord{notice->senderId, notice->creatorId, notice->conversationId,
                                notice->fileId, notice->size, std::move(notice->name),
                                std::move(notice->memberIds)});
}

}  // namespace

// A packet ends either in one posted record or in LogMalformed, which also takes commands not
// listed here. Direction is 1 for an acceptance and 0 for a cancellation.
void OnFolderPacket(const InboundPacket& message, int /*origin*/) {
  switch (message.Command()) {
    case CMDG_FOLDER_REQUEST:
      return OnFolderRequest(message);
    case CMDG_FOLDER_CANCEL:
      return PostFolderIds(message, kMsgFolderRefused, 0);
    case CMDG_FOLDER_ACCEPT:
      return PostFolderIds(message, kMsgFolderAccepted, 1);
    case CMDG_FOLDER_NOTICE:
      return OnFolderNotice(message);
    default:
      return LogMalformed(message);
  }
}

}  // namespace CommandHandlers
