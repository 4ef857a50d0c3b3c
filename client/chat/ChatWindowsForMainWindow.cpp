/*
 * Turns window handles into conversation dialogs and hands the main window's requests to the part
 * of the dialog that does the work. The constructor puts the object behind seven call interfaces,
 * so callers can reach it through an interface's Current without knowing this class. Open makes a
 * dialog, files it in m_windows under its handle and has the entry erased when the dialog is
 * destroyed. Later calls look the handle up again through Window, and a handle that is gone leads
 * to no action or a neutral result. The public group calls search the same map by server id
 * instead, so one call may reach several windows or none.
 */
#include "ChatWindowsForMainWindow.h"

#include <QClipboard>
#include <QGuiApplication>

#include "CaptureWindowCalls.h"
#include "ChatAttention.h"
#include "ChatCalls.h"
#include "ChatComposer.h"
#include "ChatDlg.h"
#include "ChatFileCards.h"
#include "ChatFilePage.h"
#include "ChatFiles.h"
#include "ChatGroupTransfers.h"
#include "ChatLocations.h"
#include "ChatMembership.h"
#include "ChatPanel.h"
#include "ChatPeople.h"
#include "ChatPresence.h"
#include "ChatPublicGroup.h"
#include "ChatRemoteAssist.h"
#include "ChatRightTabs.h"
#include "ChatShakes.h"
#include "ChatViewHost.h"
#include "ChatVisitorReplies.h"
#include "ChatVisitorTyping.h"
#include "CombinedChatWnd.h"
#include "ConnectionMessages.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "QuickReplyDlg.h"
#include "RichEditCtrlEx.h"
#include "TextLists.h"
#include "TipsCalls.h"
#include "TransferTree.h"

// The destructor withdraws these same seven registrations. An interface added here needs its line
// there too, or its Current would go on naming a destroyed object.
ChatWindowsForMainWindow::ChatWindowsForMainWindow() {
  ChatDlgCalls::Register(this);
  ChatFileCalls::Register(this);
  GroupWindowCalls::Register(this);
  GroupChatWindowCalls::Register(this);
  ChatRefreshCalls::Register(this);
  RichEditOwnerCalls::Register(this);
  ScreenCaptureCalls::Register(this);
}

// A registration is withdrawn only while it still names this object, so one that was meanwhile
// given to another object stays in place.
ChatWindowsForMainWindow::~ChatWindowsForMainWindow() {
  if (&ChatDlgCalls::Current() == this) ChatDlgCalls::Register(nullptr);
  if (&ChatFileCalls::Current() == this) ChatFileCalls::Register(nullptr);
  if (&GroupWindowCalls::Current() == this) GroupWindowCalls::Register(nullptr);
  if (&GroupChatWindowCalls::Current() == this) GroupChatWindowCalls::Register(nullptr);
  if (&ChatRefreshCalls::Current() == this) ChatRefreshCalls::Register(nullptr);
  if (&RichEditOwnerCalls::Current() == this) RichEditOwnerCalls::Register(nullptr);
  if (&ScreenCaptureCalls::Current() == this) ScreenCaptureCalls::Register(nullptr);
  // Deleting a dialog emits destroyed, and the handler connected in Open erases from m_windows.
  // Walking the member itself would lose the iterator in the middle of the loop, so the entries
  // move to a local map first. The deletes happen in the destructor's body, while m_windows is
  // still alive for those handlers.
  const std::map<HWND, CChatDlg*> open = std::move(m_windows);
  // The standard leaves a moved-from map valid but with unspecified content. Clearing it makes
  // sure that a lookup during the deletes finds no dialog.
  m_windows.clear();
  for (const auto& [handle, dialog] : open)
    delete dialog;
}

// Uses find because operator[] would add a null entry for an unknown handle, and the loops over
// m_windows use their dialogs without a null test.
CChatDlg* ChatWindowsForMainWindow::Window(HWND window) const {
  const auto found = m_windows.find(window);
  return found == m_windows.end() ? nullptr : found->second;
}

HWND ChatWindowsForMainWindow::CreateChatDlg(const ChatDlgSetup& setup) {
  // multiPerson is tested first and wins: a setup with both multiPerson and isVisitor set becomes
  // MultiPerson. With neither set it is OneToOne.
  const ChatKind kind = setup.multiPerson ? ChatKind::MultiPerson
                        : setup.isVisitor ? ChatKind::Visitor
                                          : ChatKind::OneToOne;
  ChatConversation chat(kind, setup.ownId);
  if (setup.multiPerson) {
    chat.SetMemberIds(setup.members);
    // Members() is read back from the conversation, so SetMemberIds has to run before this line.
    // Swapped, the session would be set without the new members.
    chat.SetSession(setup.creatorId, setup.chatId, chat.Members());
  } else {
    chat.SetPeer(setup.peerId);
  }
  // A hidden window is made and filed like a shown one and its handle is usable at once. It can be
  // shown later through ShowAndActivate.
  return Open(std::move(chat), !setup.hidden);
}

