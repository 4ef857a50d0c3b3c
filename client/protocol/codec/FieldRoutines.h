#pragma once
// Writing fields into a request body and reading them out of a received one. Every routine
// works on a cursor and the count of bytes left after it, never reads or writes beyond that
// count, and returns false (changing nothing) when the field does not fit; callers stop on
// the first false. Numbers are big-endian, texts UTF-8 with a terminating NUL.

#include <QString>

#include <cstddef>
#include <cstdint>

// Writes the text's UTF-8 form and a NUL when room holds both; advances cursor, reduces room.
// False (nothing written) when it does not fit or the text is not valid UTF-16.
bool AppendUtf8(const QString& text, std::uint8_t*& cursor, std::size_t& room);
// The length of the text's UTF-8 form plus 1 for the NUL.
std::size_t Utf8Length(const QString& text);

// Writes a big-endian number when room holds it.
bool AppendU16(std::uint16_t value, std::uint8_t*& cursor, std::size_t& room);
bool AppendU32(std::uint32_t value, std::uint8_t*& cursor, std::size_t& room);

// Sets out to 0; with fewer than 2 (4) bytes remaining returns false; otherwise reads a
// big-endian number, advances the cursor and reduces remaining.
bool ReadU16(std::uint16_t& out, std::size_t& remaining, const std::uint8_t*& cursor);
bool ReadU32(std::uint32_t& out, std::size_t& remaining, const std::uint8_t*& cursor);

// Reads a text field of length bytes: the bytes up to the first NUL (at most length) are
// converted from UTF-8; the cursor advances by the full length. A length of 0 gives an empty
// text at once. False when fewer than length bytes remain or the bytes are not valid UTF-8
// (out empty, cursor unchanged).
bool ReadUtf8Field(std::size_t length, const std::uint8_t*& cursor, std::size_t& remaining,
                   QString& out);

// Reads a decimal number written as text in a field of length bytes, the text taken as
// ReadUtf8Field takes it: out is its value with blanks around it ignored (QString::toDouble
// of the trimmed text), 0 when the text is no number. False as ReadUtf8Field (out 0).
bool ReadDecimalField(std::size_t length, const std::uint8_t*& cursor, std::size_t& remaining,
                      double& out);
