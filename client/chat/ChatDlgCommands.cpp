// The conversation window's menu commands: the participant menus opened by a right click in the
// participants list (a public group's member menu by the user's and the member's level), and
// what each command id of the window's menus does. Ids the window does not know go to the base.

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>

#include "BCMenu.h"
#include "BroadcastWindowCalls.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatGroupTransfers.h"
#include "ChatLogStatements.h"
#include "ChatMenus.h"
#include "ChatParticipants.h"
#include "ChatPictures.h"
#include "ChatPromptDialogs.h"
#include "ContactGroupStore.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "ContactViewWindowCalls.h"
#include "FriendFollowUps.h"
#include "HistoryCalls.h"
#include "IncomingEventCalls.h"
#include "Log.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "UserSetup.h"
#include "contactviews/bridges/GroupWindows.h"
#include "contactviews/panes/PublicGroupList.h"
#include "contactviews/trees/UserList.h"

using ChatMenus::Command;

namespace {

// The most people a new conversation started from a selection may hold, the user aside.
constexpr std::size_t kMaxSelected = 199;

// The user's contact groups in their order: the names, and the ids by the same index. A
// failing read is logged and gives none.
std::vector<std::int32_t> ReadContactGroups(std::vector<QString>* names) {
  // Names and ids are filled from the same row, so index i in one list is the same group as index
  // i in the other. Callers that need only the ids pass null for the names.
  std::vector<std::int32_t> ids;
  CSqlite db;
  // Both calls answer 0 on success. The query is not tried on a database that did not open, and
  // after either failure the caller's names are left untouched.
  if (db.Open(UserFolders::UserDbPath()) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT name,id FROM customgroup order by orderid asc")) !=
          0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return ids;
  }
  // Any nonzero answer ends the reading, and the rows gathered until then are kept. Column 0 is
  // the name and column 1 the id, in the order of the SELECT.
  while (db.NextRow() == 0) {
    if (names) names->push_back(db.GetTextAt(0));
    ids.push_back(db.GetIntAt(1));
  }
  return ids;
}

// Opens the participant menu when the right button is released over the participants list.
class ParticipantClicks : public QObject {
 public:
  // The watched widget is the filter's parent, so the filter is deleted with it. The window is
  // only pointed to and has to outlive the filter.
  ParticipantClicks(CChatDlg* window, QObject* list) : QObject(list), m_window(window) {}

 protected:
  // Returning true swallows the right button's release, so the list does not handle it as well.
  // Every other event takes the normal path.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      m_window->OnParticipantRClick();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  CChatDlg* m_window;
};

}  // namespace

void CChatDlg::WatchParticipantClicks() {
  if (!m_memberList) return;
  // The filter goes on the viewport and not on the list itself, because a Qt scroll area receives
  // its mouse events there.
  QWidget* area = m_memberList->viewport();
  area->installEventFilter(new ParticipantClicks(this, area));
}

// The size of the selection decides first: two or more rows give the selection menu whatever types
// they have. A single row needs a record of type 2, and everything else gives no menu.
std::optional<PaneMenu> CChatDlg::ParticipantMenuHere() {
  if (!m_memberList) return std::nullopt;
  if (m_participants->SelectedAll().size() >= 2) return ChatMenus::SelectionMenu();
  const ContactInfo* member = m_participants->Selected();
  if (!member || member->m_nType != 2) return std::nullopt;
  // Either state is enough: a member with m_nState 0 and m_nPhoneState 2 still counts as online
  // for both menus below.
  const bool online = member->m_nState != 0 || member->m_nPhoneState != 0;
  if (m_chat.Kind() == ChatKind::PublicGroup) {
    ChatMenus::GroupMemberFacts facts;
    facts.userLevel = OwnGroupLevel();
    facts.memberLevel = member->m_nMemberLevel;
    facts.signedIn = SignedIn();
    facts.memberOnline = online;
    facts.voiceHost = VoicePanelOf() && VoicePanelOf()->fields.initiator;
    return ChatMenus::GroupMemberMenu(facts);
  }
  ChatMenus::ParticipantFacts facts;
  facts.canReceiveFiles = online;
  // A participant can be removed only while the conversation has no log id and no transfer has
  // begun. CacheMultiLogId may look the id up and store it, so building the menu can change the
  // conversation's state.
  facts.removable = CacheMultiLogId() == -1 && m_chat.State().noTransferYet;
  facts.voiceHost = VoicePanelOf() && VoicePanelOf()->fields.initiator;
  return ChatMenus::ParticipantMenu(facts);
}

