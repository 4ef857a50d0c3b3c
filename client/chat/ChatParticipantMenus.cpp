/*
 * Shows the menus for a conversation's participants and carries out the commands chosen from them.
 * Opening either menu first rereads the contact groups and records which menu asked; the choice
 * arrives later through Run, which uses that record to turn an index into a group id and to decide
 * whose ids are added. The selection is not recorded: Run asks the participants list for it when
 * the command arrives. The work itself goes to the contact, history, mail and broadcast
 * interfaces.
 */
#include "ChatParticipantMenus.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include "BCMenu.h"
#include "BroadcastWindowCalls.h"
#include "ChatConversation.h"
#include "ChatParticipants.h"
#include "ChatPromptDialogs.h"
#include "ChatWindowSizes.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "ContactViewWindowCalls.h"
#include "FriendFollowUps.h"
#include "HistoryCalls.h"
#include "IncomingEventCalls.h"
#include "Log.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "contactviews/trees/UserList.h"

using ChatMenus::Command;

namespace {

// The most people a new conversation started from a selection may hold, the user aside.
constexpr std::size_t kMaxSelected = 199;

// The user's contact groups in their order: the names, and the ids by the same index. A
// failing read is logged and gives none.
std::vector<std::int32_t> ReadContactGroups(std::vector<QString>* names) {
  std::vector<std::int32_t> ids;
  CSqlite db;
  // The query runs only if the open returned 0; either failure ends in the same log line and an
  // empty list.
  if (db.Open(UserFolders::UserDbPath()) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT name,id FROM customgroup order by orderid asc")) !=
          0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return ids;
  }
  // Any result but 0 ends the loop. Name and id come from the same row, so names[i] belongs to
  // ids[i]: rows (A, 7) and (B, 3) make index 1 mean group 3.
  while (db.NextRow() == 0) {
    if (names) names->push_back(db.GetTextAt(0));
    ids.push_back(db.GetIntAt(1));
  }
  return ids;
}

// Opens the participant menu when the right button is released over the participants list.
class ParticipantClicks : public QObject {
 public:
  // The list is also the QObject parent, so the filter is deleted with it. The menus are held by
  // reference and must be there as long as clicks can arrive.
  ParticipantClicks(ChatParticipantMenus& menus, QObject* list) : QObject(list), m_menus(menus) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      m_menus.ShowParticipantMenu();
      // True ends the event here: the watched widget does not get the right-button release. Other
      // events take the base class's way.
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  ChatParticipantMenus& m_menus;
};

}  // namespace

ChatParticipantMenus::ChatParticipantMenus(QWidget& window, const ChatConversation& chat,
                                           const ChatParticipants& participants, WindowCalls calls)
    : m_window(window), m_chat(chat), m_participants(participants), m_calls(std::move(calls)) {}

void ChatParticipantMenus::WatchClicks(CUserList& list) {
  // A scroll area gets its mouse events on the viewport, so a filter on the list itself would miss
  // them.
  QWidget* area = list.viewport();
  area->installEventFilter(new ParticipantClicks(*this, area));
}

void ChatParticipantMenus::ShowParticipantMenu() {
  // The names are not needed here, only the ids that a later AddToContactGroup indexes. False
  // makes that command add the selected participants.
  SetContactGroupIds(ReadContactGroups(nullptr), false);
  const std::optional<PaneMenu> menu = m_calls.menuHere();
  // No menu for the present state: nothing is shown, though the ids are already replaced.
  if (!menu) return;
  const std::unique_ptr<BCMenu> shown = BuildSkinMenu(*menu);
  const QPoint at = QCursor::pos();
  // The chosen command comes back to the window as WM_COMMAND.
  TrackSkinPopupMenuAt(at.x(), at.y(), &m_window, shown.get());
}

void ChatParticipantMenus::ShowAddToGroupMenu() {
  std::vector<QString> names;
  // Fills names as well, so this must come before AddToMenu. True makes a group chosen here
  // receive the whole conversation, not the selection.
  SetContactGroupIds(ReadContactGroups(&names), true);
  const QRect button = m_calls.addToButton();
  // An empty rectangle means there is no button to hang the menu under.
  if (button.isEmpty()) return;
  const std::unique_ptr<BCMenu> shown =
      BuildSkinMenu(ChatMenus::AddToMenu(names, m_calls.signedIn()));
  const QPoint at = m_window.mapToGlobal(button.bottomLeft());
  // The chosen command comes back to the window as WM_COMMAND.
  TrackSkinPopupMenuAt(at.x(), at.y(), &m_window, shown.get());
}

// Ids and origin are replaced together, since Run reads both for one choice; a mix of two menus
// would add the wrong people or pick the wrong group.
void ChatParticipantMenus::SetContactGroupIds(std::vector<std::int32_t> ids, bool fromToolbar) {
  m_contactGroupIds = std::move(ids);
  m_addToFromToolbar = fromToolbar;
}

