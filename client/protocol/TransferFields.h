#pragma once
// Reading and writing the fields of file and folder signalling: the 1056-byte offer layout,
// the conversation notice, the offline-file event, and the names they carry. Every reader
// checks each field against the bytes that arrived and gives nothing when one does not fit.
// Received names are reduced to a base name that cannot leave the receive folder; sent names
// are the base name of the local path, so the sender's folders are not disclosed.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "PostQueue.h"
#include "TransferRecords.h"

// The name field of an offer: 1024 bytes, UTF-8 with its NUL.
inline constexpr std::size_t kOfferNameField = 1024;
// The most bytes of a notice's name that are kept.
inline constexpr std::size_t kNoticeNameBytes = 259;

// The last component of a received path ('/' and '\' both separate), confined to its folder;
// nothing when the bytes are not UTF-8 or the component is empty, "." or "..".
std::optional<QString> ReceivedFileName(std::string_view utf8);
// The UTF-8 base name of a local path for an offer or notice; nothing when it is empty, not
// convertible, or longer than maxBytes.
std::optional<std::string> OfferedName(const QString& path,
                                       std::size_t maxBytes = kOfferNameField - 1);

// The three ids that name a transfer (27, 29, 113, 51, 53): the offering user, the receiving
// user and the offerer's number for it, in this order whoever sends the packet.
struct TransferIds {
  std::uint32_t senderId = 0;
  std::uint32_t receiverId = 0;
  std::uint32_t id = 0;
};
std::optional<TransferIds> ReadTransferIds(std::span<const std::uint8_t> body);

// The offer layout from the sender id on (20 bytes of numbers, then the name field, which may
// end early but must hold the name's NUL).
std::optional<FileOfferRecord> ReadFileOffer(std::span<const std::uint8_t> fields);
// Writes the offer layout (the 1044 bytes after the header).
std::vector<std::uint8_t> WriteFileOffer(std::uint32_t senderId, std::uint32_t receiverId,
                                         std::uint32_t id, std::uint64_t size,
                                         const std::string& utf8Name);

// An offline file left for the user (41, 289, 294, 295): the message id (high word first),
// the server time and the offer.
struct OfflineFileEvent {
  std::uint32_t idHigh = 0;
  std::uint32_t idLow = 0;
  std::uint32_t serverTime = 0;
  FileOfferRecord file;
};
std::optional<OfflineFileEvent> ReadOfflineFileEvent(std::span<const std::uint8_t> body);

// A file or folder notice to a conversation (33, 43 after its id and time, 55): sender, the
// receivers, the block length, the second id list, creator, conversation, id, size and name.
// Names are cut to at most maxNameBytes (at a character boundary).
std::optional<FileNoticeRecord> ReadConversationNotice(std::span<const std::uint8_t> body,
                                                       std::size_t maxNameBytes);
std::vector<std::uint8_t> WriteConversationNotice(std::uint32_t senderId,
                                                  const std::vector<std::uint32_t>& receivers,
                                                  const std::vector<std::uint32_t>& secondIds,
                                                  std::uint32_t creatorId,
                                                  std::uint32_t conversationId, std::uint32_t id,
                                                  std::uint64_t size, const std::string& utf8Name);

// Posts the record with its message to the main window.
template <class Record>
void PostRecord(const Msg<Record>& message, WPARAM wParam, Record record) {
  PostToWindow(GetMainWindowHandle(), message, wParam, std::make_unique<Record>(std::move(record)));
}
