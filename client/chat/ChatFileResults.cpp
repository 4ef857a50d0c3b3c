// The results of a group window's sent files, their rows and their line in the log.

#include "ChatFileResults.h"

#include "ChatClock.h"
#include "ChatConversation.h"
#include "ChatLogWriter.h"
#include "DataLineStatements.h"
#include "Log.h"
#include "NoticeLine.h"

namespace {

constexpr std::int32_t kSystemSender = -2;
constexpr int kSaveMs = 1000;

FileResultRecord ResultRecordOf(std::int32_t multiLogId, std::int32_t fileLogId,
                                const ChatFileResults::Members& members) {
  FileResultRecord record;
  record.multilogatt_id = multiLogId;
  record.filelognew_id = fileLogId;
  record.members = members;
  return record;
}

}  // namespace

// One single-shot timer serves all entries, so changes to several files within the interval are
// written in the same pass.
ChatFileResults::ChatFileResults(ChatConversation& conversation) : m_chat(conversation) {
  m_save.setSingleShot(true);
  m_save.setInterval(kSaveMs);
  QObject::connect(&m_save, &QTimer::timeout, [this] { Save(); });
}

ChatFileResults::~ChatFileResults() {
  // Writes what the timer has not yet saved; otherwise the changes of the last second would be
  // lost with the window.
  Save();
}

ChatFileResults::Entry* ChatFileResults::Find(std::uint32_t fileKey) {
  for (Entry& entry : m_entries)
    if (entry.fileKey == fileKey) return &entry;
  return nullptr;
}

// The first call for a key wins and later ones are ignored. Without a conversation row no entry is
// made, so later results for that key are dropped by SetMember and MarkReceived.
void ChatFileResults::Add(std::uint32_t fileKey, std::int32_t fileLogId, const QString& name,
                          const Members& members) {
  if (Find(fileKey)) return;
  const std::int64_t now = ChatClock::Now();
  if (!ChatLogWriter::EnsureMultiLog(m_chat, name, now)) {
    LogInfo(u"file result of %u without its conversation row\r\n", fileKey);
    return;
  }
  Entry entry;
  entry.fileKey = fileKey;
  entry.multiLogId = m_chat.MultiLogId();
  entry.fileLogId = fileLogId;
  entry.members = members;
  // Maps a member id to its index in the list, sparing a search per result. With ids 7, 9, 7 the
  // map holds 7 at 0 and 9 at 1, as emplace keeps the first.
  for (std::size_t i = 0; i < members.size(); ++i)
    entry.positions.emplace(members[i].first, i);
  // The row goes in before the log line because the line carries its id: row 12 ends the text with
  // [fileResultId]12.
  const std::int32_t rowId = InsertFileResult(ResultRecordOf(entry.multiLogId, fileLogId, members));
  m_entries.push_back(std::move(entry));
  // The history finds the member lists through the marker; without a row it names the file only.
  const QString line = rowId > 0
                           ? QStringLiteral("发送文件%1。[fileResultId]%2").arg(name).arg(rowId)
                           : QStringLiteral("发送文件%1。").arg(name);
  if (rowId <= 0) LogInfo(u"file result row of %u not stored\r\n", fileKey);
  ChatLogWriter::SaveToMultiLog(m_chat, kSystemSender, 1, QString::fromUtf16(kNoticeStyle), line,
                                now);
}

void ChatFileResults::SetMember(std::uint32_t fileKey, std::int32_t memberId, std::int32_t state) {
  Entry* entry = Find(fileKey);
  if (!entry) return;
  const auto found = entry->positions.find(memberId);
  if (found == entry->positions.end()) return;
  std::int32_t& received = entry->members[found->second].second;
  if (received == state) return;
  received = state;
  Changed(*entry);
}

void ChatFileResults::MarkReceived(std::uint32_t fileKey, const std::vector<std::int32_t>& ids) {
  Entry* entry = Find(fileKey);
  if (!entry) return;
  bool changed = false;
  for (std::int32_t id : ids) {
    const auto found = entry->positions.find(id);
    if (found == entry->positions.end()) continue;
    std::int32_t& received = entry->members[found->second].second;
    // Compared before the overwrite below, so a batch of members already at 1 causes no write.
    changed = changed || received != 1;
    received = 1;
  }
  if (changed) Changed(*entry);
}

void ChatFileResults::Changed(Entry& entry) {
  entry.unsaved = true;
  // A running timer is not restarted, so a steady stream of results cannot put off the save:
  // changes at 0 and 600 ms are both written at about 1000 ms.
  if (!m_save.isActive()) m_save.start();
}

void ChatFileResults::Save() {
  // Needed when the destructor calls directly with the timer still running.
  m_save.stop();
  for (Entry& entry : m_entries) {
    if (!entry.unsaved) continue;
    UpdateFileResult(ResultRecordOf(entry.multiLogId, entry.fileLogId, entry.members));
    entry.unsaved = false;
  }
}
