/*
 * Routes the main window's mail and tip messages, from construction on, to the button caption, the
 * new-mail tip with its sound, or the tray bubble.
 */
#include "MailNotices.h"

#include "ConnectionMessages.h"
#include "IncomingMessages.h"
#include "MainWindowMessages.h"
#include "TipMessage.h"
#include "TipsCalls.h"
#include "UserSetup.h"

namespace {

// The text of a new-mail message; the message may come without one.
QString TextOf(UINT message, LPARAM lParam) {
  const std::unique_ptr<QString> text = Msg<QString>{message}.Take(lParam);
  return text ? *text : QString();
}

}  // namespace

CMailNotices::CMailNotices(std::function<void(const QString&)> showCaption,
                           MessageRoutes& routes)
    : m_showCaption(std::move(showCaption)), m_routes(routes) {
  m_routes.On(kMsgUnreadCount, [this](WPARAM count, LPARAM) {
    // Only the low 32 bits count, read as signed: 0xFFFFFFFF becomes -1, which leaves the caption
    // as it is.
    OnMailCount(static_cast<std::int32_t>(static_cast<std::uint32_t>(count)));
  });
  m_routes.OnFamily({kMsgNewMail, kMsgNewMail2}, [this](UINT message, WPARAM, LPARAM lParam) {
    OnMailEvent(message == kMsgNewMail ? 8 : 9, TextOf(message, lParam));
  });
  m_routes.On(kMsgShowTip, [](WPARAM, std::unique_ptr<TipText> tip) {
    TipsCalls::Current().ShowNoticeBubble(tip->title, tip->text);
  });
}

std::optional<QString> CMailNotices::MailCountCaption(int count) {
  if (count < 0) return std::nullopt;
  if (count == 0) return QString();
  return QString::number(std::min(count, 99));
}

void CMailNotices::OnMailCount(int count) {
  const std::optional<QString> caption = MailCountCaption(count);
  // Tests whether there is a caption, not whether it has text: a count of 0 gives an empty string,
  // which is still passed on and clears the button.
  if (caption && m_showCaption) m_showCaption(*caption);
}

void CMailNotices::OnMailEvent(int kind, const QString& text) {
  TipsCalls::Current().QueueNewMailEvent(kind, text);
  // The event is queued whatever the sound setting; voiceOn decides only about the sound.
  if (UserSetup::Instance().voiceOn == 1) PlayMessageSound();
}