// Takes over the conversation and creates the dialog that this object deletes at its end, unless
// the dialog has gone before. The handle is read once, right after construction, and serves as the
// key until the dialog is destroyed.
HWND ChatWindowsForMainWindow::Open(ChatConversation chat, bool show) {
  auto* dialog = new CChatDlg(std::move(chat));
  const HWND handle = dialog->GetSafeHwnd();
  // The entry has to exist before ShowGathered runs, since that builds its list of open windows
  // from m_windows and this dialog belongs in it.
  m_windows[handle] = dialog;
  // A closed window goes with its conversation; later messages for it make a new one.
  QObject::connect(dialog, &QObject::destroyed, [this, handle] { m_windows.erase(handle); });
  if (show) ShowGathered(dialog);
  return handle;
}

// Adds the dialog to the combined window on the call that turns its created flag from false to
// true. A window opened hidden has first true at its first showing and is gathered then; at the
// next call first is false and the method returns after activating. If showing leaves the flag
// false, nothing is gathered and the next call tries again.
void ChatWindowsForMainWindow::ShowGathered(CChatDlg* dialog) {
  const bool first = !dialog->Conversation().State().created;
  dialog->ShowAndActivate();
  if (!first || !dialog->Conversation().State().created) return;
  // The open windows in the order they were made (handles grow).
  std::vector<CChatDlg*> open;
  // No test for visibility is made, so the list also holds windows that are still hidden, along
  // with the dialog being shown.
  for (const auto& [handle, window] : m_windows)
    open.push_back(window);
  CCombinedChatWnd::AddChatWindow(dialog, open);
}

// A group without a server id gets no window. The caller receives a null handle, for which Window
// finds nothing.
HWND ChatWindowsForMainWindow::CreateGroupChatDlg(const PublicGroupInfo& group) {
  if (group.sid == 0) return HWND{};
  const std::int32_t ownId = ContactModelCalls::Current().OwnRecord().m_nId;
  const auto sid = static_cast<std::int32_t>(group.sid);
  ChatConversation chat(ChatKind::PublicGroup, ownId);
  ChatConversation::Group& fields = chat.GroupFields();
  // GroupWindowsOf compares this id with the server id it is given, so this assignment is what
  // lets the later group calls find the window. The record's own id is kept apart as localId.
  fields.id = group.sid;
  fields.number = group.sid;
  fields.localId = group.id;
  fields.master = static_cast<std::int32_t>(group.master);
  fields.name = group.name;
  SplitIdList(fields.admins, group.admin);
  // The members the contact directory knows as live contacts, the user left out.
  std::vector<std::int32_t> listed;
  SplitIdList(listed, group.member);
  std::vector<std::int32_t> members;
  for (std::int32_t id : listed) {
    // The user is skipped before the lookup, so the directory is not asked about the own id.
    if (id == ownId) continue;
    ContactInfo info;
    ContactDirectory::Current().GetContactInfo(id, info, false);
    // Both tests must pass. With a list of 5, 7 and 9, where 7 is the user, 5 is known with a type
    // other than 0 and 9 comes back with type 0, members ends up holding 5 alone.
    if (info.m_nId != -1 && info.m_nType != 0) members.push_back(id);
  }
  // A public group is given 0 as creator and its server id as chat id. That copy is signed while
  // GroupFields().id keeps the unsigned value, so compare server ids through the group fields.
  chat.SetSession(0, sid, members);
  return Open(std::move(chat), true);
}

// A window that is closing counts as gone here, although Window still finds it until it is
// destroyed. The caller therefore gets no facts in either case.
std::optional<ChatDlgFacts> ChatWindowsForMainWindow::DescribeChatDlg(HWND window) {
  const CChatDlg* dialog = Window(window);
  if (!dialog || dialog->IsClosing()) return std::nullopt;
  const ChatConversation& chat = dialog->Conversation();
  ChatDlgFacts facts;
  facts.peerId = chat.PeerId();
  // The group question is left to ChatSizes::IsGroupKind and is not a comparison with
  // ChatKind::MultiPerson, so do not read this flag as that one kind.
  facts.multiPerson = ChatSizes::IsGroupKind(chat.Kind());
  facts.creatorId = chat.CreatorId();
  facts.chatId = chat.ChatId();
  facts.groupSid = chat.GroupFields().id;
  facts.isVisitor = chat.Kind() == ChatKind::Visitor;
  // This is the flag ShowGathered watches, so for a window opened hidden it tells whether the
  // first showing has taken place.
  facts.initialised = chat.State().created;
  return facts;
}

void ChatWindowsForMainWindow::SetSessionKey(HWND window, const QString& key) {
  if (CChatDlg* dialog = Window(window)) dialog->Conversation().SetSessionKey(key);
}

