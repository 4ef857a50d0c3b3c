// A public group's window keeping up with its group, its settings button and its member
// commands.

#include "ChatPublicGroup.h"

#include <QCursor>
#include <QWidget>

#include <algorithm>
#include <unordered_set>

#include "BCMenu.h"
#include "ChatConversation.h"
#include "ChatGroupTransfers.h"
#include "ChatParticipants.h"
#include "ContactListFunctions.h"
#include "ExControl.h"
#include "PublicGroupInfo.h"
#include "TextLists.h"
#include "contactviews/bridges/GroupWindows.h"
#include "contactviews/panes/PublicGroupList.h"

namespace {

// The cell of the menu's image strip that "退出该群" shows.
constexpr int kLeaveGroupIcon = 35;

}  // namespace

ChatPublicGroup::ChatPublicGroup(QWidget& window, ChatConversation& chat,
                                 ChatParticipants& participants, ChatGroupTransfers& groupTransfers,
                                 WindowCalls calls)
    : m_window(window),
      m_chat(chat),
      m_participants(participants),
      m_groupTransfers(groupTransfers),
      m_calls(std::move(calls)) {}

int ChatPublicGroup::OwnGroupLevel() const {
  const ChatConversation::Group& group = m_chat.GroupFields();
  // The owner test comes first, so an owner who also stands in the administrator list is still
  // reported as owner.
  if (m_chat.OwnId() == group.master) return ChatMenus::kOwner;
  const std::unordered_set<std::int32_t> admins(group.admins.begin(), group.admins.end());
  return admins.contains(m_chat.OwnId()) ? ChatMenus::kAdministrator : ChatMenus::kMember;
}

void ChatPublicGroup::RefreshGroupInfo(const PublicGroupInfo& info) {
  ChatConversation::Group& group = m_chat.GroupFields();
  // The record is matched by the group's server id, not by localId, which the pane commands use.
  if (m_chat.Kind() != ChatKind::PublicGroup || info.sid != group.id) return;
  group.master = static_cast<std::int32_t>(info.master);
  group.admins.clear();
  SplitIdList(group.admins, info.admin);
  std::vector<std::int32_t> listed;
  SplitIdList(listed, info.member);
  // The members the group no longer lists go from the files sent to them.
  const std::unordered_set<std::int32_t> stillListed(listed.begin(), listed.end());
  // The first two entries of the member ids are kept apart from the listed members throughout this
  // class, so the search starts at index 2. It must run before SetMemberIds, because the old list
  // is what shows who has gone.
  for (std::size_t i = 2; i < m_chat.MemberIds().size(); ++i) {
    const std::int32_t id = m_chat.MemberIds()[i];
    if (!stillListed.contains(id))
      m_groupTransfers.RemoveMemberFromFileItems(static_cast<std::uint32_t>(id));
  }
  // The two leading entries are carried over and the rest is rebuilt from the record. Ids 5, 6,
  // 20, 21 with a record listing 21 and 30 become 5, 6, 21, 30, and 20 leaves the file items. The
  // min keeps the range valid for a list shorter than two.
  std::vector<std::int32_t> ids(
      m_chat.MemberIds().begin(),
      m_chat.MemberIds().begin() +
          static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, m_chat.MemberIds().size())));
  // The user's own id is not added from the record.
  for (const std::int32_t id : listed)
    if (id != m_chat.OwnId()) ids.push_back(id);
  m_chat.SetMemberIds(std::move(ids));
  // The rename rebuilds the participants tree and the title.
  OnGroupRenamed(info.name);
  // Runs after the owner and administrators were replaced, since the button follows the level
  // computed from them.
  SetGroupAdminButton();
}

void ChatPublicGroup::OnGroupRenamed(const QString& name) {
  if (!name.isEmpty()) m_chat.GroupFields().name = name;
  // The flag is read before it is cleared, because it decides below whether the window comes back.
  // It is cleared even for a window not created yet.
  const bool wasLeft = m_chat.State().left;
  m_chat.State().left = false;
  if (!m_chat.State().created) return;
  m_calls.fillMemberTree();
  m_calls.updateTitle();
  // A minimized window is left minimized although the user is back in the group.
  if (wasLeft && !m_window.isMinimized()) m_calls.showAndActivate();
}

// The set grows with each accepted id, so an id repeated within the argument is added once too.
// New members go to the end and the existing order stays.
void ChatPublicGroup::OnGroupMembersChanged(const std::vector<std::int32_t>& ids) {
  std::unordered_set<std::int32_t> present(m_chat.MemberIds().begin(), m_chat.MemberIds().end());
  std::vector<std::int32_t> all = m_chat.MemberIds();
  for (const std::int32_t id : ids)
    if (present.insert(id).second) all.push_back(id);
  m_chat.SetMemberIds(std::move(all));
  // An empty name keeps the current one and only triggers the rebuild.
  OnGroupRenamed(QString());
}

