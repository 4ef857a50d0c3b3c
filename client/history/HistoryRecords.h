#pragma once
// The in-memory records through which the stored history travels: a row of a history list, a
// message of a history page, the query the message manager asks, and a partner of its tree.
// Texts are owned (QString); records are copied by value.

#include <QString>

#include <cstdint>
#include <optional>

// A span of logtime, each end inclusive and optional.
struct HistoryTimeRange {
  std::optional<std::int64_t> from;
  std::optional<std::int64_t> to;
  bool operator==(const HistoryTimeRange&) const = default;
};

// One row of a history list: a conversation, a multi-person conversation or group, a file
// transfer, a system message or a broadcast.
struct HistoryRecord {
  std::int32_t id = 0;         // row id, partner id (conversations) or multilog id
  std::int64_t firstTime = 0;  // earliest message, creation or the row's own time
  std::int64_t lastTime = 0;   // newest message of a conversation
  std::int32_t sender = 0;
  std::int32_t kind = -1;
  std::int32_t fileId = 0;
  std::int64_t fileSize = 0;
  QString names;    // participants' labels joined by "; "
  QString members;  // participants' ids, comma-separated
  QString summary;
  QString content;
  QString style;  // of system and broadcast rows; the earliest content in first-time entries
  QString path;   // full file name of a file row
  bool operator==(const HistoryRecord&) const = default;
};

// Oldest last message first.
inline bool LastTimeLess(const HistoryRecord& a, const HistoryRecord& b) {
  return a.lastTime < b.lastTime;
}

// Which side of a page a message stands on.
namespace HistorySide {
constexpr std::int32_t kOther = 0;   // another person's message, a verification message
constexpr std::int32_t kOwn = 1;     // own or one-to-one message
constexpr std::int32_t kNotice = 2;  // system or file-result notice of a conversation
}  // namespace HistorySide

// One message of a history page.
struct HistoryMessage {
  std::int32_t id = 0;
  std::int32_t partner = 0;  // the conversation's partner or multilog id
  std::int32_t sender = 0;
  std::int32_t receiver = 0;  // one-to-one messages only
  std::int32_t side = HistorySide::kOther;
  std::int32_t kind = 0;
  std::int32_t messageType = 1;  // 1 ordinary, 2 location
  std::int32_t requestId = 0;
  std::int32_t groupServerId = 0;
  bool searchHit = false;
  QString searchText;  // a search's text, marked where the content holds it
  std::int64_t time = 0;
  QString header;  // sender's label and time
  QString style;   // bold,italic,underline,strike-out,height,colour,face
  QString content;
  bool operator==(const HistoryMessage&) const = default;
};

// What the message manager asks the reader for.
struct HistoryQuery {
  std::int32_t id = 0;  // partner, multilog id or sender; -1 all
  std::int32_t kind = 0;
  std::int32_t target = 0;  // a message to locate
  std::int32_t page = 0;
  HistoryTimeRange time;
  QString nameFilter;
  QString contentFilter;
};

// A partner item of the message manager's tree.
struct HistoryNodeData {
  std::int32_t id = 0;
  std::int32_t kind = 1;
  std::int32_t avatar = 0;
  QString name;
  QString displayName;
  QString extra;
  bool operator==(const HistoryNodeData&) const = default;
};
