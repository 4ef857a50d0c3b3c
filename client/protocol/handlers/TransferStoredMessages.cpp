// Offline files, offline-file notices and voice invitations that the server kept while the
// user was offline (stored commands 20 and 69, missed messages of 210).

#include "ByteOrder.h"
#include "DatabaseUpdateRecord.h"
#include "KeptMessageHandlers.h"
#include "TransferCommands.h"

namespace CommandHandlers {

// 20/69, inner 41, 289, 294, 295: the whole body of the offline-file event.
void OnStoredOfflineFile(const KeptMessage& kept) {
  auto event = ReadOfflineFileEvent(kept.inner);
  if (!event) return LogMalformed(static_cast<std::uint16_t>(kept.innerType), kept.inner.size());
  PostOfflineFileEvent(std::move(*event), static_cast<std::uint16_t>(kept.innerType), 4, kept.time,
                       true);
}

// 20/69, inner 43: the notice after its message id and time; no message-id record.
void OnStoredOfflineNotice(const KeptMessage& kept) {
  auto notice = kept.inner.size() < 12
                    ? std::nullopt
                    : ReadConversationNotice(kept.inner.subspan(12), kNoticeNameBytes);
  if (!notice) return LogMalformed(43, kept.inner.size());
  PostOfflineFileNotice(std::move(*notice), nullptr, 0, kept.time);
}

// 210, types 4, 25, 29, 30: the whole event packet of 41, 289, 295 or 294, header included.
void OnMissedOfflineFile(const KeptMessage& kept) {
  if (kept.ownMessage == 1) return;
  auto event = kept.inner.size() < 12 ? std::nullopt : ReadOfflineFileEvent(kept.inner.subspan(12));
  if (!event) return LogMalformed(41, kept.inner.size());
  const std::uint16_t command = kept.innerType == 4    ? 41
                                : kept.innerType == 25 ? 289
                                : kept.innerType == 29 ? 295
                                                       : 294;
  PostOfflineFileEvent(std::move(*event), command, kept.innerType, kept.time, false);
}

// 210, type 5: the notice after its message id and time, recorded under the 210's id.
void OnMissedOfflineNotice(const KeptMessage& kept) {
  if (kept.ownMessage == 1) return;
  auto notice = ReadConversationNotice(kept.inner, kNoticeNameBytes);
  if (!notice) return LogMalformed(43, kept.inner.size());
  PostOfflineFileNotice(std::move(*notice), kept.messageId.data(), kept.time, kept.time);
}

// 210, type 12: the whole invitation packet 155, shown only while it is recent.
void OnMissedVoiceInvite(const KeptMessage& kept) {
  if (kept.ownMessage == 1) return;
  if (kept.inner.size() < 40) return LogMalformed(155, kept.inner.size());
  const std::uint8_t* p = kept.inner.data();
  PostUiRecord(LoadU32BE(p + 16), LoadU32BE(p + 12), 12, LoadU32BE(p + 20), LoadU32BE(p + 24), 0);
  OnVoiceInvite(kept.inner.subspan(12), kept.time);
}

}  // namespace CommandHandlers
