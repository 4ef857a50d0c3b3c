/*
 * Turns a contact's shake into either a notice or a shaking chat window. Both outcomes begin
 * alike: the mute check, then finding or creating the conversation's window, whose handle they act
 * on. The blocked path writes its log row whether or not that window is shown, and adds a message
 * box record only when it is hidden.
 */
#include "IncomingShakes.h"

#include "ChatLogStatements.h"
#include "ChatWindows.h"
#include "ContactListFunctions.h"
#include "ContactSettings.h"
#include "IncomingMessageHost.h"
#include "MessageBoxHost.h"
#include "MessageBoxStore.h"
#include "NoticeLine.h"
#include "NoticeRecords.h"
#include "PendingNotices.h"
#include "ReceivedMessage.h"
#include "TimeTexts.h"
#include "UiThread.h"
#include "UserSetup.h"

namespace {

constexpr int kNoticeContent = 3;

}  // namespace

CIncomingShakes::CIncomingShakes(MessageBoxHost& box, IncomingMessageHost& host,
                                 CMessageBoxStore& store, std::function<std::int64_t()> now)
    : m_box(box), m_host(host), m_store(store), m_now(std::move(now)) {}

void CIncomingShakes::OnIncomingShake(std::unique_ptr<WindowShakeRecord> record) {
  PQ_ASSERT_UI_THREAD();
  if (!record) return;
  const auto sender = static_cast<std::int32_t>(record->senderId);
  if (IsMessageNoHint(0, record->senderId)) return;
  ChatWindows* windows = m_host.Windows();
  if (!windows) return;
  const UserSetup& setup = UserSetup::Instance();
  const ChatWindows::IncomingRules rules{setup.pop == 1, m_box.MessageBoxWindowOpen()};
  const ContactInfo contact = m_host.Contact(sender);
  // Read once, so the window lookup, the notice's text, its log row and its box record all carry
  // the same second.
  const std::int64_t now = m_now();
  auto window = windows->FindSingleChatWindowForIncoming(sender, now, -1, rules);
  if (!window)
    window = windows->CreateSingleChatWindow(1, sender, contact.m_nAvatar, now, false, rules);
  if (!window) return;
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  const HWND handle = window->window;

  // Both settings must be 0 to block: with shake 0 and pop 1 this branch is skipped and the window
  // still shakes.
  if (setup.shake == 0 && setup.pop == 0) {
    const QString text = QStringLiteral("%1\n%2 给您发送了一个窗口抖动，已为您屏蔽\r\n")
                             .arg(FormatMessageTime(0, now), FormatUserDisplayName(contact));
    const bool shown = ChatWindows::IsShown(handle);
    if (shown) {
      chat.AppendHistoryLine(handle, text, kNoticeColour, kNoticeHeight);
      chat.FlashForMessage(handle);
    }
    const std::int32_t ownId = m_box.OwnUserId();
    const auto time = static_cast<std::uint32_t>(now);
    InsertSingleLog({sender, ownId, 2, kNoticeContent, CMessageBoxStore::kNoticeStyle, text, time});
    // The blocked shake's notice waits among the pending ones: the tray flashes for them.
    if (const PendingNotices* pending = m_box.Pending(); pending && !pending->Notices().empty())
      m_box.FlashTray();
    if (shown) return;
    // A hidden window got no history line, so the notice goes to the box as a one-to-one message
    // from the contact to the user, with both ids as decimal text.
    ReceivedMessage notice;
    notice.kind = 1;
    notice.sender = QString::number(sender);
    notice.receivers = QString::number(ownId);
    notice.content = text;
    notice.time = time;
    notice.contentType = kNoticeContent;
    m_store.StoreMessageInBox(notice, {}, false);
    if (m_box.MessageBoxWindowOpen()) m_box.FlashMessageBoxWindow();
    return;
  }
  // A hidden window is shown and loses its unread key before it shakes; one already shown skips
  // both steps.
  if (!ChatWindows::IsShown(handle)) {
    chat.ShowAndActivate(handle);
    windows->RemoveUnreadSessionKey(window->key, true, true, true, false);
  }
  chat.BringToForeground(handle);
  chat.OnShakeReceived(handle);
}
