/*
 * Walks the format once, copying literal runs and turning each conversion into a padded field.
 * WinFormatArgs finds the next '%', ParseConversion fills a Conversion from what follows, and
 * FormatOne picks the integer, real or text formatter by the conversion letter and the argument's
 * kind. The formatters build a body, with a sign or radix prefix for numbers, and Pad lays it out
 * in the width. Arguments are taken in order, one per parsed conversion, even when the kind does
 * not fit and nothing is printed.
 */
#include "WinFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Widths and precisions come from the program's own formats; the cap only keeps a typing
// error from asking for gigabytes.
constexpr int kMaxWidth = 4096;

struct Conversion {
  bool left = false;       // '-'
  bool zero = false;       // '0'
  bool plus = false;       // '+'
  bool space = false;      // ' '
  bool alternate = false;  // '#'
  int width = 0;
  int precision = -1;  // none
  // Width the integer is cut to before printing: 8, 16, 32 or 64.
  int bits = 32;
  char16_t type = 0;
};

// Parses the conversion that starts after a '%' at format[pos]; on success pos is past it.
bool ParseConversion(QStringView format, qsizetype& pos, Conversion& c) {
  qsizetype i = pos;
  // Reading past the end yields a zero character, so the parser needs no other bounds checks, and
  // a format that stops after '%' fails at the type check.
  const auto at = [&](qsizetype k) { return k < format.size() ? format[k].unicode() : u'\0'; };
  // Flags may come in any order and repeat; the first other character ends the loop with i still
  // on it.
  for (;; ++i) {
    switch (at(i)) {
      case u'-':
        c.left = true;
        continue;
      case u'0':
        c.zero = true;
        continue;
      case u'+':
        c.plus = true;
        continue;
      case u' ':
        c.space = true;
        continue;
      case u'#':
        c.alternate = true;
        continue;
    }
    break;
  }
  const auto readNumber = [&] {
    int value = 0;
    while (at(i) >= u'0' && at(i) <= u'9') {
      // Capping at each digit keeps the multiplication from overflowing: 99999 ends as 4096.
      value = std::min(kMaxWidth, value * 10 + (at(i) - u'0'));
      ++i;
    }
    return value;
  };
  // Leading zeros were already taken as flags, so "05" means zero padding and width 5.
  c.width = readNumber();
  if (at(i) == u'.') {
    ++i;
    // A point without digits gives precision 0, which differs from the -1 of no point at all.
    c.precision = readNumber();
  }
  if (at(i) == u'h') {
    ++i;
    c.bits = 16;
    if (at(i) == u'h') {
      ++i;
      c.bits = 8;
    }
  } else if (at(i) == u'l') {
    ++i;
    if (at(i) == u'l') {
      ++i;
      c.bits = 64;
    }
  } else if (at(i) == u'I') {
    ++i;
    if (at(i) == u'6' && at(i + 1) == u'4') {
      i += 2;
      c.bits = 64;
    } else if (at(i) == u'3' && at(i + 1) == u'2') {
      i += 2;
    }
  } else if (at(i) == u'L' || at(i) == u'w') {
    // These modifiers are accepted and change nothing.
    ++i;
  }
  c.type = at(i);
  // On failure pos stays where it was, so the caller prints the '%' and goes on with the text
  // right after it.
  if (!QStringView(u"diuxXocsSfFeEgG").contains(QChar(c.type)) || c.type == 0) return false;
  pos = i + 1;
  return true;
}

// Lays prefix (sign, 0x) and body out in the field width.
QString Pad(const QString& prefix, const QString& body, const Conversion& c, bool zeroPadding) {
  const qsizetype fill = c.width - prefix.size() - body.size();
  if (fill <= 0) return prefix + body;
  // Left alignment wins over zero padding.
  if (c.left) return prefix + body + QString(fill, u' ');
  // Zeros go between prefix and body, so -42 under %06d gives "-00042", while spaces go before the
  // sign.
  if (c.zero && zeroPadding) return prefix + QString(fill, u'0') + body;
  return QString(fill, u' ') + prefix + body;
}

QString SignPrefix(bool negative, const Conversion& c) {
  if (negative) return QStringLiteral("-");
  if (c.plus) return QStringLiteral("+");
  if (c.space) return QStringLiteral(" ");
  return {};
}

