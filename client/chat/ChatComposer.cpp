// What a conversation window sends: the checks that may refuse a message, the wait for the
// picture worker, the text with its codes and pictures, the own copy in the message view, the
// request and the chat log row; the automatic reply sent for the user; and the parts that put
// things into the input or send beside it.

#include "ChatComposer.h"

#include <QDir>
#include <QScrollBar>
#include <QTimer>

#include <array>

#include "ChatClock.h"
#include "ChatConversation.h"
#include "ChatElementIds.h"
#include "ChatFontBar.h"
#include "ChatInputBox.h"
#include "ChatKind.h"
#include "ChatLogWriter.h"
#include "ChatOutgoing.h"
#include "ChatPictures.h"
#include "ChatSendRight.h"
#include "ChatShakes.h"
#include "ChatTextLimit.h"
#include "CompressThread.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "ExControl.h"
#include "MessageFont.h"
#include "MessageText.h"
#include "NoticeLine.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SignInValues.h"
#include "TimeTexts.h"
#include "WindowWatch.h"
#include "Wnd.h"

namespace {

// Heights in the message view are twips, twentieths of a point, so the 200 used with this colour
// is 10 points.
constexpr COLORREF kHeaderColour = RGB(0, 129, 64);
constexpr int kHeaderHeight = 200;
// A sign-in result of this value stops a typed message with a notice and an automatic reply
// silently.
constexpr std::int32_t kSendingDisabled = 4;
// Applies to visitors of type 1, and is counted in QString characters after each line break has
// become two of them.
constexpr int kVisitorTextLimit = 600;

// Empty while no user's folder is known.
QString SendFolder() {
  // The empty result has to be kept apart, because adding "/sendpic" to an empty folder would name
  // a directory at the root of the disk.
  const QString user = SessionPaths::UserFolder();
  return user.isEmpty() ? QString() : user + QStringLiteral("/sendpic");
}

}  // namespace

// The members are made in the order of their declaration, so the input box exists before
// ChatPictures receives a reference to it. The callbacks capture this and look their targets up
// when called, which keeps them valid although the window attaches its views later.
ChatComposer::ChatComposer(CWnd& window, ChatConversation& chat, const ChatFontBar& fontBar,
                           WindowCalls calls)
    : m_window(window),
      m_chat(chat),
      m_fontBar(fontBar),
      m_calls(std::move(calls)),
      m_inputBox(std::make_unique<ChatInputBox>()),
      m_pictures(std::make_unique<ChatPictures>(
          window, chat, *m_inputBox,
          ChatPictures::WindowCalls{[this](const QString& text) { m_calls.tip(text); },
                                    [this](const QString& text) { AppendNotice(text); },
                                    [this] { m_calls.showAndActivate(); }, [this] { FocusInput(); },
                                    [this] {
                                      // The element is looked up at each call and may be absent;
                                      // the empty rectangle then tells the capture menu that there
                                      // is no button to open at.
                                      const CExControl* button =
                                          m_calls.element(ChatElement::kScreenCapture);
                                      return button ? button->ClientRect() : QRect();
                                    }})),
      m_sendRight(
          std::make_unique<ChatSendRight>(chat, [this](const QString& line) { NoticeLine(line); })),
      m_shakes(std::make_unique<ChatShakes>(
          window, chat,
          ChatShakes::WindowCalls{
              [this](const QString& text) { AppendNotice(text); },
              [this](const QString& line) { NoticeLine(line); },
              [this](const QString& text) { m_calls.tip(text); }, [this] { return SendBarred(); },
              [this] { m_calls.showAndActivate(); },
              [this](const PendingChatItem& item) { m_calls.keep(item); },
              [this] {
                // After a jump of the window the view is scrolled to its end, so that the newest
                // line shows. The view is null until the window makes its controls, and then
                // nothing is scrolled.
                CRichEditCtrlEx* history = m_calls.history();
                if (!history) return;
                history->verticalScrollBar()->setValue(history->verticalScrollBar()->maximum());
                history->HidePopup();
              }})) {}

ChatComposer::~ChatComposer() = default;