// The group ids are read again before the menu is built, because OnCommand later uses the chosen
// index on the stored ids. They are replaced even when no menu is shown. The false tells the
// window that the choice comes from the participants list and not from the toolbar.
void CChatDlg::OnParticipantRClick() {
  SetContactGroupIds(ReadContactGroups(nullptr), false);
  const std::optional<PaneMenu> menu = ParticipantMenuHere();
  if (!menu) return;
  const std::unique_ptr<BCMenu> shown = BuildSkinMenu(*menu);
  const QPoint at = QCursor::pos();
  // The chosen command comes back to the window as WM_COMMAND.
  TrackSkinPopupMenuAt(at.x(), at.y(), this, shown.get());
}

void CChatDlg::ShowAddToGroupMenu() {
  std::vector<QString> names;
  // The names become menu entries and the ids are stored in the same order, which lets OnCommand
  // find the group by its index. The true marks the toolbar as the origin, so the whole
  // conversation is added and not the selected rows.
  SetContactGroupIds(ReadContactGroups(&names), true);
  CExControl* button = Element(ChatElement::kAddTo);
  if (!button) return;
  const std::unique_ptr<BCMenu> shown = BuildSkinMenu(ChatMenus::AddToMenu(names, SignedIn()));
  // The menu opens at the button's lower left corner. The rectangle is in the window's coordinates
  // and the menu wants screen coordinates.
  const QPoint at = mapToGlobal(button->ClientRect().bottomLeft());
  // The chosen command comes back to the window as WM_COMMAND.
  TrackSkinPopupMenuAt(at.x(), at.y(), this, shown.get());
}

void CChatDlg::ShowSendKeyMenu() {
  CExControl* arrow = Element(ChatElement::kSendKey);
  if (!arrow) return;
  const std::unique_ptr<BCMenu> shown =
      BuildSkinMenu(ChatMenus::SendKeyMenu(UserSetup::Instance().nSendKey));
  const QRect rect = arrow->ClientRect();
  // The menu starts 3 pixels right of the arrow's left edge, but not left of the window: a left
  // edge of 10 gives 13, and one of -8 gives 0. The extra pixel puts it below the arrow, since
  // QRect::bottom() is the last row inside.
  const QPoint at = mapToGlobal(QPoint(std::max(rect.left() + 3, 0), rect.bottom() + 1));
  // The chosen command comes back to the window as WM_COMMAND.
  TrackSkinPopupMenuAt(at.x(), at.y(), this, shown.get());
}

// A log id of -1 means none is known. Only a multi-person conversation is looked up, and a
// positive result is stored, so later calls answer without a search. When nothing is found the id
// stays -1 and the next call searches again.
std::int32_t CChatDlg::CacheMultiLogId() {
  if (m_chat.MultiLogId() == -1 && m_chat.Kind() == ChatKind::MultiPerson) {
    const std::int32_t found = FindMultiLogId(m_chat.CreatorId(), m_chat.ChatId());
    if (found > 0) m_chat.SetMultiLogId(found);
  }
  return m_chat.MultiLogId();
}

void CChatDlg::RemoveSelectedParticipant() {
  // A conversation that has started keeps its participants.
  if (CacheMultiLogId() != -1) return;
  const ContactInfo* member = m_participants->Selected();
  if (!member) return;
  // The id is copied out first, so nothing below depends on the record once the tree is filled
  // again.
  const std::int32_t id = member->m_nId;
  std::vector<std::int32_t> ids = m_chat.MemberIds();
  // The first two ids cannot be removed, because the search starts at the third. With ids 7, 9 and
  // 12, choosing 12 leaves 7 and 9, while choosing 9 finds nothing and changes nothing. A list of
  // two or fewer is left alone.
  if (ids.size() > 2) {
    if (const auto found = std::find(ids.begin() + 2, ids.end(), id); found != ids.end())
      ids.erase(found);
  }
  m_chat.SetMemberIds(std::move(ids));
  // The tree and the title are both drawn from the member list, so they are refreshed only after
  // the new ids are set.
  FillMemberTree();
  UpdateTitle();
  // A contact group bound to a conversation the user started no longer holds its people.
  if (m_chat.CreatorId() == m_chat.OwnId())
    ContactGroupStore::ClearChat(static_cast<std::uint32_t>(m_chat.ChatId()));
}

// In a one-to-one or visitor window the answer is the peer, whatever fromSelection says. In a
// group it is all members or the selected rows of type 2, which can be an empty list.
std::vector<std::int32_t> CChatDlg::ContactGroupMembers(bool fromSelection) const {
  if (!ChatSizes::IsGroupKind(m_chat.Kind())) return {m_chat.PeerId()};
  if (!fromSelection) return m_chat.Members();
  std::vector<std::int32_t> ids;
  for (const ContactInfo& record : m_participants->SelectedAll())
    if (record.m_nType == 2) ids.push_back(record.m_nId);
  return ids;
}

