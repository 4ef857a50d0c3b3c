#include "NoticeMessageTexts.h"

#include <QList>
#include <QStringList>

#include <vector>

#include "TextLists.h"

namespace {

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

constexpr std::size_t kHeaderValuesSize = 16;
constexpr qsizetype kVersionTextLimit = 255;
constexpr QChar kOaSeparator = QChar(0x10);

}  // namespace

BroadcastText SplitBroadcastText(const QString& text) {
  const qsizetype cut = text.indexOf(u'\n');
  if (cut < 0) return {QString(), text};
  return {text.left(cut), text.mid(cut + 1)};
}

std::optional<SystemHeader> ParseSystemHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderValuesSize) return std::nullopt;
  SystemHeader header;
  header.targetVersion = BigEndian32(bytes, 0);
  header.expiry = BigEndian32(bytes, 4);
  header.displayValue = BigEndian32(bytes, 8);
  const std::uint32_t length = BigEndian32(bytes, 12);
  if (length > bytes.size() - kHeaderValuesSize) return std::nullopt;
  header.text = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data() + kHeaderValuesSize),
                                  static_cast<qsizetype>(length));
  return header;
}

std::uint32_t ProgramVersionNumber(const QByteArray& versionText) {
  const QString text = QString::fromUtf8(versionText.left(kVersionTextLimit));
  const QStringList parts = text.split(u'.');
  std::uint32_t number = 0;
  int shift = 0;
  for (qsizetype i = parts.size() - 1; i >= 0 && shift < 32; --i, shift += 8) {
    const std::uint32_t part = parts[i].trimmed().toUInt();
    number += part << shift;
  }
  return number;
}

bool IsSystemMessageShown(const SystemHeader& header, std::optional<std::uint32_t> programVersion,
                          std::int64_t now, const QString& receiverIds) {
  if (header.targetVersion != 0 && (!programVersion || *programVersion != header.targetVersion))
    return false;
  if (header.expiry != 0 && static_cast<std::int64_t>(header.expiry) < now) return false;
  std::vector<std::int32_t> ids;
  SplitIdList(ids, receiverIds);
  return ids.size() < 2 || ids[1] == 0 || ids[1] == 1;
}

std::optional<OaText> SplitOaText(const QString& text) {
  const qsizetype first = text.indexOf(kOaSeparator);
  if (first < 0) return std::nullopt;
  const qsizetype second = text.indexOf(kOaSeparator, first + 1);
  if (second < 0) return std::nullopt;
  const qsizetype third = text.indexOf(kOaSeparator, second + 1);
  if (third < 0) return std::nullopt;
  return OaText{text.left(first), text.mid(first + 1, second - first - 1),
                text.mid(second + 1, third - second - 1), text.mid(third + 1)};
}
