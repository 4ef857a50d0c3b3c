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

void CChatDlg::AddFileResult(std::uint32_t fileKey, std::int32_t fileLogId, const QString& name,
                             const std::vector<std::pair<std::int32_t, std::int32_t>>& members) {
  for (const FileResultEntry& entry : m_fileResults)
    if (entry.fileKey == fileKey) return;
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
  const std::int32_t rowId = InsertFileResult(ResultRecordOf(entry.multiLogId, fileLogId, members));
  m_fileResults.push_back(entry);
  // The history finds the member lists through the marker; without a row it names the file only.
  const QString line = rowId > 0 ? QStringLiteral("发送文件%1。[fileResultId]%2").arg(name).arg(rowId)
                                 : QStringLiteral("发送文件%1。").arg(name);
  if (rowId <= 0) LogInfo(u"file result row of %u not stored\r\n", fileKey);
  ChatLogWriter::SaveToMultiLog(m_chat, kSystemSender, 1, QString::fromUtf16(kNoticeStyle),
                                line, now);
}

void CChatDlg::SetFileResultMember(std::uint32_t fileKey, std::int32_t memberId,
                                   std::int32_t state) {
  for (FileResultEntry& entry : m_fileResults) {
    if (entry.fileKey != fileKey) continue;
    bool changed = false;
    for (auto& [member, received] : entry.members) {
      if (member == memberId && received != state) {
        received = state;
        changed = true;
      }
    }
    if (changed) UpdateFileResult(ResultRecordOf(entry.multiLogId, entry.fileLogId, entry.members));
    return;
  }
}

void CChatDlg::MarkFileResultMembers(std::uint32_t fileKey, const std::vector<std::int32_t>& ids) {
  for (FileResultEntry& entry : m_fileResults) {
    if (entry.fileKey != fileKey) continue;
    bool changed = false;
    for (auto& [member, received] : entry.members) {
      if (received != 1 && std::find(ids.begin(), ids.end(), member) != ids.end()) {
        received = 1;
        changed = true;
      }
    }
    if (changed) UpdateFileResult(ResultRecordOf(entry.multiLogId, entry.fileLogId, entry.members));
    return;
  }
}
