// Stored messages laid out as text: which records show their heading and how the text exports
// join them.

#include <gtest/gtest.h>

#include "MessageTextRecord.h"

namespace {

// The style is left empty, as in a default record. The literals are decoded as UTF-8, so the
// Chinese names and texts arrive intact only if the compiler stores them so.
MessageTextRecord Record(std::int32_t senderId, std::int32_t itemType, const char* heading,
                         const char* body) {
  MessageTextRecord record;
  record.senderId = senderId;
  record.itemType = itemType;
  record.heading = QString::fromUtf8(heading);
  record.body = QString::fromUtf8(body);
  return record;
}

TEST(MessageTextRecordTest, ADefaultRecordIsEmpty) {
  const MessageTextRecord record;
  EXPECT_EQ(record.senderId, 0);
  EXPECT_EQ(record.itemType, 0);
  EXPECT_TRUE(record.heading.isEmpty() && record.style.isEmpty() && record.body.isEmpty());
}

TEST(MessageTextRecordTest, ThePreviewShowsHeadingsOnlyOfMessages) {
  // The sender is 7 throughout, so the item type alone decides: 0, 2, 3 and 4 hide the heading,
  // while 1, 5 and -1 show it.
  const struct {
    std::int32_t itemType;
    bool heading;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, false}, {5, true}, {-1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.itemType);
    EXPECT_EQ(PreviewShowsHeading(Record(7, c.itemType, "", "")), c.heading);
  }
}

TEST(MessageTextRecordTest, TheMultiPersonExportWritesSystemNoticesWithoutHeading) {
  // Sender 0 makes the second record a notice: a line break and 【系统】: replace its heading, so its
  // time is missing from the export. Sender -2 keeps its heading, so a negative id is not taken
  // for a notice.
  const std::vector<MessageTextRecord> records = {
      Record(12, 0, "张三  2024年01月02日 10:00:00\r\n", "你好\r\n\r\n"),
      Record(0, 0, "系统  2024年01月02日 10:01:00\r\n", "李四加入了会话\r\n\r\n"),
      Record(-2, 0, "王五  2024年01月02日 10:02:00\r\n", "文件已接收\r\n\r\n")};
  EXPECT_EQ(MultiConversationText(records),
            QStringLiteral("张三  2024年01月02日 10:00:00\r\n你好\r\n\r\n"
                           "\r\n【系统】:李四加入了会话\r\n\r\n"
                           "王五  2024年01月02日 10:02:00\r\n文件已接收\r\n\r\n"));
  // The one-to-one export reads no sender id: every record keeps its heading.
  EXPECT_EQ(SingleConversationText({records[1]}),
            QStringLiteral("系统  2024年01月02日 10:01:00\r\n李四加入了会话\r\n\r\n"));
}

}  // namespace