// Goes through ShowGathered so that a window made hidden joins the combined window at its first
// showing. Calling the dialog's own ShowAndActivate here would skip that step.
void ChatWindowsForMainWindow::ShowAndActivate(HWND window) {
  if (CChatDlg* dialog = Window(window)) ShowGathered(dialog);
}

// Raises and activates without gathering, so a window that has not been shown yet should go
// through ShowAndActivate.
void ChatWindowsForMainWindow::BringToForeground(HWND window) {
  if (CChatDlg* dialog = Window(window)) {
    dialog->raise();
    dialog->activateWindow();
  }
}

void ChatWindowsForMainWindow::FocusInputSoon(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->FocusInputSoon();
}

void ChatWindowsForMainWindow::BlockTips(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->People().ToggleBlockTips(true);
}

void ChatWindowsForMainWindow::ChooseAndSendFiles(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->Files().ChooseAndSendFiles();
}

void ChatWindowsForMainWindow::SendFilesAndFolders(HWND window, const std::vector<QString>& files,
                                                   const std::vector<QString>& folders) {
  if (CChatDlg* dialog = Window(window)) dialog->Files().SendFileList(files, folders);
}

void ChatWindowsForMainWindow::OnTempSessionRefused(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->OnTempSessionRefused();
}

void ChatWindowsForMainWindow::SetStrangerState(HWND window, int state) {
  if (CChatDlg* dialog = Window(window)) dialog->People().SetStrangerState(state);
}

void ChatWindowsForMainWindow::ShowVisitorTyping(HWND window, const QString& summary) {
  if (CChatDlg* dialog = Window(window)) dialog->ViewHost().VisitorTyping().Show(summary);
}

// Collects the panels first and reads the lists afterwards, so nothing is read when no window has
// a created panel. With three windows of which one has such a panel, there is one read and one
// LoadTree.
void ChatWindowsForMainWindow::ReloadQuickReplies(const std::vector<HWND>& windows) {
  std::vector<CQuickReplyDlg*> panels;
  for (HWND window : windows) {
    CChatDlg* dialog = Window(window);
    if (dialog && dialog->Panel().QuickReplyPanel() &&
        dialog->Panel().QuickReplyPanel()->IsCreated())
      panels.push_back(dialog->Panel().QuickReplyPanel());
  }
  if (panels.empty()) return;
  // One read serves all the panels. They receive the same lists through a shared pointer to const,
  // so one panel cannot change what another shows.
  const std::shared_ptr<const QuickReplyLists> lists = ReadQuickReplyLists();
  for (CQuickReplyDlg* panel : panels)
    panel->LoadTree(lists);
}

// Returns the ids that were added. An empty result can mean an unknown window, a failed call or
// nobody to add, and the caller cannot tell these apart.
std::vector<std::int32_t> ChatWindowsForMainWindow::InviteMembers(
    HWND window, const std::vector<std::uint32_t>& ids) {
  std::vector<std::int32_t> added;
  CChatDlg* dialog = Window(window);
  if (!dialog) return added;
  // AddDroppedMembers may have put ids into added before it reports failure. Clearing them keeps a
  // failed call from looking like a partial success.
  if (!dialog->People().Membership().AddDroppedMembers({ids.begin(), ids.end()}, added))
    added.clear();
  return added;
}

// Gives -1 for an unknown window. ForgetOfflinePeer stores the same value when it drops a request,
// so -1 does not prove that the window is gone.
int ChatWindowsForMainWindow::RemoteAssistanceState(HWND window) {
  const CChatDlg* dialog = Window(window);
  if (!dialog) return -1;
  // A shown window's panel holds the state; the stored one waits for the window.
  return dialog->Calls().RemoteAssist().AssistPanel()
             ? dialog->Calls().RemoteAssist().RemoteAssistPanelState()
             : dialog->Conversation().State().pendingAssistType;
}

// Writes the stored state alone. While an assistance panel exists, RemoteAssistanceState answers
// from the panel and does not show the value written here.
void ChatWindowsForMainWindow::SetRemoteAssistanceState(HWND window, int state) {
  if (CChatDlg* dialog = Window(window)) dialog->Conversation().State().pendingAssistType = state;
}

// An unknown window gives an empty state. The values are listed by position, so their order must
// stay that of CallState's fields; SetCallState shows the pairs by name, with pendingVoice
// matching voiceInvited.
ChatDlgCalls::CallState ChatWindowsForMainWindow::CallStateOf(HWND window) {
  const CChatDlg* dialog = Window(window);
  if (!dialog) return {};
  const auto& flags = dialog->Conversation().State();
  return {flags.assistSessionId, flags.pendingVoice, flags.voiceAddress, flags.voicePort,
          flags.callStamp};
}