LRESULT CChatDlg::OnParticipantDblClick(WPARAM wParam, LPARAM) {
  const COwnerDrawTree* list = m_memberList;
  // wParam carries the address of the tree that was clicked, so clicks in the window's other trees
  // are ignored. The pointer is converted to COwnerDrawTree before the cast because the address is
  // compared in that form.
  if (!list || wParam != reinterpret_cast<WPARAM>(list)) return 0;
  if (const ContactInfo* member = m_participants->Selected())
    ContactViewWindowCalls::Current().OpenChatWindow(member->m_nId, false);
  return 0;
}

// Zero selected rows do nothing, one opens a plain chat and more start a multi-person one.
// chooseFiles is handed on in both cases, so the same method serves chatting and sending files.
void CChatDlg::StartWithSelected(bool chooseFiles) {
  std::vector<std::int32_t> ids;
  for (const ContactInfo& record : m_participants->SelectedAll())
    ids.push_back(record.m_nId);
  if (ids.empty()) return;
  // The user is the 200th person of the message: 199 selected people pass and 200 are refused. The
  // check comes before any window is opened.
  if (ids.size() > kMaxSelected) {
    ChatPromptDialogs(this).Tell(QStringLiteral("多人会话最多支持200人！"), QStringLiteral("提示"));
    return;
  }
  if (ids.size() == 1)
    ContactViewWindowCalls::Current().OpenChatWindow(ids.front(), chooseFiles);
  else
    ContactViewWindowCalls::Current().StartMultiChat(ids, chooseFiles);
}

void CChatDlg::NewContactGroupWithMembers() {
  // A cancelled prompt and an empty name both end here, before a group exists.
  const std::optional<QString> name = ChatPromptDialogs(this).AskName(QString(), 1, 0);
  if (!name || name->isEmpty()) return;
  ContactPaneCalls& panes = ContactPaneCalls::Current();
  const std::int32_t groupId = panes.CreateNamedContactGroup(*name);
  if (groupId == -1) return;
  // All members are added, not just the selected ones. The creator and chat ids go along with
  // them, the same pair that identifies the conversation elsewhere in this window.
  panes.UpdateContactGroupMembers(ContactGroupMembers(false), groupId, m_chat.CreatorId(),
                                  m_chat.ChatId());
}

