#pragma once
// The byte layouts the attachment and offline-file servers share: the 12-byte header (u16
// length, u16 command, u32 sequence 0, u32 user id 0), big-endian numbers and UTF-8 texts
// zero-terminated inside fixed fields.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ByteOrder.h"

inline constexpr std::size_t kFileServerHeaderSize = 12;

inline void PutFileServerHeader(std::uint8_t* p, std::uint16_t length, std::uint16_t command) {
  std::memset(p, 0, kFileServerHeaderSize);
  StoreU16BE(p, length);
  StoreU16BE(p + 2, command);
}

// The text's UTF-8 form, cut so that its zero byte still fits the field.
inline void PutFieldText(std::uint8_t* field, std::size_t size, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(utf8.size()), size - 1);
  std::memset(field, 0, size);
  std::memcpy(field, utf8.constData(), length);
}

inline void StoreU64BE(std::uint8_t* p, std::uint64_t value) {
  StoreU32BE(p, static_cast<std::uint32_t>(value >> 32));
  StoreU32BE(p + 4, static_cast<std::uint32_t>(value));
}

inline std::uint64_t LoadU64BE(const std::uint8_t* p) {
  return (std::uint64_t{LoadU32BE(p)} << 32) | LoadU32BE(p + 4);
}
