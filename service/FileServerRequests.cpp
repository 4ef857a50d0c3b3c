/*
 * Turns the bytes of file-server requests into structs, reading numbers at fixed offsets. The
 * command and length readers need only the header, so a caller can learn what is arriving before
 * it has the whole request. The other readers check size, and where present the length and command
 * fields, before touching the contents, and give nullopt on a mismatch.
 */
#include "FileServerRequests.h"

#include <cstring>
#include <vector>

#include "ByteOrder.h"

namespace {

// The text of a field: up to its zero byte, and never into the field's last byte, which the
// zero byte takes.
std::string FieldText(const std::uint8_t* field, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(field);
  // A field of 36 bytes gives at most 35 characters, even when it holds no zero byte.
  return std::string(text, strnlen(text, size - 1));
}

bool IsRequest(std::span<const std::uint8_t> bytes, std::size_t size, std::uint16_t command) {
  // The size is compared first, so the two loads run only on bytes that are there.
  return bytes.size() == size && LoadU16BE(bytes.data()) == size &&
         LoadU16BE(bytes.data() + 2) == command;
}

std::uint64_t U64(const std::uint8_t* p) {
  // The high word comes first; it is widened before the shift, which would otherwise lose it.
  return (std::uint64_t{LoadU32BE(p)} << 32) | LoadU32BE(p + 4);
}

}  // namespace

std::optional<std::uint16_t> ReadFileServerCommand(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFileServerHeader) return std::nullopt;
  return LoadU16BE(bytes.data() + 2);
}

std::optional<std::uint16_t> ReadFileServerLength(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFileServerHeader) return std::nullopt;
  return LoadU16BE(bytes.data());
}

std::optional<AttachmentLoginRequest> ReadAttachmentLogin(std::span<const std::uint8_t> bytes) {
  if (!IsRequest(bytes, 320, kAttachmentLogin)) return std::nullopt;
  AttachmentLoginRequest request;
  request.clientCode = LoadU32BE(bytes.data() + 12);
  request.account = FieldText(bytes.data() + 16, 260);
  request.digest = FieldText(bytes.data() + 276, 36);
  return request;
}

std::optional<AttachmentUploadHead> ReadAttachmentUploadHead(std::span<const std::uint8_t> bytes) {
  if (!IsRequest(bytes, 68, kAttachmentUpload)) return std::nullopt;
  AttachmentUploadHead head;
  head.owner = LoadU32BE(bytes.data() + 12);
  head.receiverCount = LoadU32BE(bytes.data() + 16);
  head.pictureId = LoadU32BE(bytes.data() + 20);
  head.size = LoadU32BE(bytes.data() + 24);
  // 33 bytes hold the 32 hex digits of an MD5 and the closing zero.
  head.md5 = FieldText(bytes.data() + 32, 33);
  head.kind = LoadU16BE(bytes.data() + 66);
  if (head.receiverCount > kMaxReceivers) return std::nullopt;
  return head;
}

std::optional<AttachmentDownloadRequest> ReadAttachmentDownload(
    std::span<const std::uint8_t> bytes) {
  if (!IsRequest(bytes, 60, kAttachmentDownload)) return std::nullopt;
  return AttachmentDownloadRequest{LoadU32BE(bytes.data() + 12), LoadU32BE(bytes.data() + 16),
                                   LoadU32BE(bytes.data() + 20)};
}

std::optional<OfflineFileRecord> ReadOfflineFileRecord(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kOfflineRecordSize || LoadU16BE(bytes.data()) != kOfflineRecordSize)
    return std::nullopt;
  OfflineFileRecord record;
  record.command = LoadU16BE(bytes.data() + 2);
  // The record size is shared by three commands, so the command is checked separately here.
  if (record.command != kOfflineUpload && record.command != kOfflineDownload &&
      record.command != kOfflineAddReceivers)
    return std::nullopt;
  record.senderId = LoadU32BE(bytes.data() + 16);
  record.countOrOwnId = LoadU32BE(bytes.data() + 20);
  record.fileId = LoadU32BE(bytes.data() + 24);
  record.size = U64(bytes.data() + 28);
  record.offset = U64(bytes.data() + 36);
  record.account = FieldText(bytes.data() + 44, 260);
  record.digest = FieldText(bytes.data() + 304, 36);
  record.md5 = FieldText(bytes.data() + 340, 33);
  // Low byte first, unlike the other numbers: bytes 02 01 give 0x0102.
  record.kind = static_cast<std::uint16_t>(bytes[374] | (bytes[375] << 8));
  // In a download this number is not a receiver count, so the limit does not apply.
  if (record.command != kOfflineDownload && record.countOrOwnId > kMaxReceivers)
    return std::nullopt;
  return record;
}

std::optional<std::vector<std::uint32_t>> ReadReceiverIds(std::span<const std::uint8_t> bytes) {
  // Empty input passes and gives an empty list; 6 bytes are refused as no whole number of ids.
  if (bytes.size() % 4 != 0 || bytes.size() / 4 > kMaxReceivers) return std::nullopt;
  std::vector<std::uint32_t> ids;
  for (std::size_t i = 0; i < bytes.size(); i += 4)
    ids.push_back(LoadU32BE(bytes.data() + i));
  return ids;
}
