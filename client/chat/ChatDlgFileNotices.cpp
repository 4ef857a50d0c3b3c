// The notices of a conversation's file transfers: the closing line of a one-to-one transfer
// in the view and the chat log (kept for a window not made yet).

#include <QStringList>

#include "ChatClock.h"
#include "ChatDlg.h"
#include "ChatLogWriter.h"
#include "FontStyle.h"
#include "FileNotices.h"
#include "NoticeLine.h"
#include "TimeTexts.h"
#include "TransferSize.h"

void CChatDlg::OnFileItemNotice(int event, const FileTransferItem& item) {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) return;
  // The time is read once, so the line in the view, a queued notice and the log entry all carry
  // the same moment.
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
  // A tip replaces the line altogether: nothing is added to the view or the log. When both texts
  // are empty, the event is passed over silently.
  if (!notice.tip.isEmpty()) {
    ShowNoShakeTip(notice.tip);
    return;
  }
  if (notice.text.isEmpty()) return;
  AppendOrQueueNotice(notice.text, now);
  // The log belongs to the other side of the transfer, which is the receiver of a file the user
  // sent and the sender of one that came in.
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
  // The 64-bit time is split into two 32-bit words, the low half first. A time of 0x100000005
  // gives 5 in word2 and 1 in word3.
  item.word2 = static_cast<std::uint32_t>(time);
  item.word3 = static_cast<std::uint32_t>(static_cast<std::uint64_t>(time) >> 32);
  m_chat.QueueOfflineMessage(item);
  // The count goes up together with the queue, so it tells how many of the queued items are
  // notices.
  ++m_queuedNotices;
}
