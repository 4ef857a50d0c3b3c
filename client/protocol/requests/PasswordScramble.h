#pragma once
// The transport form of a new password in the password-change request (278). The new
// password's UTF-8 bytes are each raised by kPasswordShift (modulo 256), the bytes are read as
// Latin-1 text (one character per byte, so that every byte comes back), that text is
// url-encoded (its UTF-8 bytes; letters, digits, "-", "_" and "." kept, every other byte
// "%XX"), the result is Base64-encoded and url-encoded once more. The service reverses the
// steps and compares the MD5 of what it finds with the new password's digest.
//
// The shift keeps every shifted byte of a printable ASCII or multi-byte UTF-8 character away
// from the white space that the url encoding folds into "%20", so the form round-trips.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

inline constexpr std::uint8_t kPasswordShift = 13;
// The width of the request's field: a longer form is refused, never cut.
inline constexpr std::size_t kScrambledPasswordField = 256;

// The transport form (ASCII), or nothing when it would not fit the request's field.
std::optional<QByteArray> ScrambleNewPassword(const QString& password);
