#pragma once
// Text and encoding helpers: conversions, digit tests, escaping for HTML, JavaScript, RTF and
// menus, percent-encoding, emoji removal, file-name cleaning and confinement, a few formatters
// and small searches. All are stateless and may be called from any thread.
//
// The "ANSI" code page of these helpers is UTF-8.

#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Conversions ------------------------------------------------------------------------------

// Copies the text's UTF-8 form, zero-terminated, into the buffer of bufferSize bytes. A text
// that does not fit is cut at a character boundary. False when it was cut or bufferSize is 0.
bool WideToAnsiBuffer(char* buffer, const QString& text, std::size_t bufferSize);
// Every digit makes value = value * 10 + digit (32-bit, wrapping); other characters are
// skipped: "12a3" gives 123, "-5" gives 5, "" gives 0.
std::uint32_t StringToUInt(QStringView text);
// Converts zero-terminated UTF-8 to the ANSI form. With a null output the result is the size
// needed including the terminator; a smaller buffer gives 0 and is not written; otherwise the
// number of bytes written including the terminator. Null input gives 0.
int Utf8ToAnsi(const char* utf8, char* output, int outputSize);
// Fills text from zero-terminated UTF-8 and returns its UTF-16 length; empty or null input
// gives 0 and leaves text unchanged.
int Utf8ToCString(const char* utf8, QString& text);
QString StdStringToCString(const std::string& text);
// The C library's decimal conversion, independent of the locale: leading blanks, an optional
// sign, the digits up to the first other character; clamped to the 32-bit range; 0 when there
// are no digits.
std::int32_t ParseDecimalPrefix(QStringView text);

// Digit tests ------------------------------------------------------------------------------

// True when every character is '0'-'9' (and '.' unless digitsOnly); an empty text is true.
bool IsDigitString(QStringView text, bool digitsOnly);
// Appends to output every character that passes the same test.
void KeepDigits(QStringView text, bool digitsOnly, QString& output);

// Escaping ---------------------------------------------------------------------------------

// Escape modes of EscapeText.
enum EscapeMode : int {
  kEscapeHtml = 0,      // text into HTML ("\r\n" and "\n" become one "<br>")
  kEscapeRichHtml = 2,  // rich-edit text into HTML ("\r" and "\n" each become "<br>")
  kEscapeJavaScript = 4,
  kUnescapeWebAddress = 5,
  kEscapeRtf = 1,  // any mode not listed above
};
// Applies the mode's replacements to text in place and returns a copy of the result.
QString EscapeText(int mode, QString& text);
// Doubles every "&" so that menus and static texts show it.
void EscapeAmpersands(QString& text);
// Replaces emoji and pictographs by blanks: a surrogate pair of U+1D000 to U+1FAFF by two
// blanks, a character followed by the keycap mark U+20E3 by two blanks, and one symbol of the
// dingbat and arrow ranges by one blank. Unpaired surrogates are copied.
QString StripEmoji(QStringView text);
// Removes line breaks, replaces \ " / : | < > * ? by '_' and tabs by blanks.
void MakeValidFileName(QString& name);
// Confines a file name that comes from outside (a peer, a server, a file) to its folder: the
// name itself when it is a plain base name, nothing when it is empty, "." or "..", or holds a
// '/', a '\' or a NUL character.
std::optional<QString> ConfineFileName(const QString& name);

// Percent-encoding -------------------------------------------------------------------------

// Letters, digits, '-', '_' and '.' stay; bytes 09-0D and 20 become "%20"; other bytes "%XX"
// (upper-case hexadecimal).
std::string UrlEncodeBytes(std::string_view bytes);
// UrlEncodeBytes of the text's UTF-8 form.
QString UrlEncodeUtf8(const QString& text);
// Letters and digits stay; every other UTF-8 byte becomes "%xx" (lower-case hexadecimal).
QString UrlEncode(const QString& text);

// Searches ---------------------------------------------------------------------------------

// The text between the first start marker and the first end marker after it; empty when
// either is missing.
QString ExtractBetween(const QString& text, const QString& start, const QString& end);
// The text before the first marker, or the whole text.
QString LeftOfMarker(const QString& text, const QString& marker);

// Formatters -------------------------------------------------------------------------------

// "r,g,b" as a 0x00BBGGRR colour value; missing numbers count as 0, filled from the end.
std::uint32_t ParseRgbText(QStringView text);
// Six upper-case hexadecimal digits in HTML order (red, green, blue).
QString FormatColorHex(std::uint32_t color);
// "a.b.c.d" of a host-order IPv4 address, highest byte first.
QString FormatIPv4(std::uint32_t address);
// The same through the socket library's conversion of the address in network order.
QString FormatHostIPv4(std::uint32_t address);
// "PC", "iPhone", "Android", "Windows Phone" or empty.
QString GetDeviceTypeName(std::uint16_t code);
// Breaks the text into lines no wider than widthLimit pixels, measuring each character alone;
// a character that does not fit starts a new line (the previous one is appended even when
// empty). A non-empty last line is appended.
void WrapTextByWidth(const QString& text, QStringList& lines, int widthLimit,
                     const QFontMetrics& metrics);
