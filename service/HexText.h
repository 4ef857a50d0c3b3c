#pragma once
// Bytes written as hexadecimal text, as the test hooks take them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The bytes of two hex digits each; nothing when the text has an odd length or a non-digit.
std::optional<std::vector<std::uint8_t>> ParseHex(const std::string& text);