void ChatParticipantMenus::OpenSelected() {
  if (const ContactInfo* member = m_participants.Selected())
    ContactViewWindowCalls::Current().OpenChatWindow(member->m_nId, false);
}

std::vector<std::int32_t> ChatParticipantMenus::ContactGroupMembers(bool fromSelection) const {
  // Outside the group kinds the peer is the one person to add, whatever the selection says.
  if (!ChatSizes::IsGroupKind(m_chat.Kind())) return {m_chat.PeerId()};
  if (!fromSelection) return m_chat.Members();
  std::vector<std::int32_t> ids;
  // Records with another m_nType are skipped, so the result can be empty even with a selection.
  for (const ContactInfo& record : m_participants.SelectedAll())
    if (record.m_nType == 2) ids.push_back(record.m_nId);
  return ids;
}

void ChatParticipantMenus::StartWithSelected(bool chooseFiles) {
  std::vector<std::int32_t> ids;
  for (const ContactInfo& record : m_participants.SelectedAll())
    ids.push_back(record.m_nId);
  if (ids.empty()) return;
  // 199 selected and the user make the 200 the message names; 200 selected are refused as a whole,
  // not cut down.
  if (ids.size() > kMaxSelected) {
    ChatPromptDialogs(&m_window).Tell(QStringLiteral("多人会话最多支持200人！"),
                                      QStringLiteral("提示"));
    return;
  }
  // One person gets an ordinary chat window; 2 to 199 start a conversation of several.
  if (ids.size() == 1)
    ContactViewWindowCalls::Current().OpenChatWindow(ids.front(), chooseFiles);
  else
    ContactViewWindowCalls::Current().StartMultiChat(ids, chooseFiles);
}

// Takes all members of the conversation, or the peer, even when the command came from the
// participant menu. A cancelled or empty name creates nothing.
void ChatParticipantMenus::NewContactGroupWithMembers() {
  const std::optional<QString> name = ChatPromptDialogs(&m_window).AskName(QString(), 1, 0);
  if (!name || name->isEmpty()) return;
  ContactPaneCalls& panes = ContactPaneCalls::Current();
  const std::int32_t groupId = panes.CreateNamedContactGroup(*name);
  // -1 means no group was made, so there is nothing to add members to.
  if (groupId == -1) return;
  panes.UpdateContactGroupMembers(ContactGroupMembers(false), groupId, m_chat.CreatorId(),
                                  m_chat.ChatId());
}

// Returns true for each command it knows, also when an empty selection left nothing to do; false
// leaves the command to the caller.
bool ChatParticipantMenus::Run(const ChatMenus::CommandChoice& choice) {
  const ContactInfo* member = m_participants.Selected();
  // 0 stands for no selected participant, and the single-person commands below do nothing with it.
  const std::int32_t memberId = member ? member->m_nId : 0;
  switch (choice.command) {
    case Command::ChatWith:
    case Command::SendFileTo:
      if (memberId != 0)
        ContactViewWindowCalls::Current().OpenChatWindow(memberId,
                                                         choice.command == Command::SendFileTo);
      return true;
    case Command::MailTo:
      if (memberId != 0) IncomingEventCalls::Current().MailToContacts({memberId});
      return true;
    case Command::HistoryOf:
      if (memberId != 0) HistoryCalls::Current().OpenHistoryFor(1, memberId, false);
      return true;
    case Command::AddContact:
      if (memberId != 0) AddPendingContactQuery(static_cast<std::uint32_t>(memberId));
      return true;
    case Command::CardOf:
      if (memberId != 0) ContactViewWindowCalls::Current().ShowContactCard(memberId);
      return true;
    case Command::ChatWithSelected:
    case Command::SendFilesToSelected:
      StartWithSelected(choice.command == Command::SendFilesToSelected);
      return true;
    case Command::MailToSelected: {
      std::vector<std::int32_t> ids;
      for (const ContactInfo& record : m_participants.SelectedAll())
        ids.push_back(record.m_nId);
      if (!ids.empty()) IncomingEventCalls::Current().MailToContacts(ids);
      return true;
    }
    case Command::BroadcastToSelected:
      if (const std::vector<ContactInfo> selected = m_participants.SelectedAll();
          !selected.empty()) {
        BroadcastWindowCalls::Current().CreateBroadcastWindow(
            ContactModelCalls::Current().OwnRecord().m_strName, m_chat.OwnId(), selected);
      }
      return true;
    case Command::AddToContactGroup: {
      // The index counts in the ids stored when a menu was last opened, so groups changed since
      // then do not shift it. An id of -1 is passed over.
      const std::int32_t groupId = m_contactGroupIds[static_cast<std::size_t>(choice.index)];
      if (groupId != -1) {
        ContactPaneCalls::Current().UpdateContactGroupMembers(
            ContactGroupMembers(!m_addToFromToolbar), groupId, m_chat.CreatorId(), m_chat.ChatId());
      }
      return true;
    }
    case Command::NewContactGroup:
      NewContactGroupWithMembers();
      return true;
    default:
      return false;
  }
}
