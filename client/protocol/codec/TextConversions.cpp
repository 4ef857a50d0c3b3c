/*
 * Converts between QString and UTF-8, splits text and strips byte-order marks. Both converters are
 * stateless, so a sequence cut off at the end of the input is an error at once instead of being
 * held back for a later call.
 */
#include "TextConversions.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <cstring>

std::optional<std::string> WideToMultiByte(const QString& text, std::uint32_t /*codePage*/) {
  QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QByteArray bytes = encoder.encode(text);
  if (encoder.hasError()) return std::nullopt;
  return bytes.toStdString();
}

std::optional<QString> Utf8ToWide(std::string_view utf8) {
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QByteArrayView bytes(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // The decoder needs room for one character per byte, three times what a Chinese text takes:
  // it decodes into a scratch buffer and the text keeps only the characters it holds.
  QVarLengthArray<QChar, 256> scratch(decoder.requiredSpace(bytes.size()));
  const QChar* end = decoder.appendToBuffer(scratch.data(), bytes);
  if (decoder.hasError()) return std::nullopt;
  return QString(scratch.data(), end - scratch.data());
}

void SplitStringByText(const QString& text, QChar separator, QStringList& list) {
  qsizetype start = 0;
  for (;;) {
    const qsizetype at = text.indexOf(separator, start);
    if (at < 0) {
      // start is 0 only while no separator has been found, so an empty text still gives one empty
      // piece, while "a," gives just "a": after its comma start equals the size and nothing is
      // added.
      if (start < text.size() || start == 0) list.append(text.mid(start));
      return;
    }
    list.append(text.mid(start, at - start));
    start = at + 1;
  }
}

void StripBom(std::uint8_t* buffer, std::size_t& length, std::size_t capacity) {
  std::size_t bom = 0;
  if (length >= 3 && buffer[0] == 0xEF && buffer[1] == 0xBB && buffer[2] == 0xBF) {
    bom = 3;
  } else if (length >= 2 && ((buffer[0] == 0xFE && buffer[1] == 0xFF) ||
                             (buffer[0] == 0xFF && buffer[1] == 0xFE))) {
    bom = 2;
  }
  if (bom == 0) return;
  length -= bom;
  // Source and target overlap, hence memmove. length is already reduced here, so exactly the bytes
  // behind the mark are moved.
  std::memmove(buffer, buffer + bom, length);
  if (capacity > length) buffer[length] = 0;
}
