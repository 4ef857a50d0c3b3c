/*
 * Maps a broadcast's texts to the style and content values of its log row and back, with the fixed
 * plain style as the marker that tells the two layouts apart.
 */
#include "BroadcastLog.h"

#include "ChatLogStatements.h"

bool StoreBroadcastRow(std::int32_t sender, const QString& partner, const BroadcastLogText& text,
                       std::int64_t time) {
  const bool rich = !text.rtf.isEmpty();
  const QString style = rich ? text.plain : QString::fromUtf16(kPlainBroadcastLogStyle);
  const QString& content = rich ? text.rtf : text.plain;
  // Going through the unsigned type keeps the stored time non-negative: 4294967301 becomes 5.
  return InsertBroadcastLog(sender, partner, style, content,
                            static_cast<std::int64_t>(static_cast<std::uint32_t>(time))) > 0;
}

BroadcastLogText ReadBroadcastRow(const QString& style, const QString& content) {
  if (style == QStringView(kPlainBroadcastLogStyle)) return {content, {}};
  return {style, content};
}
