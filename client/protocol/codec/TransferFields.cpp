/*
 * Turns the bodies of file-transfer messages into records and builds the matching bodies for
 * sending. The readers check the remaining length before they load a field and return nothing when
 * the body is too short. Names that arrive go through ReceivedFileName, which keeps only the last
 * part of a path, before they reach a record. The writers lay out the fields in the order in which
 * the readers take them, so a change to one side needs the same change on the other.
 */
#include "TransferFields.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "FieldRoutines.h"
#include "TextConversions.h"

namespace {

// A 64-bit size travels as two 32-bit halves: high 1 and low 5 give 4294967301. high is widened
// first, because shifting a 32-bit value by 32 is undefined.
std::uint64_t JoinSize(std::uint32_t high, std::uint32_t low) {
  return (std::uint64_t{high} << 32) | low;
}

// Shortens a UTF-8 text to at most maxBytes without splitting a character.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t length = maxBytes;
  // text[length] is the first byte dropped. While it is a continuation byte, its character began
  // before the cut, so the cut moves back to that character's first byte. With two three-byte
  // characters and maxBytes 4, length goes from 4 to 3 and one whole character stays.
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    --length;
  return text.substr(0, length);
}

}  // namespace

// Bytes that are not valid UTF-8 are refused here, before the name rules of the other overload
// apply.
std::optional<QString> ReceivedFileName(std::string_view utf8) {
  const auto text = Utf8ToWide(utf8);
  if (!text) return std::nullopt;
  return ReceivedFileName(*text);
}

std::optional<QString> ReceivedFileName(const QString& path) {
  // Both separators count on every platform, so "a/b\c.txt" gives "c.txt". Without a separator
  // both searches give -1, and mid(0) keeps the whole text.
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  QString name = path.mid(slash + 1);
  // A path that ends in a separator leaves an empty name, "." and ".." would denote a folder
  // instead of a file in it, and a NUL would end the name early for functions that take C strings.
  if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0))) {
    return std::nullopt;
  }
  return name;
}

std::optional<std::string> OfferedName(const QString& path, std::size_t maxBytes) {
  // cleanPath drops a trailing slash, so "docs/pics/" gives "pics"; fileName() alone would give an
  // empty name for it.
  const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
  if (name.isEmpty()) return std::nullopt;
  auto utf8 = WideToMultiByte(name);
  // A name that is too long is refused, not shortened, unlike the received names in
  // ReadConversationNotice.
  if (!utf8 || utf8->size() > maxBytes) return std::nullopt;
  return utf8;
}

std::optional<TransferIds> ReadTransferIds(std::span<const std::uint8_t> body) {
  if (body.size() < 12) return std::nullopt;
  return TransferIds{LoadU32BE(body.data()), LoadU32BE(body.data() + 4),
                     LoadU32BE(body.data() + 8)};
}

std::optional<FileOfferRecord> ReadFileOffer(std::span<const std::uint8_t> fields) {
  if (fields.size() < 20) return std::nullopt;
  const std::uint8_t* p = fields.data();
  // The size check above keeps this subtraction from wrapping. The name field may arrive shorter
  // than kOfferNameField, as long as its terminating NUL is among the bytes that came.
  const std::size_t field = std::min(fields.size() - 20, kOfferNameField);
  const auto* name = reinterpret_cast<const char*>(p + 20);
  const auto* end = static_cast<const char*>(std::memchr(name, 0, field));
  if (end == nullptr) return std::nullopt;
  auto confined = ReceivedFileName(std::string_view(name, static_cast<std::size_t>(end - name)));
  if (!confined) return std::nullopt;
  FileOfferRecord record;
  record.senderId = LoadU32BE(p);
  record.receiverId = LoadU32BE(p + 4);
  record.fileId = LoadU32BE(p + 8);
  record.size = JoinSize(LoadU32BE(p + 12), LoadU32BE(p + 16));
  record.name = std::move(*confined);
  return record;
}

std::vector<std::uint8_t> WriteFileOffer(std::uint32_t senderId, std::uint32_t receiverId,
                                         std::uint32_t id, std::uint64_t size,
                                         const std::string& utf8Name) {
  BodyBytes body;
  body.U32(senderId).U32(receiverId).U32(id);
  body.U32(static_cast<std::uint32_t>(size >> 32)).U32(static_cast<std::uint32_t>(size));
  // The name keeps at least one NUL in its field.
  body.Field(QByteArray::fromStdString(utf8Name).left(kOfferNameField - 1), kOfferNameField);
  return body.Get();
}

