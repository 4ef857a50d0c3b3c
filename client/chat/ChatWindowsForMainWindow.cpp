#include "ChatWindowsForMainWindow.h"

#include <QClipboard>
#include <QGuiApplication>

#include "CaptureWindowCalls.h"
#include "ChatDlg.h"
#include "CombinedChatWnd.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "QuickReplyDlg.h"
#include "TextLists.h"
#include "TipsCalls.h"

ChatWindowsForMainWindow::ChatWindowsForMainWindow() {
  ChatDlgCalls::Register(this);
  ChatFileCalls::Register(this);
  GroupWindowCalls::Register(this);
  GroupChatWindowCalls::Register(this);
  ChatRefreshCalls::Register(this);
  RichEditOwnerCalls::Register(this);
  ScreenCaptureCalls::Register(this);
}

ChatWindowsForMainWindow::~ChatWindowsForMainWindow() {
  if (&ChatDlgCalls::Current() == this) ChatDlgCalls::Register(nullptr);
  if (&ChatFileCalls::Current() == this) ChatFileCalls::Register(nullptr);
  if (&GroupWindowCalls::Current() == this) GroupWindowCalls::Register(nullptr);
  if (&GroupChatWindowCalls::Current() == this) GroupChatWindowCalls::Register(nullptr);
  if (&ChatRefreshCalls::Current() == this) ChatRefreshCalls::Register(nullptr);
  if (&RichEditOwnerCalls::Current() == this) RichEditOwnerCalls::Register(nullptr);
  if (&ScreenCaptureCalls::Current() == this) ScreenCaptureCalls::Register(nullptr);
  const std::map<HWND, CChatDlg*> open = std::move(m_windows);
  m_windows.clear();
  for (const auto& [handle, dialog] : open)
    delete dialog;
}

CChatDlg* ChatWindowsForMainWindow::Window(HWND window) const {
  const auto found = m_windows.find(window);
  return found == m_windows.end() ? nullptr : found->second;
}

HWND ChatWindowsForMainWindow::CreateChatDlg(const ChatDlgSetup& setup) {
  const ChatKind kind = setup.multiPerson ? ChatKind::MultiPerson
                        : setup.isVisitor ? ChatKind::Visitor
                                          : ChatKind::OneToOne;
  ChatConversation chat(kind, setup.ownId);
  if (setup.multiPerson) {
    chat.SetMemberIds(setup.members);
    chat.SetSession(setup.creatorId, setup.chatId, chat.Members());
  } else {
    chat.SetPeer(setup.peerId);
  }
  return Open(std::move(chat), !setup.hidden);
}

HWND ChatWindowsForMainWindow::Open(ChatConversation chat, bool show) {
  auto* dialog = new CChatDlg(std::move(chat));
  const HWND handle = dialog->GetSafeHwnd();
  m_windows[handle] = dialog;
  // A closed window goes with its conversation; later messages for it make a new one.
  QObject::connect(dialog, &QObject::destroyed, [this, handle] { m_windows.erase(handle); });
  if (show) ShowGathered(dialog);
  return handle;
}

void ChatWindowsForMainWindow::ShowGathered(CChatDlg* dialog) {
  const bool first = !dialog->Conversation().State().created;
  dialog->ShowAndActivate();
  if (!first || !dialog->Conversation().State().created) return;
  // The open windows in the order they were made (handles grow).
  std::vector<CChatDlg*> open;
  for (const auto& [handle, window] : m_windows)
    open.push_back(window);
  CCombinedChatWnd::AddChatWindow(dialog, open);
}

HWND ChatWindowsForMainWindow::CreateGroupChatDlg(const PublicGroupInfo& group) {
  if (group.sid == 0) return HWND{};
  const std::int32_t ownId = ContactModelCalls::Current().OwnRecord().m_nId;
  const auto sid = static_cast<std::int32_t>(group.sid);
  ChatConversation chat(ChatKind::PublicGroup, ownId);
  ChatConversation::Group& fields = chat.GroupFields();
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
    if (id == ownId) continue;
    ContactInfo info;
    ContactDirectory::Current().GetContactInfo(id, info, false);
    if (info.m_nId != -1 && info.m_nType != 0) members.push_back(id);
  }
  chat.SetSession(0, sid, members);
  return Open(std::move(chat), true);
}

std::optional<ChatDlgFacts> ChatWindowsForMainWindow::DescribeChatDlg(HWND window) {
  const CChatDlg* dialog = Window(window);
  if (!dialog || dialog->IsClosing()) return std::nullopt;
  const ChatConversation& chat = dialog->Conversation();
  ChatDlgFacts facts;
  facts.peerId = chat.PeerId();
  facts.multiPerson = ChatSizes::IsGroupKind(chat.Kind());
  facts.creatorId = chat.CreatorId();
  facts.chatId = chat.ChatId();
  facts.groupSid = chat.GroupFields().id;
  facts.isVisitor = chat.Kind() == ChatKind::Visitor;
  facts.initialised = chat.State().created;
  return facts;
}

void ChatWindowsForMainWindow::SetSessionKey(HWND window, const QString& key) {
  if (CChatDlg* dialog = Window(window)) dialog->Conversation().SetSessionKey(key);
}

void ChatWindowsForMainWindow::ShowAndActivate(HWND window) {
  if (CChatDlg* dialog = Window(window)) ShowGathered(dialog);
}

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
  if (CChatDlg* dialog = Window(window)) dialog->ToggleBlockTips(true);
}

void ChatWindowsForMainWindow::ChooseAndSendFiles(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->ChooseAndSendFiles();
}

void ChatWindowsForMainWindow::SendFilesAndFolders(HWND window, const std::vector<QString>& files,
                                                   const std::vector<QString>& folders) {
  if (CChatDlg* dialog = Window(window)) dialog->SendFileList(files, folders);
}

