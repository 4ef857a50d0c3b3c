#pragma once
// Decimal numbers written as text, as the test hooks and the avatar protocol take them.

#include <charconv>
#include <optional>
#include <string_view>

// The whole text read as a decimal number; nothing when it is empty, holds anything but
// digits, or does not fit.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