// Has to run before anything is composed: ComposeAndSend and SendComposed use m_input without
// testing it. The composer and its input box share this one view.
void ChatComposer::Attach(CRichEditCtrlEx& input) {
  m_input = &input;
  m_inputBox->Attach(input);
}

// Leaves the focus where it is, unlike AppendNotice, so parts can report a result without pulling
// the user out of another control.
void ChatComposer::NoticeLine(const QString& line) {
  m_calls.line(line, kNoticeColour, kNoticeHeight);
}

void ChatComposer::FocusInput() {
  if (m_input) m_input->setFocus();
}

void ChatComposer::AppendNotice(const QString& text) {
  NoticeLine(text);
  FocusInput();
}

void ChatComposer::AddInputItem(std::int32_t itemId, const InputItem& item) {
  m_inputBox->AddItem(itemId, item);
}

const std::map<std::int32_t, InputItem>& ChatComposer::InputItems() const {
  return m_inputBox->Items();
}

void ChatComposer::SetPackTicket(int ticket) {
  m_inputBox->SetPackTicket(ticket);
}

bool ChatComposer::SendWaitsForPictures() const {
  return m_inputBox->WaitsForPictures();
}

bool ChatComposer::SendBarred(const QString& failedWork) {
  if (!m_sendRight->Barred(false, failedWork)) return false;
  FocusInput();
  return true;
}

