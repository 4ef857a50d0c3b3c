// What decides what the user may send in a conversation window and what goes into its input
// box: the stranger state, the visitor checks and thumbnails, quick replies and drawings.

#include <QDateTime>
#include <QScrollBar>

#include <cmath>

#include "ChatDlg.h"
#include "ChatDlgMessages.h"
#include "ChatElementIds.h"
#include "ChatFilePage.h"
#include "ChatInputBox.h"
#include "ChatLogStatements.h"
#include "ChatPromptDialogs.h"
#include "ChatQuickReplyPage.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "ContactModelState.h"
#include "FileControl.h"
#include "FontStyle.h"
#include "MessageText.h"
#include "NoticeLine.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SessionReady.h"
#include "TimeTexts.h"
#include "TransferFields.h"
#include "TransferRequests.h"

namespace {

using namespace ChatElement;

constexpr std::uint16_t kOfflineOfferCommand = 288;

std::uint32_t Now() {
  return static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
}

}  // namespace

// Only 0 and 1 are accepted where the friend button exists, and 1 sets the stranger flag while 0
// clears it. Another value, such as 2, returns before the layout runs. In group windows and in
// organisations of type 1 the value is ignored, but the controls are still laid out again.
void CChatDlg::SetStrangerState(int state) {
  // Group windows and organisations without friends keep the add-friend button hidden (the
  // layout's rule); the state is not kept.
  const bool friendButtons =
      !ChatSizes::IsGroupKind(m_chat.Kind()) && ContactModelState::Instance().orgType.load() != 1;
  if (friendButtons && state != 0 && state != 1) return;
  if (friendButtons) m_chat.State().stranger = state == 1;
  LayoutControls();
}

// Windows of another kind pass at once. For a visitor the answer is the flag in the directory
// record; when it is false, the notice is already in the history and the focus back in the input
// box, so a caller only has to stop, as OnQuickReplyItem does.
bool CChatDlg::CheckVisitorReplyable() {
  if (m_chat.Kind() != ChatKind::Visitor) return true;
  ContactInfo peer;
  ContactDirectory::Current().GetContactInfo(m_chat.PeerId(), peer, false);
  if (peer.m_bVisitorReplied) return true;
  AppendHistoryLine(QStringLiteral("访客已离线或者已被转移，不可回复！\r\n"), kNoticeColour,
                    kNoticeHeight);
  if (m_input) m_input->setFocus();
  return false;
}

QString CChatDlg::MakeVisitorThumbnail(const QString& path) {
  return m_chat.Kind() == ChatKind::Visitor ? ScaledForVisitor(path) : path;
}

void CChatDlg::OnTempSessionRefused() {
  AppendHistoryLine(QStringLiteral("发送失败，对方设置不接收临时会话消息，请先添加为好友！\r\n"),
                    kNoticeColour, kNoticeHeight);
  // Nothing the user offers the peer can reach him: his files leave the list and the call ends.
  if (m_filePage->FileList()) {
    // Items whose record is not marked outgoing stay in the list, as do items without a record.
    for (const HTREEITEM item : m_filePage->FileList()->ItemsInOrder()) {
      const FileTransferItem* record = m_filePage->FileList()->Record(item);
      if (record && record->outgoing) m_filePage->FileList()->DeleteItem(item);
    }
    // Runs once after the loop, not per item, and also when the loop deleted nothing.
    m_filePage->AfterListRemoval();
  }
  m_voiceCall->CloseVoicePanel();
}

// Acts only while the element is visible and its state differs. A call made while it is hidden
// changes nothing and is not remembered, so it has to be repeated once the element shows.
void CChatDlg::SetReplyTools(bool enabled) {
  CExControl* transfer = Element(kTransferVisitor);
  if (!transfer || !transfer->m_bVisible || transfer->m_bEnabled == enabled) return;
  transfer->m_bEnabled = enabled;
  transfer->Invalidate();
}

