// The notices of a conversation's file transfers: the closing line of a one-to-one transfer
// in the view and the chat log (kept for a window not made yet), and the per-member results
// of a file sent to a multi-person or group conversation with their line in the log.

#include <QStringList>

#include "ChatClock.h"
#include "ChatDlg.h"
#include "ChatLogWriter.h"
#include "DataLineStatements.h"
#include "FontStyle.h"
#include "Log.h"
#include "FileNotices.h"
#include "NoticeLine.h"
#include "TimeTexts.h"
#include "TransferSize.h"

namespace {

constexpr std::int32_t kSystemSender = -2;

FileResultRecord ResultRecordOf(std::int32_t multiLogId, std::int32_t fileLogId,
                          const std::vector<std::pair<std::int32_t, std::int32_t>>& members) {
  FileResultRecord record;
  record.multilogatt_id = multiLogId;
  record.filelognew_id = fileLogId;
  record.members = members;
  return record;
}

}  // namespace

void CChatDlg::OnFileItemNotice(int event, const FileTransferItem& item) {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) return;
  const std::int64_t now = ChatClock::Now();
  FileNoticeFacts facts;
  facts.outgoing = item.outgoing != 0;
  facts.offline = item.offline != 0;
  facts.folder = item.isFolder != 0;
  facts.stage = item.state;
  facts.event = event;
  facts.windowCreated = m_chat.State().created;
  facts.time = FormatMessageTime(0, now);
  facts.name = item.fileName;
  facts.size = FormatTransferSize(item.size);
  const FileNotice notice = ChooseFileNotice(facts);
  if (!notice.tip.isEmpty()) {
    ShowNoShakeTip(notice.tip);
    return;
  }
  if (notice.text.isEmpty()) return;
  AppendOrQueueNotice(notice.text, now);
  const std::int32_t other =
      static_cast<std::int32_t>(item.outgoing ? item.receiverId : item.senderId);
  ChatLogWriter::SaveNoticeToSingleLog(
      other, MakeFontStyleString(false, false, false, false, kNoticeHeight, kNoticeColour, QStringLiteral("宋体")),
      notice.text + QStringLiteral("\r\n"), now);
}

void CChatDlg::AppendOrQueueNotice(const QString& text, std::int64_t time) {
  if (m_chat.State().created && History()) {
    AppendHistoryLine(text + QStringLiteral("\r\n"), kNoticeColour, kNoticeHeight);
    return;
  }
  PendingChatItem item;
  item.kind = 1;
  item.text = text + QStringLiteral("\r\n");
  item.extraText = text;
  item.colour = kNoticeColour;
  item.word2 = static_cast<std::uint32_t>(time);
  item.word3 = static_cast<std::uint32_t>(static_cast<std::uint64_t>(time) >> 32);
  m_chat.QueueOfflineMessage(item);
  ++m_queuedNotices;
}

CChatDlg::FileResultEntry* CChatDlg::FindFileResult(std::uint32_t fileKey) {
  for (FileResultEntry& entry : m_fileResults)
    if (entry.fileKey == fileKey) return &entry;
  return nullptr;
}

void CChatDlg::AddFileResult(std::uint32_t fileKey, std::int32_t fileLogId, const QString& name,
                             const std::vector<std::pair<std::int32_t, std::int32_t>>& members) {
  if (FindFileResult(fileKey)) return;
  const std::int64_t now = ChatClock::Now();
  if (!ChatLogWriter::EnsureMultiLog(m_chat, name, now)) {
    LogInfo(u"file result of %u without its conversation row\r\n", fileKey);
    return;
  }
  FileResultEntry entry;
  entry.fileKey = fileKey;
  entry.name = name;
  entry.multiLogId = m_chat.MultiLogId();
  entry.fileLogId = fileLogId;
  entry.members = members;
  for (std::size_t i = 0; i < members.size(); ++i)
    entry.positions.emplace(members[i].first, i);
  const std::int32_t rowId = InsertFileResult(ResultRecordOf(entry.multiLogId, fileLogId, members));
  m_fileResults.push_back(std::move(entry));
  // The history finds the member lists through the marker; without a row it names the file only.
  const QString line = rowId > 0 ? QStringLiteral("发送文件%1。[fileResultId]%2").arg(name).arg(rowId)
                                 : QStringLiteral("发送文件%1。").arg(name);
  if (rowId <= 0) LogInfo(u"file result row of %u not stored\r\n", fileKey);
  ChatLogWriter::SaveToMultiLog(m_chat, kSystemSender, 1, QString::fromUtf16(kNoticeStyle),
                                line, now);
}

void CChatDlg::SetFileResultMember(std::uint32_t fileKey, std::int32_t memberId,
                                   std::int32_t state) {
  FileResultEntry* entry = FindFileResult(fileKey);
  if (!entry) return;
  const auto found = entry->positions.find(memberId);
  if (found == entry->positions.end()) return;
  std::int32_t& received = entry->members[found->second].second;
  if (received == state) return;
  received = state;
  FileResultChanged(*entry);
}

void CChatDlg::MarkFileResultMembers(std::uint32_t fileKey, const std::vector<std::int32_t>& ids) {
  FileResultEntry* entry = FindFileResult(fileKey);
  if (!entry) return;
  bool changed = false;
  for (std::int32_t id : ids) {
    const auto found = entry->positions.find(id);
    if (found == entry->positions.end()) continue;
    std::int32_t& received = entry->members[found->second].second;
    changed = changed || received != 1;
    received = 1;
  }
  if (changed) FileResultChanged(*entry);
}

void CChatDlg::FileResultChanged(FileResultEntry& entry) {
  entry.unsaved = true;
  if (!m_fileResultSave.isActive()) m_fileResultSave.start();
}

void CChatDlg::SaveFileResults() {
  m_fileResultSave.stop();
  for (FileResultEntry& entry : m_fileResults) {
    if (!entry.unsaved) continue;
    UpdateFileResult(ResultRecordOf(entry.multiLogId, entry.fileLogId, entry.members));
    entry.unsaved = false;
  }
}
