#pragma once
// Texts in the bodies the service sends and the tests build: their UTF-8 bytes as they stand.

#include <cstdint>
#include <span>
#include <string_view>

#include "BodyBytes.h"

// The bytes of a text, as a body takes them.
inline std::span<const std::uint8_t> TextBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A u32 byte count, then the bytes.
inline BodyBytes& CountedText(BodyBytes& body, std::string_view text) {
  return body.U32(static_cast<std::uint32_t>(text.size())).Bytes(TextBytes(text));
}

// The bytes, then a NUL.
inline BodyBytes& ZeroEndedText(BodyBytes& body, std::string_view text) {
  return body.Bytes(TextBytes(text)).Zeros(1);
}
