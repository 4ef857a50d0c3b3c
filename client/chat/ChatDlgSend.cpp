// The conversation window's sending: the checks that may refuse a message, the wait for the
// picture worker, the text with its codes and pictures, the own copy in the message view, the
// request and the chat log row; and the automatic reply sent for the user.

#include <QDir>
#include <QScrollBar>
#include <QTimer>

#include <array>

#include "ChatAttention.h"
#include "ChatClock.h"
#include "ChatDlg.h"
#include "ChatFiles.h"
#include "ChatInputBox.h"
#include "ChatLogWriter.h"
#include "ChatMembership.h"
#include "ChatMessageView.h"
#include "ChatRightTabs.h"
#include "ChatSendRight.h"
#include "ChatTextLimit.h"
#include "ChatVisitorReplies.h"
#include "CompressThread.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "MessageFont.h"
#include "MessageText.h"
#include "NoticeLine.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SignInValues.h"
#include "TimeTexts.h"
#include "WindowWatch.h"

namespace {

constexpr COLORREF kHeaderColour = RGB(0, 129, 64);
constexpr int kHeaderHeight = 200;
constexpr std::int32_t kSendingDisabled = 4;
// Counted in UTF-16 units after each line feed has become two characters: 598 characters and one
// line break make 600 and pass, 599 and one break make 601 and are refused.
constexpr int kVisitorTextLimit = 600;

// Empty while no user's folder is known.
QString SendFolder() {
  const QString user = SessionPaths::UserFolder();
  return user.isEmpty() ? QString() : user + QStringLiteral("/sendpic");
}

}  // namespace

void CChatDlg::AppendNotice(const QString& text) {
  AppendHistoryLine(text, kNoticeColour, kNoticeHeight);
  if (m_input) m_input->setFocus();
}

void CChatDlg::AddInputItem(std::int32_t itemId, const InputItem& item) {
  m_inputBox->AddItem(itemId, item);
}

// True means the caller must stop. The focus goes back to the input, so the user can go on with
// the text that was held back.
bool CChatDlg::SendBarred(const QString& failedWork) {
  if (!m_sendRight->Barred(false, failedWork)) return false;
  if (m_input) m_input->setFocus();
  return true;
}

