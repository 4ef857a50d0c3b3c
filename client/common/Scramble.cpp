/*
 * Masks the leading UTF-8 bytes of a text by XOR and writes all of them as hexadecimal, and reads
 * them back. Both ways build the mask with KeyMask, and a second XOR with it restores the bytes,
 * so the same key is needed.
 */
#include "Scramble.h"

#include <QByteArray>

#include <algorithm>

#include "Md5.h"

namespace {

Md5Digest KeyMask(const QString& key) {
  QByteArray reversed = key.toUtf8();
  std::reverse(reversed.begin(), reversed.end());
  return Md5Of(reversed);
}

// The value of one hexadecimal digit as the scramble reads it: letters go on past 'f'
// ('g' is 16); -1 for any other character.
int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  // 'a' is 97 and 'A' is 65, so both give 10.
  if (c >= u'a' && c <= u'z') return c - 87;
  if (c >= u'A' && c <= u'Z') return c - 55;
  return -1;
}

}  // namespace

QString ScrambleString(const QString& key, const QString& text) {
  const Md5Digest mask = KeyMask(key);
  const QByteArray plain = text.toUtf8();
  QByteArray bytes(std::max<qsizetype>(plain.size(), 16), '\0');
  for (std::size_t i = 0; i < mask.size(); ++i)
    bytes[i] = static_cast<char>(mask[i]);
  // Positions past a short text keep the bare mask byte, which unmasks to zero and so ends the
  // text.
  for (qsizetype i = 0; i < plain.size(); ++i)
    bytes[i] = static_cast<char>(bytes[i] ^ plain[i]);
  return QString::fromLatin1(bytes.toHex());
}

QString UnscrambleString(const QString& key, const QString& scrambled) {
  const Md5Digest mask = KeyMask(key);
  if (scrambled.size() < 32) return {};
  QByteArray bytes(scrambled.size() / 2 + 1, '\0');
  for (qsizetype i = 0; i < scrambled.size(); i += 2) {
    const int high = std::max(DigitValue(scrambled[i].unicode()), 0);
    int value = high * 16;
    // An odd last character pairs with nothing.
    if (i + 1 < scrambled.size()) value += std::max(DigitValue(scrambled[i + 1].unicode()), 0);
    // Digits past 'f' can exceed a byte: "zz" is 35 * 16 + 35 = 595, kept as 83.
    bytes[i / 2] = static_cast<char>(value & 0xFF);
  }
  for (std::size_t i = 0; i < mask.size(); ++i)
    bytes[i] = static_cast<char>(bytes[i] ^ mask[i]);
  const qsizetype end = bytes.indexOf('\0');
  return QString::fromUtf8(bytes.left(end < 0 ? bytes.size() : end));
}