// Overwrites all five values. To change one of them, take the current state from CallStateOf,
// alter it and pass it back, or the other four are lost.
void ChatWindowsForMainWindow::SetCallState(HWND window, const CallState& state) {
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  auto& flags = dialog->Conversation().State();
  flags.assistSessionId = state.assistSessionId;
  flags.pendingVoice = state.voiceInvited;
  flags.voiceAddress = state.voiceAddress;
  flags.voicePort = state.voicePort;
  flags.callStamp = state.callStamp;
  // The panel of the call follows a changed stamp.
  if (VoicePanel* panel = dialog->Calls().VoiceCall().Panel())
    panel->fields.callStamp = state.callStamp;
}

// False also stands for an unknown handle, so it does not mean that a hidden window exists.
bool ChatWindowsForMainWindow::WasShown(HWND window) {
  const CChatDlg* dialog = Window(window);
  return dialog && dialog->Conversation().State().created;
}

void ChatWindowsForMainWindow::ClearPeerOnline(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->People().Presence().ClearPeerOnline();
}

void ChatWindowsForMainWindow::ApplyPeerPresence(HWND window, std::int32_t contactId) {
  if (CChatDlg* dialog = Window(window))
    dialog->People().Presence().OnContactPresenceChanged(contactId);
}

void ChatWindowsForMainWindow::SetReplyTools(HWND window, bool enabled) {
  if (CChatDlg* dialog = Window(window)) dialog->Panel().VisitorReplies().SetTools(enabled);
}

// The title is updated last, so that anything it takes from the participants is already fresh.
// RefreshGroupWindow keeps the same order with the member tree.
void ChatWindowsForMainWindow::RefreshParticipants(HWND window) {
  if (CChatDlg* dialog = Window(window)) {
    dialog->People().RefreshParticipants();
    dialog->UpdateTitle();
  }
}

// The two flags are handled independently: a peer can have left the computer without being
// offline, and then the request is dropped while the peer's tools stay.
void ChatWindowsForMainWindow::ForgetOfflinePeer(HWND window, bool peerOffline,
                                                 bool computerOffline) {
  // A hidden window: the peer's tools go with the peer, and a remote-assistance request
  // waiting for the window of a peer who left the computer is dropped, with its pop-up.
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  if (peerOffline) dialog->People().Presence().ClearPeerOnline();
  if (computerOffline) {
    dialog->Conversation().State().pendingAssistType = -1;
    // 5 and 6 are the kinds that AcceptInvitation treats as remote assistance, so a voice or
    // meeting invitation is left alone. The pop-up is looked up by session key, which must be the
    // one the conversation had when the invitation appeared.
    TipsCalls::Current().HideInvitation(dialog->Conversation().SessionKey(), {5, 6});
  }
}

void ChatWindowsForMainWindow::RefreshGroupWindow(HWND window) {
  if (CChatDlg* dialog = Window(window)) {
    dialog->People().FillMemberTree();
    dialog->UpdateTitle();
  }
}

// The owner handle is the conversation window's own handle, the key of m_windows. The two middle
// fields of the item are left at zero and empty because this call has nothing for them.
void ChatWindowsForMainWindow::AddInputItem(HWND owner, std::int32_t itemId, int kind,
                                            const QString& text) {
  if (CChatDlg* dialog = Window(owner))
    dialog->Composer().AddInputItem(itemId, InputItem{kind, 0, {}, text});
}

void ChatWindowsForMainWindow::SetPackTicket(HWND owner, int ticket) {
  if (CChatDlg* dialog = Window(owner)) dialog->Composer().SetPackTicket(ticket);
}

// An unknown owner counts as not having left.
bool ChatWindowsForMainWindow::HasLeftConversation(HWND owner) {
  const CChatDlg* dialog = Window(owner);
  return dialog && dialog->Conversation().State().left;
}

void ChatWindowsForMainWindow::ShowNoShakeTip(HWND owner, const QString& text) {
  if (CChatDlg* dialog = Window(owner)) dialog->ViewHost().ShowNoShakeTip(text);
}

// Starts the capture in the first window that is both visible and active, and returns false if
// there is none, so the caller can turn to another way of capturing.
bool ChatWindowsForMainWindow::StartCaptureInForegroundWindow() {
  for (const auto& [handle, dialog] : m_windows) {
    // Qt reports all widgets inside one active top-level window as active. Should several dialogs
    // share such a window, the visibility test picks the one on show.
    if (dialog->isVisible() && dialog->isActiveWindow()) {
      dialog->Composer().StartScreenCapture(1);
      return true;
    }
  }
  return false;
}

// Captures without a conversation window, so the picture goes to the clipboard and not into an
// input box. A null picture is not copied, which leaves the clipboard's present content as it was.
void ChatWindowsForMainWindow::RunCaptureWindow() {
  const QImage picture = CaptureWindowCalls::Current().RunCapture(nullptr);
  if (!picture.isNull()) QGuiApplication::clipboard()->setImage(picture);
}

