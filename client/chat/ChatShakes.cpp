/*
 * Sends a window shake to the conversation's partner and shows one that arrives. Sending passes a
 * chain of checks, each ending the attempt, before the request goes out; only then do the message
 * view and the log get their line and the window jumps. A received shake always gets its line and
 * log entry, but the jump depends on the user's setting and on the window having been created. The
 * times of sent shakes are shared by all conversation windows, while each window has its own
 * animation.
 */
#include "ChatShakes.h"

#include <QWidget>

#include <map>

#include "ChatClock.h"
#include "ChatLogWriter.h"
#include "ChatShakeAnimation.h"
#include "ChatWindowSizes.h"
#include "ContactDirectory.h"
#include "NoticeLine.h"
#include "NoticeRequests.h"
#include "SignInValues.h"
#include "TimeTexts.h"
#include "UserSetup.h"

namespace {

// In seconds: after a shake at 100, one at 109 is refused and one at 110 goes.
constexpr std::int64_t kShakeInterval = 10;
constexpr std::int32_t kSendingDisabled = 4;

// When the user last shook each partner (seconds since 1970), for the whole run.
std::map<std::int32_t, std::int64_t>& LastShakeTimes() {
  // Keyed by partner and not held by a window, so closing and reopening a conversation does not
  // shorten the wait.
  static std::map<std::int32_t, std::int64_t> times;
  return times;
}

}  // namespace

ChatShakes::ChatShakes(QWidget& window, const ChatConversation& chat, WindowCalls calls)
    : m_window(window),
      m_chat(chat),
      m_calls(std::move(calls)),
      m_jump(std::make_unique<ChatShakeAnimation>(window)) {}

ChatShakes::~ChatShakes() = default;

bool ChatShakes::Shaking() const {
  return m_jump->Running();
}

void ChatShakes::SendShake() {
  if (LoginResultCode.load() == kSendingDisabled) {
    m_calls.notice(QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！\r\n"));
    return;
  }
  if (ChatSizes::IsGroupKind(m_chat.Kind())) return;
  if (m_calls.sendBarred()) return;
  const std::int32_t partner = m_chat.PeerId();
  // Ends silently, as there is nobody else to shake.
  if (partner == 0 || partner == m_chat.OwnId()) return;
  const std::int64_t now = ChatClock::Now();
  const auto last = LastShakeTimes().find(partner);
  if (last != LastShakeTimes().end() && now - last->second < kShakeInterval) {
    m_calls.tip(QStringLiteral("您发送窗口抖动过于频繁，请稍候再发。"));
    return;
  }
  ContactInfo peer;
  ContactDirectory::Current().GetContactInfo(partner, peer, true);
  if (peer.m_nState == 0) {
    // Nothing went: the user is told, and may try again when the partner is back.
    m_calls.notice(QStringLiteral("对方不在线，窗口抖动未发送。\r\n"));
    return;
  }
  // Recorded only once every check has passed, so a refused attempt does not start the wait again.
  LastShakeTimes()[partner] = now;
  SendWindowShake(static_cast<std::uint32_t>(m_chat.OwnId()), static_cast<std::uint32_t>(partner));
  const QString line =
      QStringLiteral("%1\n您发送了一个窗口抖动\r\n").arg(FormatMessageTime(0, now));
  m_calls.line(line);
  if (ChatLogWriter::SaveNoticeToSingleLog(partner, QString::fromUtf16(kNoticeStyle), line, now) ==
      LogWrite::Failed) {
    m_calls.line(QStringLiteral("未能保存到消息记录！\r\n"));
  }
  // Comes before the jump, because the animation takes the window's place at its start as the one
  // to return to.
  if (m_window.isMinimized()) m_calls.showAndActivate();
  m_jump->Start();
  m_calls.viewToEnd();
}

void ChatShakes::OnShakeReceived() {
  if (m_window.isMinimized()) m_calls.showAndActivate();
  const bool shown = UserSetup::Instance().shake == 1;
  const QString text = shown ? QStringLiteral("给您发送了一个窗口抖动")
                             : QStringLiteral("给您发送了一个窗口抖动，已为您屏蔽");
  ContactInfo peer;
  ContactDirectory::Current().GetContactInfo(m_chat.PeerId(), peer, true);
  // Without a contact record (m_nId of -1) the peer's number stands in for the name, written
  // unsigned.
  const QString name = peer.m_nId == -1
                           ? QString::number(static_cast<std::uint32_t>(m_chat.PeerId()))
                           : peer.m_strName;
  const std::int64_t now = ChatClock::Now();
  const QString line = QStringLiteral("%1\n%2 %3\r\n").arg(FormatMessageTime(0, now), name, text);
  if (m_chat.State().created) {
    m_calls.line(line);
  } else {
    // The window shows it when it is first shown.
    PendingChatItem kept;
    kept.kind = PendingChatItem::kColouredNotice;
    kept.text = line;
    kept.colour = kNoticeColour;
    m_calls.keep(kept);
  }
  // Logged without the time in the text, which is passed separately, and also when the shake is
  // blocked or the window not yet created.
  ChatLogWriter::SaveNoticeToSingleLog(m_chat.PeerId(), QString::fromUtf16(kNoticeStyle),
                                       QStringLiteral("%1 %2").arg(name, text), now);
  if (!shown || !m_chat.State().created) return;
  m_calls.viewToEnd();
  m_jump->Start();
}
