#pragma once
// printf-style formatting that prints what the same format printed on 32-bit Windows.
//
// Integer conversions take their width from the format, not from the argument: %d and %i
// print the low 32 bits as signed (an id above 2^31 prints negative), %u, %x and %X the low
// 32 bits as unsigned; the l modifier is also 32-bit (%ld, %lu); ll and I64 are 64-bit
// (%lld, %llu, %I64d, %I64u). %s and %S take QString, QStringView, const char16_t* or UTF-8
// const char*; %c a character code; %f, %g and %e a double, always with '.' whatever the
// locale; %% a percent sign. Flags -, 0, +, space, width and precision as in printf (* is not
// supported). A conversion without a matching argument prints nothing, and so does one given an
// argument of another kind (text for %d, say), except an integer for %f, %g and %e.
//
//   WinFormat("%d_%d_%d", id, tick, rnd)      WinFormat("%04d-%02d-%02d", y, m, d)

#include <QString>
#include <QStringView>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>

class FormatArg {
 public:
  enum class Kind { Integer, Text, Real };

  template <std::integral T>
  FormatArg(T value)  // NOLINT(google-explicit-constructor)
      : m_kind(Kind::Integer), m_integer(static_cast<std::int64_t>(value)) {}
  template <typename E>
  requires std::is_enum_v<E> FormatArg(E value)  // NOLINT(google-explicit-constructor)
      : FormatArg(static_cast<std::underlying_type_t<E>>(value)) {}
  FormatArg(double value) : m_kind(Kind::Real), m_real(value) {}         // NOLINT
  FormatArg(const QString& text) : m_kind(Kind::Text), m_text(text) {}   // NOLINT
  FormatArg(QStringView text) : m_kind(Kind::Text), m_text(text) {}      // NOLINT
  FormatArg(const char16_t* text) : m_kind(Kind::Text), m_text(text) {}  // NOLINT
  FormatArg(const char* text) : m_kind(Kind::Text), m_utf8(text) {}      // NOLINT

  Kind kind() const { return m_kind; }
  std::int64_t integer() const { return m_integer; }
  double real() const { return m_real; }
  QString text() const;

 private:
  Kind m_kind;
  std::int64_t m_integer = 0;
  double m_real = 0;
  QStringView m_text;
  const char* m_utf8 = nullptr;
};

QString WinFormatArgs(QStringView format, std::initializer_list<FormatArg> args);

template <typename... Args>
QString WinFormat(QStringView format, const Args&... args) {
  return WinFormatArgs(format, {FormatArg(args)...});
}