// The main window's calls into a conversation window's voice call or meeting and its remote
// assistance, as the incoming notices make them.

bool ChatWindowsForMainWindow::RemoteAssistancePanelOpen(HWND window) {
  const CChatDlg* dialog = Window(window);
  return dialog && dialog->Calls().RemoteAssist().AssistPanel();
}

// Tells whether the window has a voice panel at all. VoicePanelStartedByUser returns false both
// without a panel and for a call begun by the other side, so ask here to separate the two.
bool ChatWindowsForMainWindow::HasVoicePanel(HWND window) {
  const CChatDlg* dialog = Window(window);
  return dialog && dialog->Calls().VoiceCall().Panel();
}

bool ChatWindowsForMainWindow::VoicePanelStartedByUser(HWND window) {
  const CChatDlg* dialog = Window(window);
  // The panel is tested before its fields are read, since a window without a call has none.
  return dialog && dialog->Calls().VoiceCall().Panel() &&
         dialog->Calls().VoiceCall().Panel()->fields.initiator;
}

void ChatWindowsForMainWindow::AppendTimedNotice(HWND window, const QString& text, bool store) {
  if (CChatDlg* dialog = Window(window))
    dialog->Calls().RemoteAssist().AppendTimedNotice(text, store);
}

void ChatWindowsForMainWindow::ShowRemoteAssistPanel(HWND window, int state) {
  if (CChatDlg* dialog = Window(window))
    dialog->Calls().RemoteAssist().ShowRemoteAssistPanel(state);
}

void ChatWindowsForMainWindow::CloseRemoteAssistPanel(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->Calls().RemoteAssist().CloseRemoteAssistPanel();
}

void ChatWindowsForMainWindow::StartRemoteAssistSession(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->Calls().RemoteAssist().StartRemoteAssistSession();
}

void ChatWindowsForMainWindow::EndRemoteAssistViewer(HWND window) {
  if (CChatDlg* dialog = Window(window))
    dialog->Calls().RemoteAssist().EndRemoteAssistViewer(false);
}

void ChatWindowsForMainWindow::StartVoiceSession(HWND window, bool own) {
  if (CChatDlg* dialog = Window(window)) dialog->Calls().VoiceCall().StartVoiceSession(own);
}

void ChatWindowsForMainWindow::OnVoiceCallState(HWND window, int code, bool answeredElsewhere) {
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  // The mark is set before OnVoiceCallState runs, so that the handling of this code already finds
  // it. Without a panel there is nowhere to keep it, and the code is passed on all the same.
  if (answeredElsewhere && dialog->Calls().VoiceCall().Panel())
    dialog->Calls().VoiceCall().Panel()->fields.peerReady = true;
  dialog->Calls().VoiceCall().OnVoiceCallState(code);
}

void ChatWindowsForMainWindow::CloseVoicePanel(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->Calls().VoiceCall().CloseVoicePanel();
}

void ChatWindowsForMainWindow::SendVoiceCancel(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->Calls().VoiceCall().SendVoiceCancel();
}

void ChatWindowsForMainWindow::SendRemoteAssistCancel(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->Calls().RemoteAssist().SendRemoteAssistCancel();
}

// Kind 1 is a voice call, 2 a voice meeting, and 5 and 6 both lead to remote assistance. Other
// kinds, such as 3, are ignored without a report.
void ChatWindowsForMainWindow::AcceptInvitation(HWND window, int kind) {
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  if (kind == 1) {
    dialog->Calls().VoiceCall().AcceptVoiceInvitation();
  } else if (kind == 2) {
    dialog->Calls().VoiceCall().JoinVoiceMeeting();
  } else if (kind == 5 || kind == 6) {
    dialog->Calls().RemoteAssist().AcceptRemoteAssist();
  }
}

