#pragma once
// The transport form of a new password in the password-change request (278): the client
// raises every UTF-8 byte of the password by kPasswordShift, url-encodes the bytes read as
// Latin-1 text, Base64-encodes that and url-encodes the result. The service undoes the steps.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::uint8_t kPasswordShift = 13;

// The password's UTF-8 bytes, or nothing for a text that is not of this form (bad Base64, a
// character above U+00FF in the Latin-1 step, malformed UTF-8 there).
std::optional<std::string> UnscramblePassword(std::string_view scrambled);
