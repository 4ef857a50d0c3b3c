#pragma once
// The results of the files a multi-person or group window sent: for each file, whether each
// member received it, in the file's result row, which the history reads through the marker
// of the file's line in the conversation's log. A changed row is written within a second, once
// for all the results of that second, and when the window goes. Owned by the window
// (std::unique_ptr). UI thread.

#include <QString>
#include <QTimer>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class ChatConversation;

class ChatFileResults {
 public:
  // (member id, state: 1 received) pairs.
  using Members = std::vector<std::pair<std::int32_t, std::int32_t>>;

  explicit ChatFileResults(ChatConversation& conversation);
  // Writes what changed since the last write.
  ~ChatFileResults();

  // A file sent (its key, its file-log row and caption) with its members' states: its result
  // row, and the line "发送文件<name>。[fileResultId]<row>" in the conversation's log, whose row
  // is made when missing. A key already known is left as it is.
  void Add(std::uint32_t fileKey, std::int32_t fileLogId, const QString& name,
           const Members& members);
  // A member's state; members and files not known are left out.
  void SetMember(std::uint32_t fileKey, std::int32_t memberId, std::int32_t state);
  // The members received the file.
  void MarkReceived(std::uint32_t fileKey, const std::vector<std::int32_t>& ids);

 private:
  struct Entry {
    std::uint32_t fileKey = 0;
    std::int32_t multiLogId = 0;
    std::int32_t fileLogId = 0;
    Members members;
    // Where each member stands in members, so that a result costs one look-up.
    std::unordered_map<std::int32_t, std::size_t> positions;
    bool unsaved = false;  // members changed since the row was last written
  };
  Entry* Find(std::uint32_t fileKey);
  void Changed(Entry& entry);
  void Save();

  ChatConversation& m_chat;
  std::vector<Entry> m_entries;
  QTimer m_save;
};