void ChatComposer::SendChatMessage() {
  // While one message waits for its pictures, a further press of the send key is dropped, so the
  // same input cannot be composed twice.
  if (!m_input || SendWaitsForPictures()) return;
  // Done before the refusals below, so even a message that is refused reports the conversation
  // read.
  m_calls.reportRead();
  if (LoginResultCode.load() == kSendingDisabled) {
    AppendNotice(QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！\r\n"));
    return;
  }
  if (!m_calls.signedIn()) {
    AppendNotice(QStringLiteral("您还未登录！\r\n"));
    return;
  }
  // A visitor who left or was handed to a colleague is told so by the check itself.
  if (!m_calls.replyable()) return;
  // The member-id list starts with the creator and the chat id, so a size of 2 means nobody else
  // is there: {7, 31} offers the invitation, {7, 31, 12} goes on to the send.
  const bool group = ChatSizes::IsGroupKind(m_chat.Kind());
  if (group && m_chat.MemberIds().size() <= 2) {
    m_calls.offerInvitation();
    return;
  }
  if (SendBarred()) return;
  // The input is read inside the callback and not here, so the text and the pictures are taken as
  // they are once the pictures are ready.
  m_inputBox->SendWhenPicturesReady([this] { ComposeAndSend(); });
}

void ChatComposer::AppendOwnHeader(std::int64_t now) {
  // The line reads "Name(description)  time", or "Name  time" when the own record has no
  // description.
  const ContactInfo& own = ContactModelCalls::Current().OwnRecord();
  QString header = own.m_strName;
  header += own.m_strDescription.isEmpty() ? QStringLiteral("  ")
                                           : QStringLiteral("(%1)  ").arg(own.m_strDescription);
  header += FormatMessageTime(0, now) + QStringLiteral("\r\n");
  m_calls.line(header, kHeaderColour, kHeaderHeight);
}

// Takes the input apart, runs the checks on its content and then picks one of three ways to
// SendComposed: at once without pictures, through the picture copier, or with the pictures
// prepared right here. A refusal returns before the input is cleared, so the user can shorten the
// text and send again.
void ChatComposer::ComposeAndSend() {
  const bool visitor = m_chat.Kind() == ChatKind::Visitor;
  const QString sendFolder = ::SendFolder();
  auto message = std::make_unique<OutgoingMessage>(ComposeOutgoingText(
      m_input->toPlainText(), m_input->EmbeddedObjects(), m_inputBox->Items(), sendFolder));
  // Line ends as the log and the limit count them.
  QString text = message->text;
  // This copy serves the visitor limit and the empty check; the message itself keeps its own line
  // ends. For example "a\nb" counts as four characters here.
  text.replace(u'\n', QStringLiteral("\r\n"));
  // Exactly 600 characters pass. 599 characters with one line break among them come to 601 after
  // the replacement, because 599 letters and two for the break are counted, and are refused.
  if (visitor && m_chat.VisitorType() == 1 && text.size() > kVisitorTextLimit) {
    AppendNotice(QStringLiteral("字数超过600限制，无法发送！\r\n"));
    return;
  }
  if (text.isEmpty()) {
    AppendNotice(QStringLiteral("请输入聊天信息！\r\n"));
    return;
  }
  // Measured in UTF-8 bytes, as the request carries them: a common Chinese character takes three
  // bytes but counts as one in a QString.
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
  // Captures the visitor flag by value, since the copier may call this after the function has
  // returned.
  std::function<QString(const QString&)> prepare = [visitor](const QString& path) {
    const QString compressed = GetCompressedPicture(path);
    return visitor ? ScaledForVisitor(compressed) : compressed;
  };
  // On true the record has gone to the copier and comes back through OnOutgoingPrepared, so it
  // must not be used here any more. On false it is still held here and the pictures are prepared
  // on this thread, which blocks the window meanwhile.
  if (QueuePicturePreparation(m_window.GetSafeHwnd(), message, prepare)) {
    m_inputBox->SetPreparing(true);
    return;
  }
  PreparePictures(*message, prepare);
  SendComposed(*message);
}

void ChatComposer::OnOutgoingPrepared(LPARAM lParam) {
  // Cleared before the record is looked at, so an empty record cannot leave the input box in its
  // preparing state.
  m_inputBox->SetPreparing(false);
  // Take turns the message parameter back into an owned record, which is freed when this block
  // ends.
  if (const std::unique_ptr<OutgoingMessage> message = kMsgOutgoingPrepared.Take(lParam))
    SendComposed(*message);
}

void ChatComposer::SendComposed(const OutgoingMessage& message) {
  const bool visitor = m_chat.Kind() == ChatKind::Visitor;
  const QByteArray utf8 = message.text.toUtf8();
  // One time is read for both the header line and the log row, so the two agree.
  const std::int64_t now = ChatClock::Now();
  const ChatFont& chatFont = m_fontBar.Font();
  AppendOwnHeader(now);
  m_calls.appendOwnBody(message.text, message.pictureCodes, StyleStringOf(chatFont));

  const std::array<std::uint8_t, 80> font = FontRecordOf(chatFont, false).ToBytes();
  const QString style = StyleStringOf(chatFont);
  // The log gets the text with its picture codes turned into tags, while the request above the log
  // write carries the codes as composed.
  const QString logText = ConvertInsPic2Tags(ConvertInsPicTags(::SendFolder(), message.text, -1));
  const std::int32_t ownId = m_chat.OwnId();
  const ChatConversation::Address address = m_chat.MessageAddress();
  ::SendChatMessage(address.kind, static_cast<std::uint32_t>(ownId), address.receivers,
                    message.pictures, utf8, font, visitor ? 270 : 74);
  LogWrite written = LogWrite::Stored;
  if (ChatSizes::IsGroupKind(m_chat.Kind())) {
    written = ChatLogWriter::SaveToMultiLog(m_chat, ownId, 1, style, logText, now);
    // A multi-person session moves in the list of recent groups with each message sent; a public
    // group is not entered there.
    if (m_chat.Kind() == ChatKind::MultiPerson)
      ContactPaneCalls::Current().TouchRecentGroup(m_chat.CreatorId(), m_chat.ChatId());
  } else {
    written = ChatLogWriter::SaveToSingleLog(
        ownId, m_chat.PeerId(),
        visitor ? ChatLogWriter::kVisitorMessage : ChatLogWriter::kOrdinaryMessage, 1, style,
        logText, now);
  }
  // The request has already gone out at this point, so a failed log write is told to the user as
  // such and does not count as a failed send.
  if (written == LogWrite::Failed)
    NoticeLine(QStringLiteral("消息已发送，但未能保存到消息记录！\r\n"));
  else
    m_calls.historyStored();
  m_inputBox->Clear(InputFormat(chatFont));
  m_input->setFocus();
  // Used without a test: the window makes the message view before the input, so a message that was
  // typed implies the view.
  CRichEditCtrlEx* history = m_calls.history();
  if (!history->IsScrolledToBottom()) {
    QScrollBar* bar = history->verticalScrollBar();
    bar->setValue(bar->maximum());
    history->HidePopup();
  }
}

void ChatComposer::SendDemoLine() {
  const QString line = qEnvironmentVariable("PELQUARDO_DEMO_LINE");
  if (line.isEmpty() || !WindowWatch::Active() || m_chat.Kind() != ChatKind::OneToOne) return;
  m_input->setPlainText(line);
  SendChatMessage();
  const QString file = qEnvironmentVariable("PELQUARDO_DEMO_FILE");
  if (!file.isEmpty()) m_calls.dropFiles({file});
  if (qEnvironmentVariable("PELQUARDO_DEMO_HISTORY") != u"1") return;
  // Behind the recording the showing queues: then the pane opens and the window is recorded
  // once more.
  QTimer::singleShot(0, &m_window, [this] {
    QTimer::singleShot(0, &m_window, [this] {
      m_calls.openHistory();
      WindowWatch::Capture(&m_window);
    });
  });
}

// Goes straight to the request and the log: nothing is read from the input, no picture is prepared
// and the input is not cleared.
void ChatComposer::SendAutoReply(const QString& phrase) {
  if (LoginResultCode.load() == kSendingDisabled) return;
  const QString text = QStringLiteral("[自动回复]") + phrase;
  const QByteArray utf8 = text.toUtf8();
  const ChatFont& chatFont = m_fontBar.Font();
  const QString style = StyleStringOf(chatFont);
  const std::int64_t now = ChatClock::Now();
  const QString logText =
      ConvertInsPicTags(SessionPaths::UserFolder() + QStringLiteral("/sendpic"), text, -1);
  const auto own = static_cast<std::uint32_t>(m_chat.OwnId());
  const bool group = ChatSizes::IsGroupKind(m_chat.Kind());
  const bool visitor = m_chat.Kind() == ChatKind::Visitor;
  const ChatConversation::Address address = m_chat.MessageAddress();
  // Only a person's conversation marks the reply as automatic.
  ::SendChatMessage(address.kind, own, address.receivers, {}, utf8,
                    FontRecordOf(chatFont, !group).ToBytes(), visitor ? 270 : 74);
  // A group's reply goes to the multi-person log under the conversation; the other kinds are
  // logged under the peer, a visitor with its own message type.
  if (group) {
    ChatLogWriter::SaveToMultiLog(m_chat, m_chat.OwnId(), 1, style, logText, now);
    return;
  }
  ChatLogWriter::SaveToSingleLog(
      m_chat.OwnId(), m_chat.PeerId(),
      visitor ? ChatLogWriter::kVisitorMessage : ChatLogWriter::kOrdinaryMessage, 1, style, logText,
      now);
}

void ChatComposer::SendShake() {
  m_shakes->SendShake();
}

bool ChatComposer::Shaking() const {
  return m_shakes->Shaking();
}

bool ChatComposer::InsertPictureFile(const QString& path) {
  return m_pictures->InsertPictureFile(path);
}

void ChatComposer::StartScreenCapture(int mode) {
  m_pictures->StartScreenCapture(mode);
}

void ChatComposer::OnEmoticonCommand() {
  CExControl* button = m_calls.element(ChatElement::kEmoticons);
  if (!button) return;
  // Owner and button id are set before each call, because the picker uses them to post its pick
  // back as a click on this same element.
  m_emoticonPicker.m_hOwner = m_window.GetSafeHwnd();
  m_emoticonPicker.m_nButtonId = ChatElement::kEmoticons;
  QRect rect;
  button->GetRect(rect);
  const std::optional<EmoticonPick> pick = m_emoticonPicker.OnOwnerClick(&m_window, rect, false);
  // The click that opens the picker brings no pick and ends here; the click posted back afterwards
  // brings one.
  if (!pick || !m_input) return;
  m_inputBox->InsertEmoticon(*pick);
  m_input->setFocus();
}