QString FormatInteger(std::int64_t value, const Conversion& c) {
  // Shifting a 64-bit value by 64 is undefined, so the full mask is built separately.
  const std::uint64_t mask = c.bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << c.bits) - 1;
  std::uint64_t magnitude = static_cast<std::uint64_t>(value) & mask;
  const bool isSigned = c.type == u'd' || c.type == u'i';
  bool negative = false;
  // The top bit of the chosen width is the sign. 3000000000 under %d has bit 31 set, so the
  // magnitude becomes 4294967296 - 3000000000 = 1294967296 and prints with a minus. Working
  // unsigned also lets the lowest value be negated without overflow.
  if (isSigned && (magnitude >> (c.bits - 1)) != 0) {
    negative = true;
    magnitude = (~magnitude + 1) & mask;
  }
  const int base = c.type == u'x' || c.type == u'X' ? 16 : c.type == u'o' ? 8 : 10;
  // A 64-bit value needs at most 22 digits, in octal, so the conversion always fits.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
  QString digits = QString::fromLatin1(buffer, result.ptr - buffer);
  if (c.type == u'X') digits = digits.toUpper();
  // As in printf, zero with an explicit precision of 0 has no digits; the width is still filled.
  if (c.precision == 0 && magnitude == 0) digits.clear();
  if (digits.size() < c.precision) digits.prepend(QString(c.precision - digits.size(), u'0'));

  QString prefix;
  if (isSigned) {
    prefix = SignPrefix(negative, c);
  } else if (c.alternate && magnitude != 0 && base == 16) {
    prefix = c.type == u'X' ? QStringLiteral("0X") : QStringLiteral("0x");
  } else if (c.alternate && base == 8 && !digits.startsWith(u'0')) {
    // Added only when no zero leads already: 8 under %#o gives "010", and 0 stays "0".
    digits.prepend(u'0');
  }
  // A given precision turns the '0' flag off for integers, so %06.3d of 42 is padded with spaces
  // to "   042".
  return Pad(prefix, digits, c, c.precision < 0);
}

QString FormatReal(double value, const Conversion& c) {
  const bool upper = c.type == u'F' || c.type == u'E' || c.type == u'G';
  // signbit also catches negative zero, which keeps its minus; a NaN never gets one.
  const bool negative = std::signbit(value) && !std::isnan(value);
  const double magnitude = std::fabs(value);
  QString body;
  if (!std::isfinite(magnitude)) {
    body = std::isnan(magnitude) ? QStringLiteral("nan") : QStringLiteral("inf");
  } else {
    int precision = c.precision < 0 ? 6 : c.precision;
    std::chars_format style = std::chars_format::fixed;
    if (c.type == u'e' || c.type == u'E') {
      style = std::chars_format::scientific;
    } else if (c.type == u'g' || c.type == u'G') {
      style = std::chars_format::general;
      // The general style counts significant digits, so 0 is treated as 1.
      precision = std::max(precision, 1);
    }
    // to_chars never looks at the locale: the decimal point is always '.'.
    std::string buffer(static_cast<std::size_t>(330 + precision), '\0');
    // The largest double has 309 digits before the point; 330 covers them with the point or an
    // exponent, and the precision adds room for the decimals.
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, style, precision);
    body = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
  }
  if (upper) body = body.toUpper();
  // Infinity and NaN are padded with spaces even under the '0' flag.
  return Pad(SignPrefix(negative, c), body, c, std::isfinite(magnitude));
}

QString FormatText(QString text, const Conversion& c) {
  // For text the precision is a maximum length in UTF-16 code units: "abcdef" under %.3s gives
  // "abc".
  if (c.precision >= 0 && text.size() > c.precision) text.truncate(c.precision);
  return Pad({}, text, c, true);
}

QString FormatOne(const FormatArg& arg, const Conversion& c) {
  switch (c.type) {
    case u's':
    case u'S':
      return arg.kind() == FormatArg::Kind::Text ? FormatText(arg.text(), c) : QString();
    case u'c': {
      if (arg.kind() != FormatArg::Kind::Integer) return {};
      const auto code = static_cast<char16_t>(arg.integer() & 0xFFFF);
      // A zero code prints no character, but the field width is still filled.
      return FormatText(code == 0 ? QString() : QString(QChar(code)), c);
    }
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
      if (arg.kind() == FormatArg::Kind::Integer) {
        return FormatReal(static_cast<double>(arg.integer()), c);
      }
      return arg.kind() == FormatArg::Kind::Real ? FormatReal(arg.real(), c) : QString();
    default:
      // Only the integer letters get here, since ParseConversion lets no unknown letter through.
      return arg.kind() == FormatArg::Kind::Integer ? FormatInteger(arg.integer(), c) : QString();
  }
}

}  // namespace

// The argument holds a view or a pointer, not a copy, so the caller's text must live until
// formatting ends; UTF-8 is decoded only here.
QString FormatArg::text() const {
  return m_utf8 != nullptr ? QString::fromUtf8(m_utf8) : m_text.toString();
}

QString WinFormatArgs(QStringView format, std::initializer_list<FormatArg> args) {
  QString out;
  out.reserve(format.size() + 16 * static_cast<qsizetype>(args.size()));
  auto next = args.begin();
  qsizetype pos = 0;
  while (pos < format.size()) {
    const qsizetype percent = format.indexOf(u'%', pos);
    if (percent < 0) {
      out += format.mid(pos);
      break;
    }
    out += format.mid(pos, percent - pos);
    pos = percent + 1;
    if (pos < format.size() && format[pos] == u'%') {
      // A doubled percent sign takes no argument.
      out += u'%';
      ++pos;
      continue;
    }
    Conversion c;
    if (!ParseConversion(format, pos, c)) {
      out += u'%';  // not a conversion: the text stays as written
      continue;
    }
    if (next != args.end()) out += FormatOne(*next++, c);
  }
  return out;
}