// Unpacks one meeting record and passes it on by its sub-code. Which words matter depends on the
// sub-code, and unknown ones fall through to the default and do nothing.
void ChatWindowsForMainWindow::OnMeetingEvent(HWND window, int subCode,
                                              const std::vector<std::uint32_t>& values,
                                              const QString& text) {
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  // values: the record's six words, then its two halves.
  const auto word = [&](std::size_t i) { return i < values.size() ? values[i] : 0U; };
  // half(0) is entry 6 and half(1) is entry 7. The cast keeps the low 16 bits: an entry of
  // 0x00011F90 gives 0x1F90, which is 8080.
  const auto half = [&](std::size_t i) { return static_cast<std::uint16_t>(word(6 + i)); };
  // Can be null when the window has no voice panel. The password and member-state cases write to
  // the panel itself and are dropped then, while the others go to the voice call part and do not
  // need it here.
  VoicePanel* panel = dialog->Calls().VoiceCall().Panel();
  switch (static_cast<WPARAM>(subCode)) {
    case kNoticeMeetingAnswer:
      // creator, conversation, the meeting's creator, its voice address; the halves: the
      // created-here flag (the answer goes to the asking terminal), the voice port.
      dialog->Calls().VoiceCall().OnMeetingCreated(static_cast<std::int32_t>(word(2)), half(0) != 0,
                                                   word(3), half(1));
      break;
    case kNoticeMeetingPassword:
      if (panel) panel->fields.password = text;
      break;
    case kNoticeMeetingMembership:
      // The second half marks the end of the meeting for the user.
      dialog->Calls().VoiceCall().OnMeetingMemberChange(half(1) != 0);
      break;
    case kNoticeMeetingMemberState:
      // The first word is the member's id and the first half the state handed on with it.
      if (panel) panel->FillMembers(static_cast<std::int32_t>(word(0)), half(0));
      break;
    // Reads words 2 to 5, the first half as port and the text as password; words 0 and 1 are not
    // used. Member ids start at entry 8, so a record of ten values brings two members, and one of
    // eight or fewer brings none.
    case kNoticeMeetingInfo: {
      ChatVoiceCall::MeetingInfo info;
      info.code = static_cast<int>(word(2));
      info.creatorId = static_cast<std::int32_t>(word(3));
      info.address = word(4);
      info.meetingValue = static_cast<std::int32_t>(word(5));
      info.port = half(0);
      info.password = text;
      // The member ids follow the halves.
      for (std::size_t i = 8; i < values.size(); ++i)
        info.members.push_back(static_cast<std::int32_t>(values[i]));
      dialog->Calls().VoiceCall().OnMeetingDissolved(info);
      break;
    }
    case kNoticeMeetingChanged:
      dialog->Calls().VoiceCall().OnMeetingKick();
      break;
    default:
      break;
  }
}

// The offers and transfers of the conversation windows' file lists and transfer trees, as the
// main window's handlers reach them (ChatFileCalls).

void ChatWindowsForMainWindow::AddIncomingFileItem(HWND window, std::uint32_t fileId,
                                                   const QString& path, std::int64_t size,
                                                   std::uint32_t senderId, std::uint32_t receiverId,
                                                   bool offline, bool folder) {
  // The file work is split inside the dialog: FileCards keeps the offers and items of the file
  // list, GroupTransfers takes the results and progress given per receiver, and FilePage holds the
  // transfer tree. A new file call should go to the part that owns the entry it changes.
  if (CChatDlg* dialog = Window(window))
    dialog->Files().FileCards().AddIncomingFileItem(fileId, path, size, senderId, receiverId,
                                                    offline, folder);
}

// Files and folders are accepted by separate routines. Nothing here checks the flag against the
// offer, so it must be the one given to AddIncomingFileItem for this file id.
void ChatWindowsForMainWindow::AcceptIncoming(HWND window, std::uint32_t fileId, bool folder) {
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  if (folder) {
    dialog->Files().FileCards().AcceptIncomingFolder(fileId);
  } else {
    dialog->Files().FileCards().AcceptIncomingFile(fileId);
  }
}

void ChatWindowsForMainWindow::PostFileItemState(HWND window, std::uint32_t fileId, int state,
                                                 std::uint32_t senderId, std::uint32_t receiverId,
                                                 const QString& text) {
  if (CChatDlg* dialog = Window(window))
    dialog->Files().FileCards().PostFileItemState(fileId, state, senderId, receiverId, text);
}

void ChatWindowsForMainWindow::ShowInterruptedFileItem(HWND window, std::uint32_t fileId,
                                                       std::uint32_t senderId,
                                                       std::uint32_t receiverId,
                                                       std::int64_t bytesOnDisk, int state) {
  if (CChatDlg* dialog = Window(window))
    dialog->Files().FileCards().ShowInterruptedFileItem(fileId, senderId, receiverId, bytesOnDisk,
                                                        state);
}

// The work goes to UpdateFileListProgress of the file cards. UpdateFileProgress below serves the
// group transfers, so the two do not stand in for each other.
void ChatWindowsForMainWindow::UpdateFileItemProgress(HWND window, std::uint32_t fileId,
                                                      std::uint32_t senderId,
                                                      std::uint32_t receiverId, int percent,
                                                      std::int64_t bytesDone, const QString& text) {
  if (CChatDlg* dialog = Window(window))
    dialog->Files().FileCards().UpdateFileListProgress(fileId, senderId, receiverId, percent,
                                                       bytesDone, text);
}

void ChatWindowsForMainWindow::RemoveFileItemByKey(HWND window, std::uint32_t fileId,
                                                   std::uint32_t senderId,
                                                   std::uint32_t receiverId) {
  if (CChatDlg* dialog = Window(window))
    dialog->Files().FileCards().RemoveFileItemByKey(fileId, senderId, receiverId);
}

