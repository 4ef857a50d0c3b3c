#include "Utf8Fields.h"

QByteArray Utf8Within(const QString& text, std::size_t maxBytes) {
  QByteArray bytes = text.toUtf8();
  if (static_cast<std::size_t>(bytes.size()) <= maxBytes) return bytes;
  auto end = static_cast<qsizetype>(maxBytes);
  // Step back over continuation bytes to the start of the character that does not fit.
  while (end > 0 && (static_cast<std::uint8_t>(bytes[end]) & 0xC0) == 0x80)
    --end;
  bytes.truncate(end);
  return bytes;
}

QByteArray Fitted(QByteArray bytes, std::size_t width) {
  bytes.resize(static_cast<qsizetype>(width), '\0');
  return bytes;
}

std::span<const std::uint8_t> AsBytes(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
          static_cast<std::size_t>(bytes.size())};
}
