// The replies of a visitor conversation window: the checks, the thumbnails, the transfer
// button and the quick replies.

#include "ChatVisitorReplies.h"

#include <QDateTime>
#include <QScrollBar>

#include "ChatConversation.h"
#include "ChatDlgMessages.h"
#include "ChatElementIds.h"
#include "ChatFont.h"
#include "ChatInputBox.h"
#include "ChatLogStatements.h"
#include "ChatOutgoing.h"
#include "ChatPromptDialogs.h"
#include "ChatQuickReplyPage.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "ExControl.h"
#include "FontStyle.h"
#include "MessageText.h"
#include "NoticeLine.h"
#include "RichEditCtrlEx.h"
#include "SessionReady.h"
#include "TimeTexts.h"
#include "TransferRequests.h"
#include "Wnd.h"

namespace {

using namespace ChatElement;

constexpr std::uint16_t kOfflineOfferCommand = 288;

std::uint32_t Now() {
  return static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
}

}  // namespace

ChatVisitorReplies::ChatVisitorReplies(CWnd& window, const ChatConversation& chat,
                                       ChatInputBox& inputBox, WindowCalls calls)
    : m_window(window), m_chat(chat), m_inputBox(inputBox), m_calls(std::move(calls)) {}

// Windows of other kinds pass at once. For a visitor the m_bVisitorReplied flag of the directory's
// record decides, and a refusal writes its own notice and focuses the input, so a caller only has
// to stop.
bool ChatVisitorReplies::Replyable() {
  if (m_chat.Kind() != ChatKind::Visitor) return true;
  ContactInfo peer;
  ContactDirectory::Current().GetContactInfo(m_chat.PeerId(), peer, false);
  if (peer.m_bVisitorReplied) return true;
  m_calls.line(QStringLiteral("访客已离线或者已被转移，不可回复！\r\n"), kNoticeColour,
               kNoticeHeight);
  if (CRichEditCtrlEx* input = m_calls.input()) input->setFocus();
  return false;
}

QString ChatVisitorReplies::Thumbnail(const QString& path) const {
  return m_chat.Kind() == ChatKind::Visitor ? ScaledForVisitor(path) : path;
}

void ChatVisitorReplies::SetTools(bool enabled) {
  CExControl* transfer = m_calls.element(kTransferVisitor);
  // A hidden button is left untouched, so a state set while it is hidden is not remembered and has
  // to be set again once it shows. An unchanged state causes no repaint.
  if (!transfer || !transfer->m_bVisible || transfer->m_bEnabled == enabled) return;
  transfer->m_bEnabled = enabled;
  transfer->Invalidate();
}

LRESULT ChatVisitorReplies::OnQuickReplyItem(WPARAM wParam, LPARAM lParam) {
  // Takes ownership of the choice first, so it is freed on every return below, also when there is
  // no input.
  const std::unique_ptr<QuickReplyChoice> choice = kMsgQuickReplyItem.Take(lParam);
  CRichEditCtrlEx* input = m_calls.input();
  if (!choice || !input) return 0;
  // A phrase only enters the input, so it is handled before the checks for being signed in and for
  // an answerable visitor; those apply to files.
  if (wParam == kQuickReplyPhrase) {
    input->ReplaceSelWithinLimit(choice->phrase);
    input->setFocus();
    return 0;
  }
  if (wParam != kQuickReplyFile) return 0;
  if (!m_calls.signedIn()) {
    m_calls.line(QStringLiteral("您还未登录！\r\n"), kNoticeColour, kNoticeHeight);
    return 1;
  }
  if (!Replyable()) return 1;
  const QuickReplyGroupRecord& record = choice->file;
  using Choice = ChatQuickReplyPage::FileChoice;
  // The action decides what chosen.text holds: for kRefuse the message to show, for kSendFile the
  // path of the file to offer.
  const Choice chosen =
      ChatQuickReplyPage::ChooseFile(record, m_chat.VisitorType(), IsSessionReady());
  switch (chosen.action) {
    case Choice::kRefuse:
      ChatPromptDialogs(&m_window).Tell(chosen.text, QStringLiteral("提示"));
      return 1;
    case Choice::kInsertPicture:
      m_inputBox.InsertOutgoingPicture(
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

// Makes the offer first, then writes a header line and the body to the view, and last stores the
// log row. The caller has already checked the sign-in and Replyable(); neither is checked again
// here.
void ChatVisitorReplies::SendQuickReplyFile(const QuickReplyGroupRecord& record,
                                            const QString& path) {
  const std::int32_t ownId = m_chat.OwnId();
  SendFileInfo(path, static_cast<std::uint32_t>(ownId), static_cast<std::uint32_t>(m_chat.PeerId()),
               static_cast<std::uint32_t>(record.fileid), kOfflineOfferCommand);
  const QString text = QStringLiteral("发送离线文件%1").arg(record.filename);
  const ContactInfo& own = ContactModelCalls::Current().OwnRecord();
  QString header = own.m_strName;
  // Two spaces separate the name from the time in both cases: name "A" with description "B" gives
  // "A(B)  ", without a description "A  ".
  header += own.m_strDescription.isEmpty() ? QStringLiteral("  ")
                                           : u'(' + own.m_strDescription + QStringLiteral(")  ");
  // Read once, so that the header in the view and the stored row carry the same time.
  const std::uint32_t now = Now();
  m_calls.line(header + FormatMessageTime(0, now) + QStringLiteral("\r\n"), RGB(0, 129, 64), 200);
  const ChatFont& font = m_calls.font();
  // One style string serves both the view and the log row, so the stored message keeps the font it
  // was shown in.
  const QString style = MakeFontStyleString(font.bold, font.italic, font.underline, false,
                                            font.height, font.colour, font.face);
  m_calls.body(text, style);
  SingleLogRow row;
  row.sender = ownId;
  row.receiver = m_chat.PeerId();
  row.chatType = 12;
  row.messageType = 1;
  row.content = ConvertInsPic2Tags(text);
  row.style = style;
  row.logTime = now;
  InsertSingleLog(row);  // a failure is logged
  CRichEditCtrlEx* view = m_calls.messageView();
  // A view already at its end needs no move and keeps its pop-up as it is. One scrolled up is
  // brought down to the new message, and the pop-up is then hidden. The view may be null, as the
  // callback gives none before the controls are made.
  if (view && !view->IsScrolledToBottom()) {
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum());
    view->HidePopup();
  }
}