// Runs the checks in order and stops at the first that refuses. What was typed stays in the input
// then, because the clearing is left to SendComposed. Messages are reported read ahead of the
// refusals, so an attempt that is turned down below still reports them.
void CChatDlg::SendChatMessage() {
  if (!m_input || SendWaitsForPictures()) return;
  m_attention->ReportMessagesRead();
  if (LoginResultCode.load() == kSendingDisabled) {
    AppendNotice(QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！\r\n"));
    return;
  }
  if (!SignedIn()) {
    AppendNotice(QStringLiteral("您还未登录！\r\n"));
    return;
  }
  // A visitor who left or was handed to a colleague is told so by the check itself.
  if (!m_visitorReplies->Replyable()) return;
  const bool group = ChatSizes::IsGroupKind(m_chat.Kind());
  // With two members or fewer the invitation is offered instead of sending; a third member is
  // needed to get past this check.
  if (group && m_chat.MemberIds().size() <= 2) {
    m_membership->OfferInvitation(2);
    return;
  }
  if (SendBarred()) return;
  // Text and pictures are read from the input inside the callback, when the pictures are ready,
  // and not at the moment the user asked to send.
  m_inputBox->SendWhenPicturesReady([this] { ComposeAndSend(); });
}

// The description is put in brackets only when there is one: a name A with the description B gives
// "A(B)  " and then the time, without it "A  " and the time.
void CChatDlg::AppendOwnHeader(std::int64_t now) {
  const ContactInfo& own = ContactModelCalls::Current().OwnRecord();
  QString header = own.m_strName;
  header += own.m_strDescription.isEmpty() ? QStringLiteral("  ")
                                           : QStringLiteral("(%1)  ").arg(own.m_strDescription);
  header += FormatMessageTime(0, now) + QStringLiteral("\r\n");
  AppendHistoryLine(header, kHeaderColour, kHeaderHeight);
}

// Takes everything the message needs out of the input into one object, so the later steps no
// longer read the input. A message without pending pictures goes at once; otherwise the worker
// prepares them and OnOutgoingPrepared finishes the sending.
void CChatDlg::ComposeAndSend() {
  const bool visitor = m_chat.Kind() == ChatKind::Visitor;
  const QString sendFolder = ::SendFolder();
  auto message = std::make_unique<OutgoingMessage>(ComposeOutgoingText(
      m_input->toPlainText(), m_input->EmbeddedObjects(), m_inputBox->Items(), sendFolder));
  // Line ends as the log and the limit count them.
  QString text = message->text;
  text.replace(u'\n', QStringLiteral("\r\n"));
  if (visitor && m_chat.VisitorType() == 1 && text.size() > kVisitorTextLimit) {
    AppendNotice(QStringLiteral("字数超过600限制，无法发送！\r\n"));
    return;
  }
  if (text.isEmpty()) {
    AppendNotice(QStringLiteral("请输入聊天信息！\r\n"));
    return;
  }
  // This limit counts UTF-8 bytes of the text with its single line feeds, the same bytes
  // SendComposed puts in the request. A common Chinese character takes three, so 100 of them count
  // 300.
  if (static_cast<std::size_t>(message->text.toUtf8().size()) > kMaxChatTextBytes) {
    AppendNotice(QStringLiteral("消息过长，无法发送！\r\n"));
    return;
  }
  if (message->pending.empty()) {
    SendComposed(*message);
    return;
  }
  // The pictures are copied into sendpic away from the window; the message goes when they are.
  if (!sendFolder.isEmpty()) QDir().mkpath(sendFolder);
  // The kind of chat is captured by value because the function may run after this method has
  // returned. A visitor's picture is scaled on top of the compression.
  std::function<QString(const QString&)> prepare = [visitor](const QString& path) {
    const QString compressed = GetCompressedPicture(path);
    return visitor ? ScaledForVisitor(compressed) : compressed;
  };
  // Once queued, the message belongs to the worker and must not be touched here. If queuing fails
  // it is still held here, so the pictures are prepared on the spot, with the window waiting, and
  // the message is sent directly.
  if (QueuePicturePreparation(GetSafeHwnd(), message, prepare)) {
    m_inputBox->SetPreparing(true);
    return;
  }
  PreparePictures(*message, prepare);
  SendComposed(*message);
}

// The preparing state is ended first, so the input leaves it even when no message comes with the
// notification. The message taken from lParam is owned here and freed on return.
LRESULT CChatDlg::OnOutgoingPrepared(WPARAM, LPARAM lParam) {
  m_inputBox->SetPreparing(false);
  if (const std::unique_ptr<OutgoingMessage> message = kMsgOutgoingPrepared.Take(lParam))
    SendComposed(*message);
  return 0;
}

// The last step of all three ways through ComposeAndSend. It shows the own copy, sends the
// request, writes the log row and only then clears the input; one value of now serves both header
// and log, so their times agree.
void CChatDlg::SendComposed(const OutgoingMessage& message) {
  const bool visitor = m_chat.Kind() == ChatKind::Visitor;
  const QByteArray utf8 = message.text.toUtf8();
  const std::int64_t now = ChatClock::Now();
  AppendOwnHeader(now);
  m_messageView->AppendOwnBody(message.text, message.pictureCodes, StyleStringOf(Font()));

  const std::array<std::uint8_t, 80> font = FontRecordOf(Font(), false).ToBytes();
  const QString style = StyleStringOf(Font());
  const QString logText = ConvertInsPic2Tags(ConvertInsPicTags(::SendFolder(), message.text, -1));
  const std::int32_t ownId = m_chat.OwnId();
  const ChatConversation::Address address = m_chat.MessageAddress();
  ::SendChatMessage(address.kind, static_cast<std::uint32_t>(ownId), address.receivers,
                    message.pictures, utf8, font, visitor ? 270 : 74);
  LogWrite written = LogWrite::Stored;
  if (ChatSizes::IsGroupKind(m_chat.Kind())) {
    written = ChatLogWriter::SaveToMultiLog(m_chat, ownId, 1, style, logText, now);
    if (m_chat.Kind() == ChatKind::MultiPerson)
      ContactPaneCalls::Current().TouchRecentGroup(m_chat.CreatorId(), m_chat.ChatId());
  } else {
    written = ChatLogWriter::SaveToSingleLog(
        ownId, m_chat.PeerId(),
        visitor ? ChatLogWriter::kVisitorMessage : ChatLogWriter::kOrdinaryMessage, 1, style,
        logText, now);
  }
  // The request has already gone, so a failed log write is only reported. The input is cleared in
  // either case, as text left there would invite sending the same message twice.
  if (written == LogWrite::Failed)
    AppendHistoryLine(QStringLiteral("消息已发送，但未能保存到消息记录！\r\n"), kNoticeColour,
                      kNoticeHeight);
  else
    m_rightTabs->HistoryMessageStored();
  m_inputBox->Clear(InputFormat(Font()));
  m_input->setFocus();
  if (!m_history->IsScrolledToBottom()) {
    QScrollBar* bar = m_history->verticalScrollBar();
    bar->setValue(bar->maximum());
    m_history->HidePopup();
  }
}

// Does nothing unless a line is set in the environment, the window watch is active and the chat is
// one to one. The line goes through SendChatMessage, so the usual checks apply to it. The timers
// have the window as context and do not fire once it is destroyed.
void CChatDlg::SendDemoLine() {
  const QString line = qEnvironmentVariable("PELQUARDO_DEMO_LINE");
  if (line.isEmpty() || !WindowWatch::Active() || m_chat.Kind() != ChatKind::OneToOne) return;
  m_input->setPlainText(line);
  SendChatMessage();
  const QString file = qEnvironmentVariable("PELQUARDO_DEMO_FILE");
  if (!file.isEmpty()) m_files->OnDropFiles({file});
  if (qEnvironmentVariable("PELQUARDO_DEMO_HISTORY") != u"1") return;
  // Behind the recording the showing queues: then the pane opens and the window is recorded
  // once more.
  QTimer::singleShot(0, this, [this] {
    QTimer::singleShot(0, this, [this] {
      m_rightTabs->OpenHistory(1);
      WindowWatch::Capture(this);
    });
  });
}

// Neither the input nor the message view is touched, so a text the user is typing stays as it is.
// With sending disabled it returns without a notice, since nobody pressed send.
void CChatDlg::SendAutoReply(const QString& phrase) {
  if (LoginResultCode.load() == kSendingDisabled) return;
  const QString text = QStringLiteral("[自动回复]") + phrase;
  const QByteArray utf8 = text.toUtf8();
  const QString style = StyleStringOf(Font());
  const std::int64_t now = ChatClock::Now();
  const QString logText =
      ConvertInsPicTags(SessionPaths::UserFolder() + QStringLiteral("/sendpic"), text, -1);
  const auto own = static_cast<std::uint32_t>(m_chat.OwnId());
  const bool group = ChatSizes::IsGroupKind(m_chat.Kind());
  const bool visitor = m_chat.Kind() == ChatKind::Visitor;
  const ChatConversation::Address address = m_chat.MessageAddress();
  // Only a person's conversation marks the reply as automatic.
  ::SendChatMessage(address.kind, own, address.receivers, {}, utf8,
                    FontRecordOf(Font(), !group).ToBytes(), visitor ? 270 : 74);
  if (group) {
    ChatLogWriter::SaveToMultiLog(m_chat, m_chat.OwnId(), 1, style, logText, now);
    return;
  }
  ChatLogWriter::SaveToSingleLog(
      m_chat.OwnId(), m_chat.PeerId(),
      visitor ? ChatLogWriter::kVisitorMessage : ChatLogWriter::kOrdinaryMessage, 1, style, logText,
      now);
}