// The record is taken out of lParam first, so the unique_ptr frees it on every return path. The
// result is 1 when the user was told why the item can't be used, and 0 otherwise, including for an
// unknown wParam. A phrase skips the sign-in and visitor checks because it only goes into the
// input box and is not sent here.
LRESULT CChatDlg::OnQuickReplyItem(WPARAM wParam, LPARAM lParam) {
  const std::unique_ptr<QuickReplyChoice> choice = kMsgQuickReplyItem.Take(lParam);
  if (!choice || !m_input) return 0;
  if (wParam == kQuickReplyPhrase) {
    m_input->ReplaceSelWithinLimit(choice->phrase);
    m_input->setFocus();
    return 0;
  }
  if (wParam != kQuickReplyFile) return 0;
  if (!SignedIn()) {
    AppendHistoryLine(QStringLiteral("您还未登录！\r\n"), kNoticeColour, kNoticeHeight);
    return 1;
  }
  if (!CheckVisitorReplyable()) return 1;
  const QuickReplyGroupRecord& record = choice->file;
  using Choice = ChatQuickReplyPage::FileChoice;
  // The meaning of chosen.text depends on the action: the message to show for kRefuse, the
  // picture's path for kInsertPicture and the path of the file to send for kSendFile.
  const Choice chosen =
      ChatQuickReplyPage::ChooseFile(record, m_chat.VisitorType(), IsSessionReady());
  switch (chosen.action) {
    case Choice::kRefuse:
      ChatPromptDialogs(this).Tell(chosen.text, QStringLiteral("提示"));
      return 1;
    case Choice::kInsertPicture:
      m_inputBox->InsertOutgoingPicture(
          OutgoingPicture{3, record.fileid, record.filename, chosen.text});
      return 0;
    case Choice::kSendFile:
      SendQuickReplyFile(record, chosen.text);
      return 0;
    case Choice::kNothing:
      return 0;
  }
  return 0;
}

// Offers the file to the peer, then shows it in the history as a message of the user's own and
// logs it. View and log share one text, one style and one time, so a change to any of them must
// reach both.
void CChatDlg::SendQuickReplyFile(const QuickReplyGroupRecord& record, const QString& path) {
  const std::int32_t ownId = m_chat.OwnId();
  SendFileInfo(path, static_cast<std::uint32_t>(ownId), static_cast<std::uint32_t>(m_chat.PeerId()),
               static_cast<std::uint32_t>(record.fileid), kOfflineOfferCommand);
  const QString text = QStringLiteral("发送离线文件%1").arg(record.filename);
  const ContactInfo& own = ContactModelCalls::Current().OwnRecord();
  QString header = own.m_strName;
  // The description goes in brackets after the name: name Anna with description Sales gives
  // "Anna(Sales)" and two spaces, without a description "Anna" and two spaces. The time follows
  // directly, so the spaces are its separator.
  header += own.m_strDescription.isEmpty() ? QStringLiteral("  ")
                                           : u'(' + own.m_strDescription + QStringLiteral(")  ");
  const std::uint32_t now = Now();
  AppendHistoryLine(header + FormatMessageTime(0, now) + QStringLiteral("\r\n"), RGB(0, 129, 64),
                    200);
  const QString style = MakeFontStyleString(Font().bold, Font().italic, Font().underline, false,
                                            Font().height, Font().colour, Font().face);
  AppendStoredMessageBody(text, style);
  SingleLogRow row;
  row.sender = ownId;
  row.receiver = m_chat.PeerId();
  row.chatType = 12;
  row.messageType = 1;
  // The log gets the converted text, while the history view above got the text as it was.
  row.content = ConvertInsPic2Tags(text);
  row.style = style;
  row.logTime = now;
  InsertSingleLog(row);  // a failure is logged
  if (!m_history->IsScrolledToBottom()) {
    QScrollBar* bar = m_history->verticalScrollBar();
    bar->setValue(bar->maximum());
    m_history->HidePopup();
  }
}

// The drawing waits in the input box like a quick-reply picture, but it has only a path: its id is
// 0 and its file name is empty.
LRESULT CChatDlg::OnDrawingSaved(WPARAM, LPARAM lParam) {
  const std::unique_ptr<QString> path = kMsgDrawingSaved.Take(lParam);
  if (!path || !m_input) return 0;
  m_inputBox->InsertOutgoingPicture(OutgoingPicture{1, 0, QString(), *path});
  return 0;
}
