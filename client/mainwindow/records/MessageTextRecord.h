#pragma once
// One stored message laid out as text, built by the message box's preview and by the message
// manager's text export as a local list that lives for the one call that reads it.

#include <QString>

#include <cstdint>
#include <vector>

struct MessageTextRecord {
  // The sender's contact id, set by the export of multi-person and group conversations: 0 a
  // system notice, -2 a file-result notice.
  std::int32_t senderId = 0;
  std::int32_t itemType = 0;  // the message-box item's type, set by the preview
  QString heading;            // the sender's name and the message time, on one line
  QString style;              // the message's style text (preview only)
  QString body;
};

// The text file of a one-to-one (or visitor) conversation: each record's heading, then its
// body.
QString SingleConversationText(const std::vector<MessageTextRecord>& records);
// The text file of a multi-person or group conversation: a record of a person as above; a
// system notice (senderId 0) as "\r\n【系统】:" and its body, without its heading.
QString MultiConversationText(const std::vector<MessageTextRecord>& records);
// Whether the message box's preview shows a record's heading: not for the notice item types
// 0, 2, 3 and 4, which show their body alone.
bool PreviewShowsHeading(const MessageTextRecord& record);
