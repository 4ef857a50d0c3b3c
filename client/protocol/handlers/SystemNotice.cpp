/*
 * Turns a system notice into a record and posts it. The parser takes only the block of time and
 * texts, while the packet handler adds the message number and update time that stand before it. A
 * block that is cut short or lacks a required text posts nothing.
 */
#include "SystemNotice.h"

#include <cstring>

#include "ByteOrder.h"
#include "DatabaseUpdateRecord.h"
#include "FieldRoutines.h"

std::optional<CommandHandlers::SystemNotice> ParseSystemNotice(
    std::span<const std::uint8_t> block) {
  const std::uint8_t* cursor = block.data();
  std::size_t remaining = block.size();
  CommandHandlers::SystemNotice notice;
  if (!ReadU32(notice.time, remaining, cursor)) return std::nullopt;
  QString texts[5];
  // Each text has its own length in front, so one bad length makes the rest unreadable and ends
  // the parse.
  for (QString& text : texts) {
    std::uint32_t length = 0;
    if (!ReadU32(length, remaining, cursor)) return std::nullopt;
    if (!ReadUtf8Field(length, cursor, remaining, text)) return std::nullopt;
  }
  // Lengths of 0 for texts 1, 4 and 5 end the notice without a post.
  if (texts[0].isEmpty() || texts[3].isEmpty() || texts[4].isEmpty()) return std::nullopt;
  if (texts[1].isEmpty()) texts[1] = QStringLiteral(" ");
  if (texts[2].isEmpty()) texts[2] = texts[0];
  const QChar separator(0x10);
  // The content order differs from the order received: second, first, fourth, fifth text. The
  // third is the sender, or the first text if it is empty.
  notice.content = texts[1] + separator + texts[0] + separator + texts[3] + separator + texts[4];
  notice.sender = texts[2];
  notice.updateTime = notice.time;
  return notice;
}

void OnSystemNotice(const InboundPacket& message) {
  // Message number (8 bytes at 16), update time U at 24, then the block from T at 28.
  if (message.Size() < 28) return;
  auto notice = ParseSystemNotice(std::span(message.Data() + 28, message.Size() - 28));
  if (!notice) return;
  std::memcpy(notice->messageId.data(), message.Data() + 16, 8);
  const std::uint32_t update = LoadU32BE(message.Data() + 24);
  // An update time of 0 falls back to the notice's own time.
  notice->updateTime = update != 0 ? update : notice->time;
  PostUiRecord(LoadU32BE(message.Data() + 16), LoadU32BE(message.Data() + 20), 10,
               notice->updateTime, 0, 0);
  CommandHandlers::PostSystemNotice(*notice);
}
