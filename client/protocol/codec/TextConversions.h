#pragma once
// Text conversions of the connection code: strict UTF-8 both ways (invalid input is a
// failure, never replaced), splitting at a separator and removing a byte-order mark.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The code page number of UTF-8. The "ANSI" code page is UTF-8 as well.
inline constexpr std::uint32_t kCodePageUtf8 = 65001;

// The text in the code page (UTF-8 whatever the code page); nothing when the text holds an
// unpaired surrogate.
std::optional<std::string> WideToMultiByte(const QString& text,
                                           std::uint32_t codePage = kCodePageUtf8);
// The text of UTF-8 bytes; nothing when they are not valid UTF-8.
std::optional<QString> Utf8ToWide(std::string_view utf8);

// Appends the pieces between separators, left to right: a leading separator gives an empty
// first piece, a trailing one adds no empty last piece, a text without it is added whole.
void SplitStringByText(const QString& text, QChar separator, QStringList& list);

// Removes a byte-order mark (FE FF, FF FE, or EF BB BF) from the front of the buffer in place,
// writes a NUL at the new end when the buffer has room for it (capacity > new length), and
// reduces length.
void StripBom(std::uint8_t* buffer, std::size_t& length, std::size_t capacity);
