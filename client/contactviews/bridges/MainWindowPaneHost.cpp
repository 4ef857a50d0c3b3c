/*
 * Turns what the contact panes and dialogs ask for into calls on the main window, its chat windows
 * and the registered call interfaces. Most methods only pass the request on. The main decisions
 * made here are which card to show for an id and which conversation receives files. Files go out
 * only once a conversation window is open, since the send call needs its handle.
 */
#include "contactviews/bridges/MainWindowPaneHost.h"

#include <QDateTime>

#include "BroadcastWindowCalls.h"
#include "ChatDlgCalls.h"
#include "ContactCard.h"
#include "ContactGroupStore.h"
#include "ContactListFunctions.h"
#include "ContactPaneCalls.h"
#include "ContactStore.h"
#include "GroupWindowCalls.h"
#include "HistoryCalls.h"
#include "IncomingEventCalls.h"
#include "KivDlg.h"
#include "NoticeListCalls.h"
#include "SessionPaths.h"
#include "SessionReady.h"
#include "SettingsCalls.h"
#include "ShellHelpers.h"
#include "SignInValues.h"
#include "TipMessage.h"
#include "contactviews/dialogs/ApplyForGroupDlg.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/dialogs/RegistrationPages.h"
#include "contactviews/dialogs/UserSelDlg.h"
#include "contactviews/panes/PublicGroupList.h"

namespace {

// The login result of an account whose sending the administrator switched off.
constexpr std::int32_t kSendingDisabledResult = 4;
// The page of the personal settings where the user says who may add him as a friend.
constexpr int kFriendValidationPage = 6;

}  // namespace

bool MainWindowPaneHost::OpenContactConversation(const ContactInfo& contact) {
  return m_window.OpenChatWindows().OpenContactChat(contact);
}

void MainWindowPaneHost::OpenChatWindow(std::int32_t contactId, bool chooseFiles) {
  m_window.OpenChatWindows().OpenChatWindow(contactId, chooseFiles);
}

HWND MainWindowPaneHost::StartMultiChat(bool chooseFiles, const std::vector<std::int32_t>& ids) {
  return m_window.OpenChatWindows().StartMultiChat(chooseFiles, ids);
}

void MainWindowPaneHost::BroadcastTo(const std::vector<std::int32_t>& ids,
                                     const std::vector<ContactInfo>& receivers) {
  const ContactInfo& own = m_window.OwnRecord();
  BroadcastWindowCalls::Current().CreateBroadcastWindowTo(own.m_strName, own.m_nId, ids, receivers);
}

void MainWindowPaneHost::MailToContacts(const std::vector<std::int32_t>& ids) {
  IncomingEventCalls::Current().MailToContacts(ids);
}

void MainWindowPaneHost::OpenPersonalSetup() {
  SettingsCalls::Current().OpenPersonalSetupPage(0);
}

void MainWindowPaneHost::OpenFriendValidationSetup() {
  SettingsCalls::Current().OpenPersonalSetupPage(kFriendValidationPage);
}

void MainWindowPaneHost::OpenSystemSetup(int page) {
  SettingsCalls::Current().OpenSystemSetupPage(page);
}

void MainWindowPaneHost::OpenHistoryFor(std::int32_t id, bool group) {
  // The history call takes a kind: 2 for a group, 1 for a contact.
  IncomingEventCalls::Current().OpenHistoryFor(group ? 2 : 1, id, false);
}

void MainWindowPaneHost::ShowContactCard(std::int32_t id) {
  const ContactCardAction action = ContactCardFor(m_store, id);
  switch (action) {
    case ContactCardAction::OwnProfile:
      OpenPersonalSetup();
      break;
    case ContactCardAction::NoSuchUser:
      // The tip text travels with the posted message, so it outlives this call and is handled
      // later from the message loop.
      m_window.PostMessage(kMsgShowTip, 0,
                           std::make_unique<TipText>(
                               TipText{QStringLiteral("提示"), QStringLiteral("无此用户资料！")}));
      break;
    // Both cards use one call; its flag is true only for a visitor.
    case ContactCardAction::PersonCard:
    case ContactCardAction::VisitorCard:
      SettingsCalls::Current().OpenContactDetails(id, action == ContactCardAction::VisitorCard);
      break;
  }
}

// Posted, not sent: the command runs from the message loop after the caller has returned, so a
// pane can ask for one while still handling its own event.
void MainWindowPaneHost::PostMainWindowCommand(UINT id) {
  ::PostMessage(m_window.GetSafeHwnd(), WM_COMMAND, id, 0);
}

void MainWindowPaneHost::TransferVisitor(int mode, std::int32_t visitorId) {
  m_window.Visitors().TransferVisitor(mode, visitorId, &m_window);
}

void MainWindowPaneHost::SetVisitorRemark(std::int32_t visitorId, const QString& remark) {
  IncomingEventCalls::Current().SetVisitorRemark(visitorId, remark);
}

bool MainWindowPaneHost::HasUnreadMessages(std::int32_t contactId) {
  return !m_window.Pending().UnreadKeys(contactId).isEmpty();
}

bool MainWindowPaneHost::HasAnyUnreadMessages() {
  return m_window.Pending().HasUnreadKeys();
}

bool MainWindowPaneHost::OfflineFileRoute() {
  return IsSessionReady();
}

QString MainWindowPaneHost::Account() {
  return SessionPaths::Account();
}

bool MainWindowPaneHost::SendingDisabled() {
  return LoginResultCode.load() == kSendingDisabledResult;
}