// No sender is passed, unlike in the calls to the file cards: the entry is picked by file id and
// receiver.
void ChatWindowsForMainWindow::SetFileItemResult(HWND window, std::uint32_t fileId, int result,
                                                 std::uint32_t receiverId) {
  if (CChatDlg* dialog = Window(window))
    dialog->Files().GroupTransfers().SetFileItemResult(fileId, result, receiverId);
}

// allReceivers travels with receiverId to the group transfers, which decide how the two combine.
void ChatWindowsForMainWindow::UpdateFileProgress(HWND window, std::uint32_t fileId,
                                                  std::uint32_t receiverId, int percent,
                                                  std::int64_t bytesDone, bool allReceivers) {
  if (CChatDlg* dialog = Window(window))
    dialog->Files().GroupTransfers().UpdateFileProgress(fileId, receiverId, percent, bytesDone,
                                                        allReceivers);
}

void ChatWindowsForMainWindow::FailOfflineReceivers(HWND window, std::uint32_t fileId) {
  if (CChatDlg* dialog = Window(window))
    dialog->Files().GroupTransfers().FailOfflineReceivers(fileId);
}

void ChatWindowsForMainWindow::RemoveFileItem(HWND window, std::uint32_t fileId) {
  CChatDlg* dialog = Window(window);
  // The tree is reached through the file page and may be missing even when the window is open, so
  // it is tested before use.
  if (!dialog || !dialog->Files().FilePage().TransferTree()) return;
  const HTREEITEM root = dialog->Files().FilePage().TransferTree()->FindRoot(fileId);
  // FindRoot gives a null item for an unknown file id, which is a normal case when the entry has
  // already been removed, so it is passed over quietly.
  if (root != HTREEITEM{}) dialog->Files().FilePage().TransferTree()->DeleteItem(root);
}

void ChatWindowsForMainWindow::RefuseWaitingOffers(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->Files().FileCards().RefuseWaitingOffers();
}

// Returns false when the window is unknown; otherwise the result is that of the file cards. False
// alone does not say which of the two happened.
bool ChatWindowsForMainWindow::AnswerFileOffer(HWND window, int answer, std::uint32_t fileId,
                                               std::uint32_t senderId, std::uint32_t receiverId) {
  CChatDlg* dialog = Window(window);
  if (!dialog) return false;
  // The offer serves as a lookup key here: just the three ids are filled in and its other fields
  // keep their defaults, so path and size cannot be read from it.
  FileTransferItem offer;
  offer.fileId = fileId;
  offer.senderId = senderId;
  offer.receiverId = receiverId;
  return dialog->Files().FileCards().AnswerFileOffer(answer, offer);
}

// The public groups' windows as the group routines reach them (GroupChatWindowCalls): each
// call goes to the live windows of the group with the server id, none when it has none.

std::vector<CChatDlg*> ChatWindowsForMainWindow::GroupWindowsOf(std::uint32_t sid) const {
  // Returns a separate list and not a view of the map. A dialog destroyed while a caller walks the
  // result erases its map entry, which would break a loop running over m_windows itself.
  std::vector<CChatDlg*> found;
  for (const auto& [handle, dialog] : m_windows) {
    const ChatConversation& chat = dialog->Conversation();
    // The kind is tested along with the id because conversations of the other kinds carry group
    // fields too. Windows that are closing are left out, so they get no further group news.
    if (!dialog->IsClosing() && chat.Kind() == ChatKind::PublicGroup &&
        chat.GroupFields().id == sid)
      found.push_back(dialog);
  }
  return found;
}

// The sid picks the windows and the record is passed on as it is. The two are not compared, so the
// caller must give a record of that same group.
void ChatWindowsForMainWindow::RefreshGroupInfo(std::uint32_t sid, const PublicGroupInfo& record) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->People().PublicGroup().RefreshGroupInfo(record);
}

void ChatWindowsForMainWindow::OnGroupRenamed(std::uint32_t sid, const QString& name) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->People().PublicGroup().OnGroupRenamed(name);
}

void ChatWindowsForMainWindow::OnGroupMembersChanged(std::uint32_t sid,
                                                     const std::vector<std::uint32_t>& ids) {
  // The ids are turned into signed ones once, before the loop, and the same list then goes to all
  // the windows found.
  const std::vector<std::int32_t> members(ids.begin(), ids.end());
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->People().PublicGroup().OnGroupMembersChanged(members);
}

void ChatWindowsForMainWindow::OnMemberRemoved(std::uint32_t sid, std::int32_t memberId) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->People().PublicGroup().OnMemberRemoved(memberId);
}

void ChatWindowsForMainWindow::OnOwnerTransferred(std::uint32_t sid, std::int32_t ownerId) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->People().PublicGroup().OnOwnerTransferred(ownerId);
}

void ChatWindowsForMainWindow::OnAdminRevoked(std::uint32_t sid, std::int32_t memberId) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->People().PublicGroup().OnAdminRevoked(memberId);
}