void ChatWindowsForMainWindow::OnTempSessionRefused(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->OnTempSessionRefused();
}

void ChatWindowsForMainWindow::SetStrangerState(HWND window, int state) {
  if (CChatDlg* dialog = Window(window)) dialog->SetStrangerState(state);
}

void ChatWindowsForMainWindow::ShowVisitorTyping(HWND window, const QString& summary) {
  if (CChatDlg* dialog = Window(window)) dialog->ShowVisitorInputing(summary);
}

void ChatWindowsForMainWindow::ReloadQuickReplies(const std::vector<HWND>& windows) {
  std::vector<CQuickReplyDlg*> panels;
  for (HWND window : windows) {
    CChatDlg* dialog = Window(window);
    if (dialog && dialog->QuickReplyPanel() && dialog->QuickReplyPanel()->IsCreated())
      panels.push_back(dialog->QuickReplyPanel());
  }
  if (panels.empty()) return;
  const std::shared_ptr<const QuickReplyLists> lists = ReadQuickReplyLists();
  for (CQuickReplyDlg* panel : panels)
    panel->LoadTree(lists);
}

std::vector<std::int32_t> ChatWindowsForMainWindow::InviteMembers(
    HWND window, const std::vector<std::uint32_t>& ids) {
  std::vector<std::int32_t> added;
  CChatDlg* dialog = Window(window);
  if (!dialog) return added;
  if (!dialog->AddDroppedMembers({ids.begin(), ids.end()}, added)) added.clear();
  return added;
}

int ChatWindowsForMainWindow::RemoteAssistanceState(HWND window) {
  const CChatDlg* dialog = Window(window);
  if (!dialog) return -1;
  // A shown window's panel holds the state; the stored one waits for the window.
  return dialog->AssistPanel() ? dialog->RemoteAssistPanelState()
                               : dialog->Conversation().State().pendingAssistType;
}

void ChatWindowsForMainWindow::SetRemoteAssistanceState(HWND window, int state) {
  if (CChatDlg* dialog = Window(window)) dialog->Conversation().State().pendingAssistType = state;
}

ChatDlgCalls::CallState ChatWindowsForMainWindow::CallStateOf(HWND window) {
  const CChatDlg* dialog = Window(window);
  if (!dialog) return {};
  const auto& flags = dialog->Conversation().State();
  return {flags.assistSessionId, flags.pendingVoice, flags.voiceAddress, flags.voicePort,
          flags.callStamp};
}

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
  if (VoicePanel* panel = dialog->VoicePanelOf()) panel->fields.callStamp = state.callStamp;
}

bool ChatWindowsForMainWindow::WasShown(HWND window) {
  const CChatDlg* dialog = Window(window);
  return dialog && dialog->Conversation().State().created;
}

void ChatWindowsForMainWindow::ClearPeerOnline(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->ClearPeerOnline();
}

void ChatWindowsForMainWindow::ApplyPeerPresence(HWND window, std::int32_t contactId) {
  if (CChatDlg* dialog = Window(window)) dialog->OnContactPresenceChanged(contactId);
}

void ChatWindowsForMainWindow::SetReplyTools(HWND window, bool enabled) {
  if (CChatDlg* dialog = Window(window)) dialog->SetReplyTools(enabled);
}

void ChatWindowsForMainWindow::RefreshParticipants(HWND window) {
  if (CChatDlg* dialog = Window(window)) {
    dialog->RefreshParticipants();
    dialog->UpdateTitle();
  }
}

void ChatWindowsForMainWindow::ForgetOfflinePeer(HWND window, bool peerOffline,
                                                 bool computerOffline) {
  // A hidden window: the peer's tools go with the peer, and a remote-assistance request
  // waiting for the window of a peer who left the computer is dropped, with its pop-up.
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  if (peerOffline) dialog->ClearPeerOnline();
  if (computerOffline) {
    dialog->Conversation().State().pendingAssistType = -1;
    TipsCalls::Current().HideInvitation(dialog->Conversation().SessionKey(), {5, 6});
  }
}

void ChatWindowsForMainWindow::RefreshGroupWindow(HWND window) {
  if (CChatDlg* dialog = Window(window)) {
    dialog->FillMemberTree();
    dialog->UpdateTitle();
  }
}

void ChatWindowsForMainWindow::AddInputItem(HWND owner, std::int32_t itemId, int kind,
                                            const QString& text) {
  if (CChatDlg* dialog = Window(owner)) dialog->AddInputItem(itemId, InputItem{kind, 0, {}, text});
}

void ChatWindowsForMainWindow::SetPackTicket(HWND owner, int ticket) {
  if (CChatDlg* dialog = Window(owner)) dialog->SetPackTicket(ticket);
}

bool ChatWindowsForMainWindow::HasLeftConversation(HWND owner) {
  const CChatDlg* dialog = Window(owner);
  return dialog && dialog->Conversation().State().left;
}

void ChatWindowsForMainWindow::ShowNoShakeTip(HWND owner, const QString& text) {
  if (CChatDlg* dialog = Window(owner)) dialog->ShowNoShakeTip(text);
}

bool ChatWindowsForMainWindow::StartCaptureInForegroundWindow() {
  for (const auto& [handle, dialog] : m_windows) {
    if (dialog->isVisible() && dialog->isActiveWindow()) {
      dialog->StartScreenCapture(1);
      return true;
    }
  }
  return false;
}

void ChatWindowsForMainWindow::RunCaptureWindow() {
  const QImage picture = CaptureWindowCalls::Current().RunCapture(nullptr);
  if (!picture.isNull()) QGuiApplication::clipboard()->setImage(picture);
}
