#pragma once
// The readers of what clients send to the attachment and offline-file servers. Each takes the
// bytes of one request as they arrived and gives its fields, or nothing when the bytes are not
// such a request (wrong length or command, a count beyond the limit). Texts are read up to
// their zero byte inside their field.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr std::size_t kFileServerHeader = 12;
inline constexpr std::uint16_t kAttachmentLogin = 20000;
inline constexpr std::uint16_t kAttachmentDownload = 20002;
inline constexpr std::uint16_t kAttachmentUpload = 20004;
inline constexpr std::uint16_t kOfflineUpload = 25;
inline constexpr std::uint16_t kOfflineDownload = 29;
inline constexpr std::uint16_t kOfflineAddReceivers = 111;
inline constexpr std::size_t kOfflineRecordSize = 380;
// The most receivers a request may list.
inline constexpr std::uint32_t kMaxReceivers = 10000;

// The command of a header, or nothing when fewer than 12 bytes arrived.
std::optional<std::uint16_t> ReadFileServerCommand(std::span<const std::uint8_t> bytes);
// The length a header announces.
std::optional<std::uint16_t> ReadFileServerLength(std::span<const std::uint8_t> bytes);

struct AttachmentLoginRequest {
  std::uint32_t clientCode = 0;
  std::string account;
  std::string digest;
};
std::optional<AttachmentLoginRequest> ReadAttachmentLogin(std::span<const std::uint8_t> bytes);

struct AttachmentUploadHead {
  std::uint32_t owner = 0;
  std::uint32_t receiverCount = 0;
  std::uint32_t pictureId = 0;
  std::uint32_t size = 0;
  std::string md5;  // empty when the client could not compute it
  std::uint16_t kind = 0;
};
std::optional<AttachmentUploadHead> ReadAttachmentUploadHead(std::span<const std::uint8_t> bytes);

struct AttachmentDownloadRequest {
  std::uint32_t owner = 0;
  std::uint32_t pictureId = 0;
  std::uint32_t offset = 0;
};
std::optional<AttachmentDownloadRequest> ReadAttachmentDownload(
    std::span<const std::uint8_t> bytes);

// The 380-byte record that opens every offline-file connection.
struct OfflineFileRecord {
  std::uint16_t command = 0;
  std::uint32_t senderId = 0;
  std::uint32_t countOrOwnId = 0;  // upload and add receivers: n; download: the own id
  std::uint32_t fileId = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
  std::string account;
  std::string digest;
  std::string md5;
  std::uint16_t kind = 0;  // little-endian on the wire
};
std::optional<OfflineFileRecord> ReadOfflineFileRecord(std::span<const std::uint8_t> bytes);

// n big-endian user ids (bytes must hold exactly 4 n).
std::optional<std::vector<std::uint32_t>> ReadReceiverIds(std::span<const std::uint8_t> bytes);