// Answers false only for ids that are not the window's own, so the caller can pass those to the
// base. A command that finds nothing to act on, such as one for a member with no row selected,
// still counts as handled and answers true.
bool CChatDlg::OnCommand(UINT id) {
  // The number of stored group ids is passed in so that a menu id can be resolved to an index
  // within them.
  const ChatMenus::CommandChoice choice = ChatMenus::ResolveCommand(id, m_contactGroupIds.size());
  const ContactInfo* member = m_participants->Selected();
  // 0 stands for no selected row. The cases that act on one member test for it before calling out.
  const std::int32_t memberId = member ? member->m_nId : 0;
  UserSetup& setup = UserSetup::Instance();
  switch (choice.command) {
    case Command::Base:
      return false;
    case Command::Nothing:
      break;
    case Command::SendWithEnter:
    case Command::SendWithCtrlEnter:
      // 1 stands for Enter and 2 for Ctrl+Enter. The field is changed first and then written from
      // memory, so ShowSendKeyMenu shows the new choice at once.
      setup.nSendKey = choice.command == Command::SendWithEnter ? 1 : 2;
      setup.WriteInt(QStringLiteral("ChatRule"), QStringLiteral("nsendkey"), setup.nSendKey);
      break;
    case Command::ToggleHideOnCapture:
      // Any nonzero value is turned to 0, and 0 to 1.
      setup.nHideKey = setup.nHideKey == 0 ? 1 : 0;
      setup.WriteInt(QStringLiteral("ChatRule"), QStringLiteral("nhidekey"), setup.nHideKey);
      break;
    case Command::ChatWith:
    case Command::SendFileTo:
      // Both commands open the same window and differ only in the flag, which StartWithSelected
      // passes on as chooseFiles.
      if (memberId != 0)
        ContactViewWindowCalls::Current().OpenChatWindow(memberId,
                                                         choice.command == Command::SendFileTo);
      break;
    case Command::MailTo:
      if (memberId != 0) IncomingEventCalls::Current().MailToContacts({memberId});
      break;
    case Command::HistoryOf:
      if (memberId != 0) HistoryCalls::Current().OpenHistoryFor(1, memberId, false);
      break;
    case Command::AddContact:
      if (memberId != 0) AddPendingContactQuery(static_cast<std::uint32_t>(memberId));
      break;
    case Command::RemoveParticipant:
      RemoveSelectedParticipant();
      break;
    case Command::RemoveMember:
    case Command::TransferOwner:
    case Command::RevokeAdmin:
    case Command::GrantAdmin:
      RunGroupMemberCommand(choice.command);
      break;
    case Command::InviteToGroup:
      InviteToGroup();
      break;
    case Command::DismissGroup:
    case Command::QuitGroup:
      // Leaving or dismissing goes through the group list pane, so nothing happens when that pane
      // does not exist or the group has no local id.
      if (CPublicGroupList* pane = GroupWindows::PublicGroups();
          pane && m_chat.GroupFields().localId != 0) {
        const std::int32_t localId = m_chat.GroupFields().localId;
        if (choice.command == Command::DismissGroup)
          pane->DismissGroup(localId, false);
        else
          pane->QuitGroup(localId);
      }
      break;
    case Command::ChatWithSelected:
    case Command::SendFilesToSelected:
      StartWithSelected(choice.command == Command::SendFilesToSelected);
      break;
    case Command::MailToSelected: {
      // Mail goes to every selected row, without the limit that StartWithSelected puts on a new
      // conversation.
      std::vector<std::int32_t> ids;
      for (const ContactInfo& record : m_participants->SelectedAll())
        ids.push_back(record.m_nId);
      if (!ids.empty()) IncomingEventCalls::Current().MailToContacts(ids);
      break;
    }
    case Command::BroadcastToSelected:
      // The selection is held in a local vector, so the records stay valid for the whole call.
      if (const std::vector<ContactInfo> selected = m_participants->SelectedAll();
          !selected.empty()) {
        BroadcastWindowCalls::Current().CreateBroadcastWindow(
            ContactModelCalls::Current().OwnRecord().m_strName, m_chat.OwnId(), selected);
      }
      break;
    case Command::AddToContactGroup: {
      // The index refers to the ids stored when the menu was opened. Replacing them between
      // opening the menu and this point would add the people to another group.
      const std::int32_t groupId = m_contactGroupIds[static_cast<std::size_t>(choice.index)];
      if (groupId != -1) {
        // The flag is turned round: from the toolbar fromSelection is false and the whole
        // conversation is added, while from the participants' menu only the selected members are.
        ContactPaneCalls::Current().UpdateContactGroupMembers(
            ContactGroupMembers(!m_addToFromToolbar), groupId, m_chat.CreatorId(), m_chat.ChatId());
      }
      break;
    }
    case Command::History:
      OpenHistory(1);
      break;
    case Command::MessageManager:
      OpenHistory(2);
      break;
    case Command::Capture:
      m_pictures->CaptureSoon();
      break;
    case Command::SendFiles:
      ChooseAndSendFiles();
      break;
    case Command::SendFolder:
      ChooseAndSendFolder();
      break;
    case Command::SendOfflineFiles:
      ChooseAndSendOfflineFiles();
      break;
    case Command::TransferTree:
      // The original id is handed on and not the resolved command, because the transfer tree's own
      // code tells its entries apart.
      m_groupTransfers->OnTransferCommand(static_cast<int>(id));
      break;
    case Command::Voice:
      StartVoiceSession(true);
      break;
    case Command::VoiceMeeting:
      StartMultiVoice();
      break;
    case Command::VoiceSettings:
      OpenVoiceSettings();
      break;
    case Command::InviteToVoice:
      InviteToMeeting();
      break;
    case Command::RequestRemoteControl:
      RequestRemoteControl();
      break;
    case Command::InviteRemoteAssist:
      InviteRemoteAssist();
      break;
    case Command::CardOf:
      if (memberId != 0) ContactViewWindowCalls::Current().ShowContactCard(memberId);
      break;
    case Command::GroupData:
      if (CPublicGroupList* pane = GroupWindows::PublicGroups();
          pane && m_chat.GroupFields().localId != 0)
        pane->ShowGroupData(m_chat.GroupFields().localId);
      break;
    case Command::NewContactGroup:
      NewContactGroupWithMembers();
      break;
  }
  return true;
}

// The command id is in the low 16 bits of wParam, so the high half is masked off: 0x00019C4F gives
// 0x9C4F, which is 40015. The answer is 1 when OnCommand took the id and 0 when it is left to the
// base.
LRESULT CChatDlg::OnCommandMessage(WPARAM wParam, LPARAM) {
  return OnCommand(static_cast<UINT>(wParam & 0xFFFF)) ? 1 : 0;
}
