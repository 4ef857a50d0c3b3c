// The main window's calls into a conversation window's voice call or meeting and its remote
// assistance, as the incoming notices make them.

#include "ChatDlg.h"
#include "ChatWindowsForMainWindow.h"
#include "ConnectionMessages.h"

// The handle is looked up anew on each call here. One that yields no conversation window makes the
// queries answer false and the actions do nothing, so callers may pass the handle of a window that
// has closed.
bool ChatWindowsForMainWindow::RemoteAssistancePanelOpen(HWND window) {
  const CChatDlg* dialog = Window(window);
  return dialog && dialog->AssistPanel();
}

bool ChatWindowsForMainWindow::HasVoicePanel(HWND window) {
  const CChatDlg* dialog = Window(window);
  return dialog && dialog->VoicePanelOf();
}

bool ChatWindowsForMainWindow::VoicePanelStartedByUser(HWND window) {
  const CChatDlg* dialog = Window(window);
  // An incoming call and no call at all both give false; HasVoicePanel tells them apart.
  return dialog && dialog->VoicePanelOf() && dialog->VoicePanelOf()->fields.initiator;
}

void ChatWindowsForMainWindow::AppendTimedNotice(HWND window, const QString& text, bool store) {
  if (CChatDlg* dialog = Window(window)) dialog->AppendTimedNotice(text, store);
}

void ChatWindowsForMainWindow::ShowRemoteAssistPanel(HWND window, int state) {
  if (CChatDlg* dialog = Window(window)) dialog->ShowRemoteAssistPanel(state);
}

void ChatWindowsForMainWindow::CloseRemoteAssistPanel(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->CloseRemoteAssistPanel();
}

void ChatWindowsForMainWindow::StartRemoteAssistSession(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->StartRemoteAssistSession();
}

void ChatWindowsForMainWindow::EndRemoteAssistViewer(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->EndRemoteAssistViewer(false);
}

void ChatWindowsForMainWindow::StartVoiceSession(HWND window, bool own) {
  if (CChatDlg* dialog = Window(window)) dialog->StartVoiceSession(own);
}

void ChatWindowsForMainWindow::OnVoiceCallState(HWND window, int code, bool answeredElsewhere) {
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  // The flag has to be set before the code is passed on, because a code that ends the call closes
  // the panel and its fields go with it.
  if (answeredElsewhere && dialog->VoicePanelOf())
    dialog->VoicePanelOf()->fields.answeredElsewhere = true;
  dialog->OnVoiceCallState(code);
}

void ChatWindowsForMainWindow::CloseVoicePanel(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->CloseVoicePanel();
}

void ChatWindowsForMainWindow::SendVoiceCancel(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->SendVoiceCancel();
}

void ChatWindowsForMainWindow::SendRemoteAssistCancel(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->SendRemoteAssistCancel();
}

// Unpacks the meeting record by its sub-code. The same position means different things in
// different notices: the creator is word 2 in the answer to a creation but word 3 in the meeting's
// information.
void ChatWindowsForMainWindow::OnMeetingEvent(HWND window, int subCode,
                                              const std::vector<std::uint32_t>& values,
                                              const QString& text) {
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  // values: the record's six words, then its two halves.
  const auto word = [&](std::size_t i) { return i < values.size() ? values[i] : 0U; };
  // The halves are the entries at 6 and 7, each cut to its low 16 bits, so half(1) reads
  // values[7]. An entry that a short record lacks reads as 0.
  const auto half = [&](std::size_t i) { return static_cast<std::uint16_t>(word(6 + i)); };
  // The cases that use the pointer directly test it first; the others go through the dialog.
  VoicePanel* panel = dialog->VoicePanelOf();
  switch (static_cast<WPARAM>(subCode)) {
    case kNoticeMeetingAnswer:
      // creator, conversation, the meeting's creator, its voice address; the halves: the
      // created-here flag (the answer goes to the asking terminal), the voice port.
      dialog->OnMeetingCreated(static_cast<std::int32_t>(word(2)), half(0) != 0, word(3),
                               half(1));
      break;
    case kNoticeMeetingPassword:
      // The password is kept only in an open panel; without one this notice leaves nothing behind.
      if (panel) panel->fields.password = text;
      break;
    case kNoticeMeetingMembership:
      // The second half marks the end of the meeting for the user.
      dialog->OnMeetingMemberChange(half(1) != 0);
      break;
    case kNoticeMeetingMemberState:
      // Word 0 is the member's id and the first half the state, which is handed to FillMembers
      // unchanged.
      if (panel) panel->FillMembers(static_cast<std::int32_t>(word(0)), half(0));
      break;
    // The code in word 2 decides in OnMeetingDissolved between refreshing the panel and closing
    // it. A record of ten entries carries two members, values[8] and values[9]; one of eight or
    // fewer carries none, and the list stays empty.
    case kNoticeMeetingInfo: {
      CChatDlg::MeetingInfo info;
      info.code = static_cast<int>(word(2));
      info.creatorId = static_cast<std::int32_t>(word(3));
      info.address = word(4);
      info.meetingValue = static_cast<std::int32_t>(word(5));
      info.port = half(0);
      info.password = text;
      // The member ids follow the halves.
      for (std::size_t i = 8; i < values.size(); ++i)
        info.members.push_back(static_cast<std::int32_t>(values[i]));
      dialog->OnMeetingDissolved(info);
      break;
    }
    case kNoticeMeetingChanged:
      // Nothing from the record is used: the notice only makes the window ask for the meeting
      // again, and the details then come with kNoticeMeetingInfo.
      dialog->OnMeetingKick();
      break;
    default:
      break;
  }
}
