/*
 * Converts, tests, escapes, percent-encodes and formats text through free functions that keep no
 * changing state between calls. Text goes from QString's UTF-16 to UTF-8 where bytes matter, as in
 * buffer copies and percent-encoding. The digit tests share one character rule, and the colour
 * parser takes its numbers from the C-style decimal parser. Some functions edit or extend the
 * caller's string instead of returning a new one, so its earlier content matters.
 */
#include "TextHelpers.h"

#include <arpa/inet.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Compares with the ASCII digits, so digits of other scripts fail. With digitsOnly false a dot
// passes wherever it stands: "1.2.3" and "..." both satisfy IsDigitString.
bool PassesDigitTest(QChar c, bool digitsOnly) {
  return (c >= u'0' && c <= u'9') || (!digitsOnly && c == u'.');
}

// Length of the longest prefix of utf8 no longer than limit that ends on a character boundary.
std::size_t Utf8PrefixLength(const QByteArray& utf8, std::size_t limit) {
  // The loop below tests the first byte left out. For the bytes 61 C3 A9 and limit 2, byte 2 is
  // the continuation byte A9, so the length drops to 1; byte 1 is the lead byte C3, which ends the
  // loop and leaves just the "a".
  std::size_t length = std::min<std::size_t>(limit, static_cast<std::size_t>(utf8.size()));
  if (length == static_cast<std::size_t>(utf8.size())) return length;
  // Step back over continuation bytes of the character that was cut.
  while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
    --length;
  return length;
}

bool IsEmojiSymbol(char16_t c) {
  return (c >= 0x2100 && c <= 0x27FF) || (c >= 0x2B05 && c <= 0x2B07) ||
         (c >= 0x2934 && c <= 0x2935) || (c >= 0x3297 && c <= 0x3299) || c == 0x00A9 ||
         c == 0x00AE || c == 0x303D || c == 0x3030 || c == 0x2B55 || c == 0x2B1C || c == 0x2B1B ||
         c == 0x2B50;
}

}  // namespace

bool WideToAnsiBuffer(char* buffer, const QString& text, std::size_t bufferSize) {
  if (buffer == nullptr || bufferSize == 0) return false;
  const QByteArray utf8 = text.toUtf8();
  const std::size_t length = Utf8PrefixLength(utf8, bufferSize - 1);
  std::memcpy(buffer, utf8.constData(), length);
  buffer[length] = '\0';
  return length == static_cast<std::size_t>(utf8.size());
}

std::uint32_t StringToUInt(QStringView text) {
  std::uint32_t value = 0;
  for (QChar c : text) {
    if (c >= u'0' && c <= u'9')
      value = value * 10u + static_cast<std::uint32_t>(c.unicode() - u'0');
  }
  return value;
}

int Utf8ToAnsi(const char* utf8, char* output, int outputSize) {
  if (utf8 == nullptr) return 0;
  // UTF-8 to UTF-16 and back: invalid sequences become U+FFFD as with the system conversion.
  const QByteArray ansi = QString::fromUtf8(utf8).toUtf8();
  const int needed = static_cast<int>(ansi.size()) + 1;
  // Tested before outputSize, so a caller can ask for the size first, allocate and call again. The
  // input's length is no substitute: one invalid byte grows to the three bytes of U+FFFD.
  if (output == nullptr) return needed;
  if (outputSize < needed) return 0;
  // needed counts the zero that QByteArray keeps after its data, so this copy writes the
  // terminator too.
  std::memcpy(output, ansi.constData(), static_cast<std::size_t>(needed));
  return needed;
}

int Utf8ToCString(const char* utf8, QString& text) {
  if (utf8 == nullptr || *utf8 == '\0') return 0;
  text = QString::fromUtf8(utf8);
  return static_cast<int>(text.size());
}

QString StdStringToCString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::int32_t ParseDecimalPrefix(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Clamping at each digit keeps the 64-bit product from overflowing however many digits follow.
    // The cap is one above the 32-bit maximum so that "-2147483648" keeps its exact value; the
    // positive return lowers it to 2147483647.
    value = std::min<std::int64_t>(value * 10 + (text[i].unicode() - u'0'), kLimit + 1);
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min(value, kLimit));
}

bool IsDigitString(QStringView text, bool digitsOnly) {
  return std::all_of(text.begin(), text.end(),
                     [digitsOnly](QChar c) { return PassesDigitTest(c, digitsOnly); });
}

void KeepDigits(QStringView text, bool digitsOnly, QString& output) {
  for (QChar c : text) {
    if (PassesDigitTest(c, digitsOnly)) output += c;
  }
}

