#pragma once
// The stored rows the history page of a conversation window reads from the chat log
// (singlelog for one-to-one and visitor conversations, multilogatt for multi-person ones),
// newest first (ChatHistorySource), and the entries it keeps of them.

#include <QString>

#include <cstdint>

// One entry of the history page.
struct ChatLogItem {
  std::int32_t kind = 0;         // 0 another user's message, 1 own, 2 notice; else a chat type
  std::int32_t messageType = 1;  // 1 text, 2 location
  QString header;                // sender and time; empty for notices
  QString content;
  QString style;
  bool operator==(const ChatLogItem&) const = default;
};

// One stored row as the page reads it.
struct ChatLogRow {
  std::int64_t id = 0;
  std::int32_t sender = 0;
  std::int32_t chatType = 1;  // one-to-one rows only
  std::int32_t messageType = 1;
  QString style;
  QString content;
  std::int64_t logTime = 0;
};

// A picture of the input box that needs more than its file to be sent: kind 1 a picture of
// the user's own (a drawing), 3 a public file of the quick-reply list.
struct OutgoingPicture {
  std::int32_t kind = 1;
  std::int32_t fileId = 0;
  QString fileName;
  QString path;
};