void ChatWindowsForMainWindow::OnAdminGranted(std::uint32_t sid, std::int32_t memberId) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->People().PublicGroup().OnAdminGranted(memberId);
}

// Closing can lead to dialogs being destroyed, which changes m_windows. The loop is not disturbed,
// because it walks the list that GroupWindowsOf has already built.
void ChatWindowsForMainWindow::CloseForGroupGone(std::uint32_t sid) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->People().PublicGroup().CloseForGroupGone();
}

void ChatWindowsForMainWindow::SetGroupAdminButton(std::uint32_t sid) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->People().PublicGroup().SetGroupAdminButton();
}

// Takes the server id from the record, so the windows chosen and the data shown belong to the same
// group.
void ChatWindowsForMainWindow::RefreshGroupChatWindow(const PublicGroupInfo& record) {
  RefreshGroupInfo(record.sid, record);
}

// The conversation windows' part in received messages: items kept by a window that was never
// shown, lines and bodies written into a shown one, and its call for attention.

void ChatWindowsForMainWindow::QueueReceivedItem(HWND window, const ChatDlgQueuedItem& item) {
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  PendingChatItem kept;
  kept.kind = item.kind;
  kept.subKind = item.subKind;
  kept.text = item.text;
  kept.extraText = item.style;
  kept.colour = item.colour;
  kept.word1 = item.time;
  dialog->QueueOfflineMessage(kept);
}

void ChatWindowsForMainWindow::AppendHistoryLine(HWND window, const QString& text, COLORREF colour,
                                                 int height) {
  if (CChatDlg* dialog = Window(window)) dialog->ViewHost().AppendHistoryLine(text, colour, height);
}

// Call this once per message: it also tells the history tab that one message has been stored.
// AppendHistoryLine does not, so header lines can be added freely without that effect.
void ChatWindowsForMainWindow::AppendMessageBody(HWND window, const QString& text,
                                                 const QString& style) {
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  dialog->ViewHost().AppendStoredMessageBody(text, style);
  // The message was logged before it is written into the window.
  dialog->Panel().RightTabs().HistoryMessageStored();
}

void ChatWindowsForMainWindow::ShowNotRemindNotice(HWND window, const QString& text,
                                                   const QString& style) {
  if (CChatDlg* dialog = Window(window)) dialog->ViewHost().ShowNotRemindNotice(text, style);
}

void ChatWindowsForMainWindow::ShowNewMessageTip(HWND window, std::int32_t sender,
                                                 const QString& text) {
  if (CChatDlg* dialog = Window(window)) dialog->ViewHost().ShowNewMessageTip(sender, text);
}

void ChatWindowsForMainWindow::SendAutoReply(HWND window, const QString& text) {
  if (CChatDlg* dialog = Window(window)) dialog->Composer().SendAutoReply(text);
}

void ChatWindowsForMainWindow::OnShakeReceived(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->Composer().Shakes().OnShakeReceived();
}

// The id is stored as given, without a comparison with the one already kept. Messages must
// therefore be reported in order, or an older id replaces a newer one.
void ChatWindowsForMainWindow::SetLastReceivedId(HWND window, std::int64_t sid) {
  if (CChatDlg* dialog = Window(window)) dialog->Conversation().State().lastReceivedId = sid;
}

void ChatWindowsForMainWindow::FlashForMessage(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->ViewHost().Attention().FlashForMessage(1);
}

void ChatWindowsForMainWindow::RequestLocationMap(HWND window, const QString& text) {
  // The leading :: is needed: inside this class the plain name finds the member itself, which
  // hides the free function and takes its arguments in another order. The map request gets the
  // window's handle and no pointer to the dialog.
  if (CChatDlg* dialog = Window(window)) ::RequestLocationMap(text, dialog->GetSafeHwnd());
}

// Asks Qt whether the dialog belongs to the active window; being visible behind another window is
// not enough. An unknown handle counts as not in front.
bool ChatWindowsForMainWindow::IsForeground(HWND window) {
  const CChatDlg* dialog = Window(window);
  return dialog && dialog->isActiveWindow();
}

void ChatWindowsForMainWindow::SetMembers(HWND window, const std::vector<std::int32_t>& members) {
  if (CChatDlg* dialog = Window(window)) dialog->People().Membership().SetMembers(members);
}

// The joined members arrive as text and are passed on unparsed, so one call can stand for several
// people. OnMemberLeft takes a single numeric id.
void ChatWindowsForMainWindow::OnMemberJoined(HWND window, const QString& joinedIds,
                                              std::uint32_t time) {
  if (CChatDlg* dialog = Window(window))
    dialog->People().Membership().OnMemberJoined(joinedIds, time);
}

void ChatWindowsForMainWindow::OnMemberLeft(HWND window, std::int32_t memberId,
                                            std::uint32_t time) {
  if (CChatDlg* dialog = Window(window)) dialog->People().Membership().OnMemberLeft(memberId, time);
}