QString EscapeText(int mode, QString& text) {
  struct Replacement {
    const char16_t* from;
    const char16_t* to;
  };
  // Order matters, because each row also sees what earlier rows inserted. "&" goes first, or the
  // "&" of "&lt;" would be escaped again. The line-break rows follow "<" and ">", or their "<br>"
  // would be escaped into visible text. "\r\n" precedes "\n" so that the pair gives one break.
  static const Replacement kHtml[] = {{u"&", u"&amp;"}, {u"\"", u"&quot;"}, {u" ", u"&nbsp;"},
                                      {u"<", u"&lt;"},  {u">", u"&gt;"},    {u"\r\n", u"<br>"},
                                      {u"\n", u"<br>"}};
  static const Replacement kRichHtml[] = {{u"&", u"&amp;"}, {u"\"", u"&quot;"}, {u" ", u"&nbsp;"},
                                          {u"<", u"&lt;"},  {u">", u"&gt;"},    {u"\r", u"<br>"},
                                          {u"\n", u"<br>"}};
  // The backslash row comes first; otherwise the backslash put before a quote would itself be
  // doubled and the quote would end the string.
  static const Replacement kJavaScript[] = {{u"\\", u"\\\\"}, {u"'", u"\\'"}};
  static const Replacement kWebAddress[] = {{u"%25", u"%"},   {u"%20", u" "}, {u"%2F", u"/"},
                                            {u"%23", u"#"},   {u"%26", u"&"}, {u"%3D", u"="},
                                            {u"%0D", u"\r\n"}};
  // Backslashes are doubled before later rows add their own. "{br}" must be replaced before the
  // brace rows, which would escape its braces and lose the paragraph mark.
  static const Replacement kRtf[] = {
      {u"\\", u"\\\\"}, {u"{br}", u"\r\n\\par "}, {u"}", u"\\}"}, {u"{", u"\\{"}};

  auto apply = [&text](const auto& table) {
    for (const Replacement& r : table)
      text.replace(QString::fromUtf16(r.from), QString::fromUtf16(r.to));
  };
  switch (mode) {
    case kEscapeHtml:
      apply(kHtml);
      break;
    case kEscapeRichHtml:
      apply(kRichHtml);
      break;
    case kEscapeJavaScript:
      apply(kJavaScript);
      break;
    case kUnescapeWebAddress:
      apply(kWebAddress);
      break;
    default:
      apply(kRtf);
      break;
  }
  return text;
}

// Existing pairs are doubled as well, so "a&&b" becomes "a&&&&b", and calling this twice on one
// text escapes it twice.
void EscapeAmpersands(QString& text) {
  if (text.contains(u'&')) text.replace(QStringLiteral("&"), QStringLiteral("&&"));
}

QString StripEmoji(QStringView text) {
  QString result;
  // Each replacement is as long in UTF-16 units as what it replaces, so the result has exactly the
  // input's length and positions in one fit the other.
  result.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
      const char32_t value = QChar::surrogateToUcs4(c, text[i + 1]);
      if (value >= 0x1D000 && value <= 0x1FAFF) {
        result += u"  ";
      } else {
        result += c;
        result += text[i + 1];
      }
      ++i;
    } else if (i + 1 < n && text[i + 1].unicode() == 0x20E3) {
      result += u"  ";
      ++i;
    } else if (IsEmojiSymbol(c.unicode())) {
      result += u' ';
    } else {
      result += c;
    }
  }
  return result;
}

void MakeValidFileName(QString& name) {
  if (name.isEmpty()) return;
  name.remove(u'\r');
  name.remove(u'\n');
  for (QChar& c : name) {
    switch (c.unicode()) {
      case u'\\':
      case u'"':
      case u'/':
      case u':':
      case u'|':
      case u'<':
      case u'>':
      case u'*':
      case u'?':
        c = u'_';
        break;
      case u'\t':
        c = u' ';
        break;
      default:
        break;
    }
  }
}

std::optional<QString> ConfineFileName(const QString& name) {
  // Only the whole names "." and ".." are refused; dots inside a longer name, as in "a..b", are
  // kept. An accepted name is returned unchanged.
  if (name.isEmpty() || name == u"." || name == u"..") return std::nullopt;
  for (QChar c : name) {
    if (c == u'/' || c == u'\\' || c.unicode() == 0) return std::nullopt;
  }
  return name;
}

