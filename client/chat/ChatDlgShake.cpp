// The conversation window's shakes (sent at most once every 10 seconds to a partner, received
// with a notice and, when the user shows shakes, the window jumping for 420 ms) and the
// automatic reply it sends for the user.

#include <QScrollBar>

#include <map>

#include "ChatClock.h"
#include "ChatDlg.h"
#include "ChatLogWriter.h"
#include "ChatShakeAnimation.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "MessageFont.h"
#include "MessageText.h"
#include "NoticeLine.h"
#include "NoticeRequests.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SignInValues.h"
#include "TimeTexts.h"
#include "UserSetup.h"

namespace {

// In seconds, compared with less-than: after a shake at 1000 another at 1009 is refused and one at
// 1010 goes.
constexpr std::int64_t kShakeInterval = 10;
constexpr std::int32_t kSendingDisabled = 4;

// When the user last shook each partner (seconds since 1970), for the whole run.
std::map<std::int32_t, std::int64_t>& LastShakeTimes() {
  // One map serves every conversation window, so closing and reopening a chat does not reset a
  // partner's interval. It is lost when the program ends.
  static std::map<std::int32_t, std::int64_t> times;
  return times;
}

}  // namespace

// Each check returns before anything is sent, and the partner's time is stored only after the last
// of them. A refused attempt therefore never starts or lengthens the interval.
void CChatDlg::SendShake() {
  if (LoginResultCode.load() == kSendingDisabled) {
    AppendNotice(QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！\r\n"));
    return;
  }
  if (ChatSizes::IsGroupKind(m_chat.Kind())) return;
  // A true result does not end the method by itself: its notice is shown, but the shake still goes
  // when some receiver remains allowed. Only an empty list of allowed receivers stops it.
  if (CheckSendRight(false)) {
    if (!m_sendRightNotice.isEmpty())
      AppendHistoryLine(m_sendRightNotice, kNoticeColour, kNoticeHeight);
    if (m_allowedReceivers.empty()) {
      if (m_input) m_input->setFocus();
      return;
    }
  }
  const std::int32_t partner = m_chat.PeerId();
  // A shake needs another person at the other end, so a missing partner id and the user's own id
  // are both dropped silently.
  if (partner == 0 || partner == m_chat.OwnId()) return;
  const std::int64_t now = ChatClock::Now();
  const auto last = LastShakeTimes().find(partner);
  if (last != LastShakeTimes().end() && now - last->second < kShakeInterval) {
    ShowNoShakeTip(QStringLiteral("您发送窗口抖动过于频繁，请稍候再发。"));
    return;
  }
  ContactInfo peer;
  ContactDirectory::Current().GetContactInfo(partner, peer, true);
  if (peer.m_nState == 0) {
    // Nothing went: the user is told, and may try again when the partner is back.
    AppendNotice(QStringLiteral("对方不在线，窗口抖动未发送。\r\n"));
    return;
  }
  // Stored just before the request, so a second click within the interval finds the entry. The
  // index operator adds a partner's first entry or overwrites the earlier time.
  LastShakeTimes()[partner] = now;
  SendWindowShake(static_cast<std::uint32_t>(m_chat.OwnId()), static_cast<std::uint32_t>(partner));
  const QString line =
      QStringLiteral("%1\n您发送了一个窗口抖动\r\n").arg(FormatMessageTime(0, now));
  AppendHistoryLine(line, kNoticeColour, kNoticeHeight);
  if (ChatLogWriter::SaveNoticeToSingleLog(partner, QString::fromUtf16(kNoticeStyle), line, now) ==
      LogWrite::Failed) {
    AppendHistoryLine(QStringLiteral("未能保存到消息记录！\r\n"), kNoticeColour, kNoticeHeight);
  }
  // A minimized window is brought back before the animation starts, as its movement could not be
  // seen otherwise.
  if (isMinimized()) ShowAndActivate();
  m_shake->Start();
  if (m_history) {
    m_history->verticalScrollBar()->setValue(m_history->verticalScrollBar()->maximum());
    m_history->HidePopup();
  }
}

// The setting decides only about the jump and the wording: a blocked shake still restores a
// minimized window, leaves its notice and is logged.
void CChatDlg::OnShakeReceived() {
  if (isMinimized()) ShowAndActivate();
  const bool shown = UserSetup::Instance().shake == 1;
  const QString text = shown ? QStringLiteral("给您发送了一个窗口抖动")
                             : QStringLiteral("给您发送了一个窗口抖动，已为您屏蔽");
  ContactInfo peer;
  ContactDirectory::Current().GetContactInfo(m_chat.PeerId(), peer, true);
  // A partner missing from the directory comes back with id -1 and is shown by number. The cast to
  // unsigned keeps an id above 2147483647 from appearing negative.
  const QString name = peer.m_nId == -1
                           ? QString::number(static_cast<std::uint32_t>(m_chat.PeerId()))
                           : peer.m_strName;
  const std::int64_t now = ChatClock::Now();
  const QString line = QStringLiteral("%1\n%2 %3\r\n").arg(FormatMessageTime(0, now), name, text);
  if (m_chat.State().created) {
    AppendHistoryLine(line, kNoticeColour, kNoticeHeight);
  } else {
    // The window shows it when it is first shown.
    PendingChatItem kept;
    kept.kind = PendingChatItem::kColouredNotice;
    kept.text = line;
    kept.colour = kNoticeColour;
    QueueOfflineMessage(kept);
  }
  // The time is handed over separately here, so the logged text has only name and wording. The row
  // is written whether the notice was shown at once or queued.
  ChatLogWriter::SaveNoticeToSingleLog(m_chat.PeerId(), QString::fromUtf16(kNoticeStyle),
                                       QStringLiteral("%1 %2").arg(name, text), now);
  // A window that has not been created has nothing to move yet; for it the queued notice is all
  // that remains of the shake.
  if (!shown || !m_chat.State().created) return;
  if (m_history) {
    m_history->verticalScrollBar()->setValue(m_history->verticalScrollBar()->maximum());
    m_history->HidePopup();
  }
  m_shake->Start();
}

void CChatDlg::SendAutoReply(const QString& phrase) {
  if (LoginResultCode.load() == kSendingDisabled) return;
  const QString text = QStringLiteral("[自动回复]") + phrase;
  const QByteArray utf8 = text.toUtf8();
  const QString style = StyleStringOf(Font());
  const std::int64_t now = ChatClock::Now();
  // The log gets its own form of the text, with picture codes converted against the user's sendpic
  // folder, while the request below carries the unconverted text.
  const QString logText =
      ConvertInsPicTags(SessionPaths::UserFolder() + QStringLiteral("/sendpic"), text, -1);
  const auto own = static_cast<std::uint32_t>(m_chat.OwnId());
  const bool group = ChatSizes::IsGroupKind(m_chat.Kind());
  const bool visitor = m_chat.Kind() == ChatKind::Visitor;
  const ChatConversation::Address address = m_chat.MessageAddress();
  // Only a person's conversation marks the reply as automatic.
  ::SendChatMessage(address.kind, own, address.receivers, {}, utf8,
                    FontRecordOf(Font(), !group).ToBytes(), visitor ? 270 : 74);
  // A group's row is filed under the conversation itself, a single chat's under the partner's id,
  // with a visitor's message marked by its own type.
  if (group) {
    ChatLogWriter::SaveToMultiLog(m_chat, m_chat.OwnId(), 1, style, logText, now);
    return;
  }
  ChatLogWriter::SaveToSingleLog(
      m_chat.OwnId(), m_chat.PeerId(),
      visitor ? ChatLogWriter::kVisitorMessage : ChatLogWriter::kOrdinaryMessage, 1, style, logText,
      now);
}