void MainWindowPaneHost::SendFilesToContacts(std::int32_t groupId,
                                             const std::vector<std::int32_t>& ids,
                                             const std::vector<QString>& files,
                                             const std::vector<QString>& folders) {
  if (ids.empty()) return;
  ChatWindows& windows = m_window.OpenChatWindows();
  // A lone contact gets an ordinary chat. A contact group with one member, say groupId 7 and one
  // id, goes on to the group path, so its files reach the conversation bound to the group.
  if (groupId == 0 && ids.size() == 1) {
    windows.OpenChatWindow(ids.front(), false);
    // The open call hands back no window here, so it is looked up by contact id; when none is
    // found the files are not sent.
    if (const ChatWindowEntry* open = windows.FindSingleChatWindow(ids.front()))
      ChatDlgCalls::Current().SendFilesAndFolders(open->window, files, folders);
    return;
  }
  // Checked before a chat id is made or bound, so a refused send leaves the group's binding alone.
  if (ids.size() > ChatWindows::kMaxMultiChatIds) {
    PanePrompts::Current().Notify(nullptr, QStringLiteral("多人会话最多支持200人！"), 1);
    return;
  }
  const std::int32_t ownId = m_window.OwnRecord().m_nId;
  const auto now = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
  // The default conversation id is the current time in seconds. It serves picks outside a contact
  // group and a group the store cannot find.
  std::uint32_t chatId = now;
  // A contact group keeps the conversation it was first bound to.
  ContactGroupRecord group;
  if (groupId != 0 && ContactGroupStore::GetById(groupId, group)) {
    // At now = 1700000000, a group with chatid 1650000000 keeps that id. With chatid 0 a new chat
    // is bound and its id used; if the binding returns 0, the id becomes 1700000000, so a 0 from
    // the store is not passed on.
    chatId = group.chatid != 0 ? group.chatid : ContactGroupStore::BindNewChat(groupId, ownId, now);
    if (chatId == 0) chatId = now;
  }
  const HWND window = windows.OpenGroupChat(ownId, static_cast<std::int32_t>(chatId), ids, false);
  if (window != HWND{}) ChatDlgCalls::Current().SendFilesAndFolders(window, files, folders);
}

void MainWindowPaneHost::SendFilesToPublicGroup(std::uint32_t sid,
                                                const std::vector<std::int32_t>& members,
                                                const std::vector<QString>& files,
                                                const std::vector<QString>& folders) {
  // A public group's conversation is opened with creator 0 and the server id as chat id;
  // ShowTipsBlocked looks windows up by the same pair.
  const HWND window =
      m_window.OpenChatWindows().OpenGroupChat(0, static_cast<std::int32_t>(sid), members, false);
  if (window != HWND{}) ChatDlgCalls::Current().SendFilesAndFolders(window, files, folders);
}

void MainWindowPaneHost::OpenRegistrationPage(bool findOrganisation) {
  const QString address = RegistrationPageAddress(Account(), findOrganisation);
  // An empty address opens no page.
  if (!address.isEmpty()) OpenWebUrl(address);
}

void MainWindowPaneHost::OpenFindDialog() {
  ContactPaneCalls::Current().OpenFindDialog();
}

void MainWindowPaneHost::ShowFoundGroup(const GroupApplyInfo& group) {
  // The public-group list is fetched at the moment of the call, so the dialog starts with the
  // current one.
  CApplyForGroupDlg::OpenFoundGroup({&m_store, m_publicGroups(), this}, group);
}

void MainWindowPaneHost::OpenJoinGroupDialog(const GroupApplyInfo& group) {
  CApplyForGroupDlg::OpenJoinWindow({&m_store, m_publicGroups(), this}, group);
}

void MainWindowPaneHost::RememberGroupJoin(std::uint32_t sid, const QString& name) {
  // With no public-group list the name is not kept.
  if (CPublicGroupList* groups = m_publicGroups()) groups->Records().SetInvitationName(sid, name);
}

// Group panes and the recent list.

void MainWindowPaneHost::OpenGroupChat(std::int32_t creatorId, std::int32_t chatId,
                                       const std::vector<std::int32_t>& members, bool chooseFiles) {
  m_window.OpenChatWindows().OpenGroupChat(creatorId, chatId, members, chooseFiles);
}

void MainWindowPaneHost::OpenMessageList(int listKind) {
  NoticeListCalls::Current().OpenNoticeList(listKind);
}

void MainWindowPaneHost::OpenGroupCheckList() {
  GroupWindowCalls::Current().OpenGroupCheckList();
}

void MainWindowPaneHost::OpenMessageManager() {
  HistoryCalls::Current().OpenMessageManager();
}

void MainWindowPaneHost::RemoveUnreadKey(const QString& key, bool noticesOnly) {
  // With noticesOnly false the flags are true, true, true, false; with it true, only the third
  // stays set.
  m_window.OpenChatWindows().RemoveUnreadSessionKey(key, !noticesOnly, !noticesOnly, true, false);
}

void MainWindowPaneHost::ShowTipsBlocked(bool group, std::int32_t id) {
  ChatWindows& windows = m_window.OpenChatWindows();
  const ChatWindowEntry* open =
      group ? windows.FindGroupChatWindow(0, id) : windows.FindSingleChatWindow(id);
  // Only an open window can be told; with none open the request has no effect.
  if (open != nullptr) ChatDlgCalls::Current().BlockTips(open->window);
}

std::optional<std::vector<std::int32_t>> MainWindowPaneHost::PickContacts(
    int mode, const std::vector<ContactInfo>& preset, MemberPickerKey forGroup) {
  CUserSelDlg::Request request;
  request.mode = mode;
  // Asked at each opening, so a change of display mode since the last picker is taken up.
  request.showType = m_organisationShowType();
  request.preset = preset;
  request.forGroup = forGroup;
  return CUserSelDlg::Pick(&m_window, m_store, request);
}