std::string UrlEncodeBytes(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(bytes.size() * 3);
  for (char ch : bytes) {
    // char may be signed; without the cast a byte such as 0xE4 would be negative and c >> 4 would
    // index before kHex. As unsigned it gives 14 and 4, so "%E4".
    const auto c = static_cast<unsigned char>(ch);
    if (IsAsciiAlnum(c) || c == '-' || c == '_' || c == '.') {
      result += static_cast<char>(c);
    } else if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
      result += "%20";
    } else {
      result += '%';
      result += kHex[c >> 4];
      result += kHex[c & 0x0F];
    }
  }
  return result;
}

QString UrlEncodeUtf8(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return QString::fromLatin1(UrlEncodeBytes(std::string_view(utf8.constData(), utf8.size())));
}

QString UrlEncode(const QString& text) {
  static const char kHex[] = "0123456789abcdef";
  QString result;
  // Works on bytes, so one character can give several groups: U+00E9 becomes "%c3%a9". Unlike in
  // UrlEncodeBytes, '-' is encoded too ("%2d") and a line feed keeps its value as "%0a".
  for (char ch : text.toUtf8()) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsAsciiAlnum(c)) {
      result += QChar(c);
    } else {
      result += u'%';
      result += QChar(kHex[c >> 4]);
      result += QChar(kHex[c & 0x0F]);
    }
  }
  return result;
}

QString ExtractBetween(const QString& text, const QString& start, const QString& end) {
  const qsizetype startPos = text.indexOf(start);
  if (startPos < 0) return {};
  const qsizetype from = startPos + start.size();
  // Searching from behind the start marker lets both markers be the same: "a|b|c" with "|" twice
  // gives "b".
  const qsizetype endPos = text.indexOf(end, from);
  if (endPos < 0) return {};
  return text.mid(from, endPos - from);
}

QString LeftOfMarker(const QString& text, const QString& marker) {
  const qsizetype pos = text.indexOf(marker);
  return pos < 0 ? text : text.left(pos);
}

std::uint32_t ParseRgbText(QStringView text) {
  const QList<QStringView> parts = text.split(u',');
  auto part = [&parts](qsizetype i) {
    // The mask keeps the low byte instead of clamping: "256" counts as 0, "300" as 44 and "-1" as
    // 255.
    return static_cast<std::uint32_t>(ParseDecimalPrefix(parts[i])) & 0xFFu;
  };
  std::uint32_t red = 0, green = 0, blue = 0;
  switch (parts.size()) {
    case 1:
      blue = part(0);
      break;
    case 2:
      red = part(0);
      blue = part(1);
      break;
    case 3:
      red = part(0);
      green = part(1);
      blue = part(2);
      break;
    default:  // more than two commas: blue stays 0
      red = part(0);
      green = part(1);
      break;
  }
  return red | (green << 8) | (blue << 16);
}

QString FormatColorHex(std::uint32_t color) {
  // 0x000080FF splits into red FF, green 80 and blue 00, which the sum puts in the opposite order:
  // "FF8000". Bits above the lower 24 are dropped.
  const std::uint32_t red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
  return QStringLiteral("%1")
      .arg(red * 65536 + green * 256 + blue, 6, 16, QLatin1Char('0'))
      .toUpper();
}

QString FormatIPv4(std::uint32_t address) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(address >> 24)
      .arg((address >> 16) & 0xFF)
      .arg((address >> 8) & 0xFF)
      .arg(address & 0xFF);
}

QString FormatHostIPv4(std::uint32_t address) {
  in_addr networkOrder{};
  // inet_ntop reads the address bytes as they lie in memory, highest first, so a little-endian
  // machine must swap the host-order value.
  networkOrder.s_addr = htonl(address);
  char text[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &networkOrder, text, sizeof(text)) == nullptr) return {};
  return QString::fromLatin1(text);
}

QString GetDeviceTypeName(std::uint16_t code) {
  switch (code) {
    case 0:
    case 1:
      return QStringLiteral("PC");
    case 2:
    case 3:
      return QStringLiteral("iPhone");
    case 4:
    case 5:
      return QStringLiteral("Android");
    case 6:
    case 7:
      return QStringLiteral("Windows Phone");
    default:
      return {};
  }
}

void WrapTextByWidth(const QString& text, QStringList& lines, int widthLimit,
                     const QFontMetrics& metrics) {
  QString line;
  int sum = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A surrogate pair is one character.
    const qsizetype units =
        (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    const QString character = text.mid(i, units);
    i += units - 1;
    const int width = metrics.horizontalAdvance(character);
    // A sum equal to the limit still fits. With characters 10 pixels wide and a limit of 25,
    // "abcde" gives "ab", "cd" and "e".
    if (sum + width > widthLimit) {
      lines.append(line);
      line = character;
      sum = width;
    } else {
      line += character;
      sum += width;
    }
  }
  if (!line.isEmpty()) lines.append(line);
}
