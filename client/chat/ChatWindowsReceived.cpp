// The conversation windows' part in received messages: items kept by a window that was never
// shown, lines and bodies written into a shown one, and its call for attention.

#include "ChatDlg.h"
#include "ChatWindowsForMainWindow.h"
#include "RichEditCtrlEx.h"

// Passes what arrives for a conversation on to its window. The calls resolve the handle through
// Window first; when that gives null they do nothing, and IsForeground answers false, so a caller
// may still hold the handle of a window that has gone. Most of the work is then done by the
// CChatDlg method called. An item for later is repacked into the window's own pending form, and a
// message body is followed by a second call that marks it as stored.
void ChatWindowsForMainWindow::QueueReceivedItem(HWND window, const ChatDlgQueuedItem& item) {
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  PendingChatItem kept;
  kept.kind = item.kind;
  kept.subKind = item.subKind;
  kept.text = item.text;
  // The style travels in extraText and, below, the time in word1; whatever reads the queued item
  // back has to use the same pairing. Fields not set here keep the defaults of PendingChatItem.
  kept.extraText = item.style;
  kept.colour = item.colour;
  kept.word1 = item.time;
  dialog->QueueOfflineMessage(kept);
}

void ChatWindowsForMainWindow::AppendHistoryLine(HWND window, const QString& text, COLORREF colour,
                                                 int height) {
  if (CChatDlg* dialog = Window(window)) dialog->AppendHistoryLine(text, colour, height);
}

void ChatWindowsForMainWindow::AppendMessageBody(HWND window, const QString& text,
                                                 const QString& style) {
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  dialog->AppendStoredMessageBody(text, style);
  // The message was logged before it is written into the window.
  dialog->HistoryMessageStored();
}

void ChatWindowsForMainWindow::ShowNotRemindNotice(HWND window, const QString& text,
                                                   const QString& style) {
  if (CChatDlg* dialog = Window(window)) dialog->ShowNotRemindNotice(text, style);
}

void ChatWindowsForMainWindow::ShowNewMessageTip(HWND window, std::int32_t sender,
                                                 const QString& text) {
  if (CChatDlg* dialog = Window(window)) dialog->ShowNewMessageTip(sender, text);
}

void ChatWindowsForMainWindow::SendAutoReply(HWND window, const QString& text) {
  if (CChatDlg* dialog = Window(window)) dialog->SendAutoReply(text);
}

void ChatWindowsForMainWindow::OnShakeReceived(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->OnShakeReceived();
}

// Only the conversation's state changes; nothing is drawn or sent from here.
void ChatWindowsForMainWindow::SetLastReceivedId(HWND window, std::int64_t sid) {
  if (CChatDlg* dialog = Window(window)) dialog->Conversation().State().lastReceivedId = sid;
}

void ChatWindowsForMainWindow::FlashForMessage(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->FlashForMessage(1);
}

void ChatWindowsForMainWindow::RequestLocationMap(HWND window, const QString& text) {
  if (CChatDlg* dialog = Window(window)) dialog->RequestLocationMap(text);
}

// Qt's isActiveWindow answers for the top-level window a widget sits in, so a conversation docked
// as a tab counts as active whenever its container is.
bool ChatWindowsForMainWindow::IsForeground(HWND window) {
  const CChatDlg* dialog = Window(window);
  return dialog && dialog->isActiveWindow();
}

void ChatWindowsForMainWindow::SetMembers(HWND window, const std::vector<std::int32_t>& members) {
  if (CChatDlg* dialog = Window(window)) dialog->SetMembers(members);
}

void ChatWindowsForMainWindow::OnMemberJoined(HWND window, const QString& joinedIds,
                                              std::uint32_t time) {
  if (CChatDlg* dialog = Window(window)) dialog->OnMemberJoined(joinedIds, time);
}

void ChatWindowsForMainWindow::OnMemberLeft(HWND window, std::int32_t memberId,
                                            std::uint32_t time) {
  if (CChatDlg* dialog = Window(window)) dialog->OnMemberLeft(memberId, time);
}
