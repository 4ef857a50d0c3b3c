/*
 * Joins stored message records into one export text and decides which preview rows carry a
 * heading.
 */
#include "MessageTextRecord.h"

QString SingleConversationText(const std::vector<MessageTextRecord>& records) {
  QString text;
  // No separator is added, so line breaks must already be in the strings.
  for (const MessageTextRecord& record : records)
    text += record.heading + record.body;
  return text;
}

QString MultiConversationText(const std::vector<MessageTextRecord>& records) {
  QString text;
  for (const MessageTextRecord& record : records) {
    // A file-result notice (-2) is non-zero and keeps its heading.
    if (record.senderId != 0) {
      text += record.heading + record.body;
    } else {
      text += QStringLiteral("\r\n【系统】:") + record.body;
    }
  }
  return text;
}

bool PreviewShowsHeading(const MessageTextRecord& record) {
  switch (record.itemType) {
    case 0:
    case 2:
    case 3:
    case 4:
      return false;
    default:
      return true;
  }
}