std::optional<OfflineFileEvent> ReadOfflineFileEvent(std::span<const std::uint8_t> body) {
  // Three u32 values stand in front of an ordinary offer, whose own length check is left to
  // ReadFileOffer.
  if (body.size() < 12) return std::nullopt;
  auto file = ReadFileOffer(body.subspan(12));
  if (!file) return std::nullopt;
  return OfflineFileEvent{LoadU32BE(body.data()), LoadU32BE(body.data() + 4),
                          LoadU32BE(body.data() + 8), std::move(*file)};
}

std::optional<FileNoticeRecord> ReadConversationNotice(std::span<const std::uint8_t> body,
                                                       std::size_t maxNameBytes) {
  const std::uint8_t* cursor = body.data();
  std::size_t remaining = body.size();
  FileNoticeRecord record;
  std::uint32_t receivers = 0;
  std::uint32_t blockLength = 0;
  if (!ReadU32(record.senderId, remaining, cursor) || !ReadU32(receivers, remaining, cursor))
    return std::nullopt;
  // Dividing what is left avoids a product that could overflow. The receiver ids are only skipped;
  // the record does not keep them.
  if (receivers > remaining / 4) return std::nullopt;
  cursor += std::size_t{receivers} * 4;
  remaining -= std::size_t{receivers} * 4;
  if (!ReadU32(blockLength, remaining, cursor)) return std::nullopt;
  if (blockLength < 4 || blockLength > remaining) return std::nullopt;
  remaining = blockLength;  // the block's fields must lie inside it

  std::uint32_t count = 0;
  if (!ReadU32(count, remaining, cursor) || count > remaining / 4) return std::nullopt;
  record.memberIds.resize(count);
  // The results can be ignored, because the check of count above guarantees four bytes for each
  // id.
  for (std::uint32_t& id : record.memberIds)
    ReadU32(id, remaining, cursor);
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  std::uint32_t nameLength = 0;
  if (!ReadU32(record.creatorId, remaining, cursor) ||
      !ReadU32(record.conversationId, remaining, cursor) ||
      !ReadU32(record.fileId, remaining, cursor) || !ReadU32(high, remaining, cursor) ||
      !ReadU32(low, remaining, cursor) || !ReadU32(nameLength, remaining, cursor) ||
      nameLength > remaining)
    return std::nullopt;
  record.size = JoinSize(high, low);
  std::string_view name(reinterpret_cast<const char*>(cursor), nameLength);
  // The name length may include a terminating NUL. Without one, find gives npos and substr keeps
  // the whole name.
  name = name.substr(0, name.find('\0'));
  auto confined = ReceivedFileName(CutUtf8(name, maxNameBytes));
  if (!confined) return std::nullopt;
  record.name = std::move(*confined);
  return record;
}

std::vector<std::uint8_t> WriteConversationNotice(std::uint32_t senderId,
                                                  const std::vector<std::uint32_t>& receivers,
                                                  const std::vector<std::uint32_t>& secondIds,
                                                  std::uint32_t creatorId,
                                                  std::uint32_t conversationId, std::uint32_t id,
                                                  std::uint64_t size, const std::string& utf8Name) {
  const std::size_t nameBytes = utf8Name.size() + 1;
  // The length counts what follows the length field itself, as ReadConversationNotice expects: the
  // id count, the ids, five u32 values, the name length and the name with its NUL. Two ids and the
  // name "a.txt" give 4 + 8 + 20 + 4 + 6 = 42.
  const std::size_t blockLength = 4 + 4 * secondIds.size() + 20 + 4 + nameBytes;
  BodyBytes body;
  body.U32(senderId).U32(static_cast<std::uint32_t>(receivers.size())).U32s(receivers);
  body.U32(static_cast<std::uint32_t>(blockLength));
  body.U32(static_cast<std::uint32_t>(secondIds.size())).U32s(secondIds);
  body.U32(creatorId).U32(conversationId).U32(id);
  body.U32(static_cast<std::uint32_t>(size >> 32)).U32(static_cast<std::uint32_t>(size));
  body.U32(static_cast<std::uint32_t>(nameBytes));
  body.Bytes(QByteArray::fromStdString(utf8Name)).Zeros(1);
  return body.Get();
}