// The administrator and member lists are corrected even before the window is created; only the
// file items and the tree wait for a created window.
void ChatPublicGroup::OnMemberRemoved(std::int32_t id) {
  ChatConversation::Group& group = m_chat.GroupFields();
  if (const auto found = std::find(group.admins.begin(), group.admins.end(), id);
      found != group.admins.end())
    group.admins.erase(found);
  std::vector<std::int32_t> ids = m_chat.MemberIds();
  // The two leading entries are never erased, even when one equals the id. The size test also
  // keeps begin() + 2 within the vector.
  if (ids.size() > 2) {
    if (const auto found = std::find(ids.begin() + 2, ids.end(), id); found != ids.end())
      ids.erase(found);
  }
  m_chat.SetMemberIds(std::move(ids));
  if (!m_chat.State().created) return;
  m_groupTransfers.RemoveMemberFromFileItems(static_cast<std::uint32_t>(id));
  OnGroupRenamed(QString());
}

void ChatPublicGroup::RefreshMemberLevels() {
  if (!m_chat.State().created) return;
  // Each shown member takes its level from the owner and the administrator list; the rows
  // whose level changed move.
  m_participants.ApplyLevels();
  // The change may concern the user, whose level decides whether the button is enabled.
  SetGroupAdminButton();
}

void ChatPublicGroup::OnOwnerTransferred(std::int32_t id) {
  ChatConversation::Group& group = m_chat.GroupFields();
  // The old owner becomes an administrator in the new owner's place.
  const std::int32_t oldOwner = group.master;
  // With owner 5 and administrators 8 and 9, a transfer to 8 gives administrators 5 and 9 and
  // owner 8. The old owner has to be saved before master is overwritten.
  std::replace(group.admins.begin(), group.admins.end(), id, oldOwner);
  group.master = id;
  RefreshMemberLevels();
}

void ChatPublicGroup::OnAdminRevoked(std::int32_t id) {
  std::vector<std::int32_t>& admins = m_chat.GroupFields().admins;
  if (const auto found = std::find(admins.begin(), admins.end(), id); found != admins.end())
    admins.erase(found);
  RefreshMemberLevels();
}

void ChatPublicGroup::OnAdminGranted(std::int32_t id) {
  std::vector<std::int32_t>& admins = m_chat.GroupFields().admins;
  // Keeping each id single matters to OnAdminRevoked, which erases only the first match.
  if (std::find(admins.begin(), admins.end(), id) == admins.end()) admins.push_back(id);
  RefreshMemberLevels();
}

void ChatPublicGroup::SetGroupAdminButton() {
  CExControl* button = m_calls.settingsButton();
  if (m_chat.Kind() != ChatKind::PublicGroup || !button) return;
  const bool enabled = OwnGroupLevel() != ChatMenus::kMember;
  // Visibility is set before the early return, so it holds even when the enabled state did not
  // change; a repaint is asked for only when that state did.
  button->m_bVisible = true;
  if (button->m_bEnabled == enabled) return;
  button->m_bEnabled = enabled;
  button->Invalidate();
}

void ChatPublicGroup::OnGroupSettingsButton() {
  CExControl* button = m_calls.settingsButton();
  const PaneMenu menu = ChatMenus::GroupSettingsMenu(OwnGroupLevel());
  if (!button || menu.empty()) return;
  const QRect rect = button->ClientRect();
  // The cursor position is global and must be mapped into the window before it is compared with
  // the button's rectangle. A click outside the menu zone invites people instead of opening the
  // menu.
  if (!ChatMenus::InMenuZone(rect, m_window.mapFromGlobal(QCursor::pos()).x(),
                             ChatMenus::kGroupSettingsMenuZone)) {
    InviteToGroup();
    return;
  }
  const std::unique_ptr<BCMenu> shown = BuildSkinMenu(menu);
  shown->MenuIconMap[40013] = kLeaveGroupIcon;
  // QRect's bottom is the last row inside the rectangle, so one more pixel puts the menu just
  // below: a button at top 20 with height 24 ends at row 43 and the menu opens at 44.
  const QPoint at = m_window.mapToGlobal(rect.bottomLeft() + QPoint(0, 1));
  // The chosen command comes back to the window as WM_COMMAND.
  TrackSkinPopupMenuAt(at.x(), at.y(), &m_window, shown.get());
}

void ChatPublicGroup::CloseForGroupGone() {
  m_calls.closeWindow();
}

bool ChatPublicGroup::RunGroupMemberCommand(ChatMenus::Command command) {
  const ContactInfo* member = m_participants.Selected();
  CPublicGroupList* pane = GroupWindows::PublicGroups();
  const std::int32_t localId = m_chat.GroupFields().localId;
  // A localId of 0 means there is no group to address in the pane. The selection is read at the
  // time of the command, so nothing is done once no participant is selected.
  if (!member || !pane || localId == 0) return false;
  switch (command) {
    case ChatMenus::Command::RemoveMember:
      return pane->RemoveMember(localId, member->m_nId);
    case ChatMenus::Command::TransferOwner:
      return pane->TransferMaster(localId, member->m_nId);
    case ChatMenus::Command::RevokeAdmin:
      return pane->RevokeAdmin(localId, member->m_nId);
    case ChatMenus::Command::GrantAdmin:
      return pane->SetAdmin(localId, member->m_nId);
    default:
      return false;
  }
}

bool ChatPublicGroup::InviteToGroup() {
  CPublicGroupList* pane = GroupWindows::PublicGroups();
  const std::int32_t localId = m_chat.GroupFields().localId;
  return pane && localId != 0 && pane->InviteMembers(localId);
}
