/*
 * Holds the public groups the user belongs to and carries out the actions on them. m_groups has
 * the rows the pane shows, m_records has the group records with their busy marks, and the
 * publicgroup table keeps the stored row; an edit has to reach all three. Edits resolve the group
 * first, ask the user where needed, look the group up again, send the request, and then update the
 * local copies without waiting for the reply. Changed and the window calls then tell the pane and
 * open windows. localId is the id of the table row, while sid is the group's number in requests to
 * the server.
 */
#include "contactviews/panes/PublicGroupList.h"

#include <algorithm>
#include <utility>

#include "ContactListFunctions.h"
#include "ContactSettings.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "GroupAdminWindowCalls.h"
#include "GroupChatWindowCalls.h"
#include "GroupRequests.h"
#include "Log.h"
#include "PublicGroupCommands.h"
#include "PublicGroupFilter.h"
#include "RecentList.h"
#include "TextLists.h"
#include "UserFolders.h"
#include "contactviews/dialogs/GroupDialogParts.h"
#include "contactviews/dialogs/MemberPickers.h"
#include "contactviews/dialogs/PaneDialogs.h"
#include "contactviews/panes/ContactPaneHost.h"
#include "contactviews/trees/IdTexts.h"

namespace {

const QString kTitle = QStringLiteral("提示");

// The values in params fill the question marks of the statement in order, so both must be changed
// together.
bool ExecuteOnMain(const QString& sql, const std::vector<SqlValue>& params) {
  return ExecuteSqlOnFile(sql, UserFolders::MainDbPath(), params);
}

void ReloadAdminWindow() {
  GroupAdminWindowCalls::Current().OnSuperAdminGroupReply();
}

// Presence order; within one presence masters, then administrators, then members.
void OrderMembers(std::vector<ContactInfo>& members) {
  // The level is sorted first and presence last, which makes presence the main key. The level
  // order within one presence survives only as long as the second sort keeps equal elements in
  // place.
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
    return a.m_nMemberLevel < b.m_nMemberLevel;
  });
  SortContactsByPresence(members);
}

}  // namespace

CPublicGroupList::CPublicGroupList(CContactStore& store, PaneDialogs& dialogs)
    : m_store(store), m_pPrompts(&dialogs) {
  PublicGroupPaneCalls::Register(this);
  ContactListCalls::Register(this);
}

CPublicGroupList::~CPublicGroupList() {
  // Each registration is withdrawn only if it still points to this object, so a list registered
  // later is not cut off when an older one is destroyed.
  if (&PublicGroupPaneCalls::Current() == this) PublicGroupPaneCalls::Register(nullptr);
  if (&ContactListCalls::Current() == this) ContactListCalls::Register(nullptr);
}

QString CPublicGroupList::PublicGroupName(std::int32_t sid) {
  PublicGroupInfo group;
  // A sid without a record gives an empty name.
  return m_records.GetRecordBySid(static_cast<std::uint32_t>(sid), group) ? group.name : QString();
}

std::int32_t CPublicGroupList::OwnId() const {
  return m_store.OwnRecord().m_nId;
}

void CPublicGroupList::Changed(std::int32_t localId) {
  // The callback is optional; without one, changes go unreported.
  if (m_changed) m_changed(localId);
}

const GroupRows* CPublicGroupList::FindGroup(std::int32_t localId) const {
  // FindGroupRows takes a vector that is not const, hence the cast; the result is handed out as
  // const again.
  return FindGroupRows(const_cast<std::vector<GroupRows>&>(m_groups), localId);
}

// Rebuilds from nothing. Groups whose member list lacks the user's own id are left out. AddGroup
// reports the groups it adds by their ids, and the closing call with 0 comes even when none was
// added.
void CPublicGroupList::Build() {
  m_groups.clear();
  m_records.Clear();
  std::vector<PublicGroupInfo> groups;
  GetPublicGroups(PublicGroupFilter{}, groups);
  for (const PublicGroupInfo& group : groups) {
    if (IsIdInList(OwnId(), group.member)) AddGroup(group);
  }
  Changed(0);
}

std::vector<ContactInfo> CPublicGroupList::KnownMembers(const PublicGroupInfo& row) const {
  std::vector<ContactInfo> members;
  for (const std::int32_t id : SplitIds(row.member)) {
    ContactInfo info;
    m_store.GetContactInfo(id, info, false);
    // Members the contact store does not know are skipped, so a group can show fewer rows than its
    // member list has ids.
    if (info.m_nId == -1) continue;
    // The level belongs to the person's place in this group, so it is set from the group's lists
    // and not taken from the contact.
    info.m_nMemberLevel = CPublicGroupRecords::MemberLevel(row, id);
    members.push_back(std::move(info));
  }
  OrderMembers(members);
  return members;
}

void CPublicGroupList::AddGroup(const PublicGroupInfo& group) {
  // Adding a group twice refreshes the existing rows, which keeps one entry per id in m_groups.
  if (FindGroup(group.id) != nullptr) {
    RefreshGroup(group);
    return;
  }
  if (SplitIds(group.member).empty()) return;
  GroupRows rows;
  rows.group.m_nId = group.id;
  rows.group.m_strName = group.name;
  // In the group's own row the level is the user's, while in the member rows it is that member's.
  rows.group.m_nMemberLevel = CPublicGroupRecords::MemberLevel(group, OwnId());
  rows.members = KnownMembers(group);
  m_groups.push_back(std::move(rows));
  m_records.Add(group);
  Changed(group.id);
}

void CPublicGroupList::RefreshGroup(const PublicGroupInfo& group) {
  GroupRows* rows = FindGroupRows(m_groups, group.id);
  if (rows == nullptr) return;
  rows->group.m_strName = group.name;
  rows->group.m_nMemberLevel = CPublicGroupRecords::MemberLevel(group, OwnId());
  rows->members = KnownMembers(group);
  Changed(group.id);
}

void CPublicGroupList::RemoveGroup(std::int32_t localId) {
  const auto found = std::find_if(m_groups.begin(), m_groups.end(), [&](const GroupRows& rows) {
    return rows.group.m_nId == localId;
  });
  if (found == m_groups.end()) return;
  PublicGroupInfo row;
  // Recent entries are keyed by sid, so the group has to be looked up by its local id first. If
  // there is no recent list or no such row, the group still leaves the pane.
  if (m_recent != nullptr && GetPublicGroupById(localId, row)) {
    RecentChatRecord entry;
    entry.m_nType = 2;
    entry.m_nChatId = static_cast<std::int32_t>(row.sid);
    m_recent->Remove(entry);
  }
  m_groups.erase(found);
  Changed(localId);
}

void CPublicGroupList::RenameGroup(std::int32_t localId, const QString& name) {
  GroupRows* rows = FindGroupRows(m_groups, localId);
  if (rows == nullptr) return;
  rows->group.m_strName = name;
  PublicGroupInfo record;
  // The stored record takes the new name as well, so that PublicGroupName and the pane's row
  // agree.
  if (m_records.GetRecord(localId, record)) {
    record.name = name;
    m_records.SetRecord(localId, record);
  }
  Changed(localId);
}

void CPublicGroupList::UpdateContactStatus(const ContactInfo& contact) {
  // One person can be in several groups, so the search goes on after the first match.
  for (GroupRows& rows : m_groups) {
    ContactInfo* member = FindMemberRow(rows, contact.m_nId);
    if (member == nullptr) continue;
    // The incoming contact knows nothing of this group's levels, and the assignment would
    // overwrite the level; it is saved and put back.
    const std::int32_t level = member->m_nMemberLevel;
    *member = contact;
    member->m_nMemberLevel = level;
    // A new presence can move the row, and sorting shifts the elements, so member must not be used
    // after this.
    OrderMembers(rows.members);
    Changed(rows.group.m_nId);
  }
}

// Levels are 1 for the master, 2 for an administrator and 3 for a plain member. A group that is
// not found counts as 3, so callers that refuse level 3 refuse it too. The call also fills group,
// which callers use to get the current row again after a dialog has been open.
std::int32_t CPublicGroupList::GetOwnGroupLevel(std::uint32_t sid, PublicGroupInfo& group) const {
  if (!GetPublicGroupBySid(static_cast<std::int32_t>(sid), group)) return 3;
  return CPublicGroupRecords::MemberLevel(group, OwnId());
}

// Being offline is reported before a pending operation. The second check is what keeps a new edit
// from starting while Sent's busy mark is still set.
bool CPublicGroupList::CheckLoggedIn(std::int32_t localId) {
  if (m_store.OwnRecord().m_nState == 0) {
    m_pPrompts->Tell(QStringLiteral("您还未登录！"), kTitle);
    return false;
  }
  if (!m_records.IsIdle(localId)) {
    m_pPrompts->Tell(QStringLiteral("上次操作尚未返回！"), kTitle);
    return false;
  }
  return true;
}

bool CPublicGroupList::ResolveGroup(std::int32_t localId, PublicGroupInfo& row) {
  // A group missing from the pane fails without a message of its own; CheckLoggedIn has already
  // told the user about its refusals.
  if (FindGroup(localId) == nullptr || !CheckLoggedIn(localId)) return false;
  // A sid below kFirstGroupNumber means the group has no usable number yet, so no request could
  // name it.
  if (!GetPublicGroupById(localId, row) || row.sid < kFirstGroupNumber) {
    m_pPrompts->Tell(QStringLiteral("群尚未创建成功！"), kTitle);
    return false;
  }
  return true;
}

bool CPublicGroupList::ResolveMember(std::int32_t localId, std::int32_t memberId,
                                     PublicGroupInfo& row) {
  const GroupRows* rows = FindGroup(localId);
  // The member is looked for in the rows shown, so an id from the member list whose contact is
  // unknown is refused here.
  if (rows == nullptr || FindMemberRow(const_cast<GroupRows&>(*rows), memberId) == nullptr) {
    return false;
  }
  return ResolveGroup(localId, row);
}

// Records an edit as under way: the earlier row goes to RememberGroupBeforeEdit, the group becomes
// busy, and the edited row becomes the current record. The arguments must be the row before and
// after the edit, in that order.
void CPublicGroupList::Sent(const PublicGroupInfo& before, const PublicGroupInfo& after) {
  RememberGroupBeforeEdit(before);
  m_records.MarkBusy(after.id);
  m_records.SetRecord(after.id, after);
}

// Takes the row as it was before the edit, since its id and sid are needed to find what has to be
// closed.
void CPublicGroupList::Gone(const PublicGroupInfo& row) {
  RemoveGroup(row.id);
  GroupChatWindowCalls::Current().CloseForGroupGone(row.sid);
  ReloadAdminWindow();
}

bool CPublicGroupList::InviteMembers(std::int32_t localId) {
  PublicGroupInfo row;
  if (!ResolveGroup(localId, row)) return false;
  std::vector<std::int32_t> chosen;
  // Choosing too many people brings the picker up again after the message; cancelling it leaves
  // the function.
  for (;;) {
    const auto picked =
        m_pPrompts->PickContacts(2, FindGroup(localId)->members, {row.sid, kInvitationPicker});
    if (!picked) return false;
    if (picked->size() <= kMaxMembers) {
      chosen = *picked;
      break;
    }
    m_pPrompts->Tell(QStringLiteral("群成员已达上限，添加失败！"), kTitle);
  }
  std::vector<std::uint32_t> added;
  for (const std::int32_t id : chosen) {
    // People already in the group are dropped: with members 1, 2 and 3, choosing 2 and 5 invites
    // only 5.
    if (!IsIdInList(id, row.member)) added.push_back(static_cast<std::uint32_t>(id));
  }
  if (added.empty()) return false;
  // The group can disappear while the picker is open, so it is looked up again before anything is
  // sent.
  if (FindGroup(localId) == nullptr) {
    m_pPrompts->Tell(QStringLiteral("%1 已被解散。").arg(row.name), kTitle);
    return false;
  }
  // Plain members may not invite. The call also renews row, which is used from here on.
  if (GetOwnGroupLevel(row.sid, row) == 3) return false;
  m_records.SetInvitationName(row.sid, row.name);
  InviteToGroup(row.sid, added);
  m_records.MarkBusy(localId);
  // The record keeps the member list as it was; the invited people are not added here.
  m_records.SetRecord(localId, row);
  return true;
}

bool CPublicGroupList::ModifyGroup(std::int32_t localId, std::uint16_t validateType,
                                   const QString& name, const QString& synopsis) {
  PublicGroupInfo row;
  if (!ResolveGroup(localId, row)) return false;
  CloseMemberPickers(row.sid, kGroupDataPicker);
  // An empty name is refused without a message.
  if (name.isEmpty() || FindGroup(localId) == nullptr) return false;
  if (GetOwnGroupLevel(row.sid, row) == 3) return false;
  PublicGroupInfo changed = row;
  changed.name = name;
  changed.synopsis = synopsis;
  changed.validate_type = validateType;
  changed.update_time = 0;
  ::ModifyGroup(row.sid, validateType, name, synopsis);
  // Sent has to come before RenameGroup, which reads the stored record back and changes only its
  // name.
  Sent(row, changed);
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET name=?,update_time=0,synopsis=?,"
                               "validate_type=? where id=?"),
                {name, synopsis, validateType, localId});
  RenameGroup(localId, name);
  GroupChatWindowCalls::Current().OnGroupRenamed(row.sid, name);
  ReloadAdminWindow();
  return true;
}

// Only the stored row is needed, so the window opens even while the user is offline or an
// operation is pending.
bool CPublicGroupList::ShowGroupData(std::int32_t localId) {
  PublicGroupInfo row;
  if (!GetPublicGroupById(localId, row)) return false;
  OpenGroupDataWindow({&m_store, this, m_host}, row, m_store.OwnRecord().m_nId);
  return true;
}

bool CPublicGroupList::QuitGroup(std::int32_t localId) {
  PublicGroupInfo row;
  if (!ResolveGroup(localId, row)) return false;
  // The answer 2 declines; any other answer goes on.
  if (m_pPrompts->Ask(QStringLiteral("您是否确定退出群：%1？").arg(row.name), kTitle, 1) == 2)
    return false;
  CloseMemberPickers(row.sid, kAnyPickerKind);
  if (FindGroup(localId) == nullptr) return false;
  // Leaving uses the same request as removing a member, with the user's own id.
  RemoveFromGroup(row.sid, {static_cast<std::uint32_t>(OwnId())});
  PublicGroupInfo changed = row;
  // The user leaves both lists: for user 7, members 4, 7, 9 become 4, 9. An id that is only a
  // member's leaves the administrators unchanged.
  RemoveIdFromList(OwnId(), changed.member);
  RemoveIdFromList(OwnId(), changed.admin);
  changed.update_time = 0;
  Sent(row, changed);
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET member=?,admin=?,update_time=0 where id=?"),
                {changed.member, changed.admin, localId});
  Gone(row);
  return true;
}

bool CPublicGroupList::DismissGroup(std::int32_t localId, bool fromAdminWindow) {
  PublicGroupInfo row;
  if (!ResolveGroup(localId, row)) return false;
  if (m_pPrompts->Ask(QStringLiteral("您确定解散群：%1 吗？").arg(row.name), kTitle, 1) == 2)
    return false;
  CloseMemberPickers(row.sid, kAnyPickerKind);
  if (FindGroup(localId) == nullptr) return false;
  // Only the master may dismiss a group from the pane. The administration window skips this check,
  // and with it the renewal of row.
  if (!fromAdminWindow && GetOwnGroupLevel(row.sid, row) != 1) return false;
  ::DismissGroup(row.sid);
  PublicGroupInfo changed = row;
  // The row is marked as deleted and stays in the table; only the pane's entry is erased, by Gone.
  changed.is_del = 2;
  changed.update_time = 0;
  Sent(row, changed);
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET update_time=0,is_del=? where id=?"),
                {2, localId});
  Gone(row);
  return true;
}

bool CPublicGroupList::DismissGroupFromAdminWindow(std::int32_t localId, PaneDialogs& prompts) {
  // The questions and messages of DismissGroup go to the caller's dialogs for this one call. The
  // pane's own dialogs must be put back afterwards, because prompts belongs to the caller.
  PaneDialogs* const paneDialogs = std::exchange(m_pPrompts, &prompts);
  const bool dismissed = DismissGroup(localId, true);
  m_pPrompts = paneDialogs;
  return dismissed;
}

bool CPublicGroupList::RemoveMember(std::int32_t localId, std::int32_t memberId) {
  PublicGroupInfo row;
  if (!ResolveMember(localId, memberId, row)) return false;
  GroupRows* rows = FindGroupRows(m_groups, localId);
  // The name is copied before the question, so the text does not depend on a row that may change
  // while the dialog is open.
  const QString name = FormatUserDisplayName(*FindMemberRow(*rows, memberId));
  if (m_pPrompts->Ask(QStringLiteral("您确定要将 %1 从本群中移除吗？").arg(name), kTitle, 1) == 2)
    return false;
  // The earlier pointer may be stale once the question has been answered, so the group and the
  // member are both looked up again.
  rows = FindGroupRows(m_groups, localId);
  if (rows == nullptr || FindMemberRow(*rows, memberId) == nullptr) return false;
  // Masters and administrators pass. The edit below starts from the row renewed here, not from the
  // one read before the question.
  if (GetOwnGroupLevel(row.sid, row) == 3) return false;
  // The one id leaves both lists; administrators the contact cache does not know stay.
  PublicGroupInfo changed = row;
  RemoveIdFromList(memberId, changed.member);
  RemoveIdFromList(memberId, changed.admin);
  changed.update_time = 0;
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET member=?,admin=?,update_time=0 where id=?"),
                {changed.member, changed.admin, localId});
  RemoveFromGroup(row.sid, {static_cast<std::uint32_t>(memberId)});
  Sent(row, changed);
  // The row is erased directly; the order of the remaining members is unaffected, so no sorting is
  // needed.
  std::erase_if(rows->members, [&](const ContactInfo& m) { return m.m_nId == memberId; });
  Changed(localId);
  GroupChatWindowCalls::Current().OnMemberRemoved(row.sid, memberId);
  ReloadAdminWindow();
  return true;
}

bool CPublicGroupList::TransferMaster(std::int32_t localId, std::int32_t memberId) {
  PublicGroupInfo row;
  if (!ResolveMember(localId, memberId, row)) return false;
  // This is the place the old master will take: administrator if the new master was one, otherwise
  // plain member.
  const std::int32_t oldLevel = IsIdInList(memberId, row.admin) ? 2 : 3;
  GroupRows* rows = FindGroupRows(m_groups, localId);
  const QString name = FormatUserDisplayName(*FindMemberRow(*rows, memberId));
  if (m_pPrompts->Ask(QStringLiteral("您确定将群主权限移交给 %1 吗？").arg(name), kTitle, 1) == 2)
    return false;
  rows = FindGroupRows(m_groups, localId);
  if (rows == nullptr || FindMemberRow(*rows, memberId) == nullptr) return false;
  if (GetOwnGroupLevel(row.sid, row) != 1) return false;
  // One request: the server gives the old master the place the new master held, so the
  // group never has no master or two of them.
  PublicGroupInfo changed = row;
  RemoveIdFromList(memberId, changed.admin);
  // With master 4 and administrators 7 and 9, handing over to 7 leaves 9 and 4 as administrators.
  // Handing over to a plain member leaves the administrators as they are, and 4 becomes a plain
  // member.
  if (oldLevel == 2) {
    std::vector<std::int32_t> admins = SplitIds(changed.admin);
    admins.push_back(OwnId());
    changed.admin = JoinIds(admins);
  }
  changed.master = static_cast<std::uint32_t>(memberId);
  changed.update_time = 0;
  SetGroupMemberLevel(1, row.sid, static_cast<std::uint32_t>(memberId));
  Sent(row, changed);
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET update_time=0,master=?,admin=? where id=?"),
                {memberId, changed.admin, localId});
  // The old master is lowered before the new one is raised; the other way round, this loop would
  // lower the new master too.
  for (ContactInfo& member : rows->members) {
    if (member.m_nMemberLevel == 1) member.m_nMemberLevel = oldLevel;
  }
  FindMemberRow(*rows, memberId)->m_nMemberLevel = 1;
  // Only the master gets this far, so the user is the old master and the group's own row takes the
  // same level.
  rows->group.m_nMemberLevel = oldLevel;
  OrderMembers(rows->members);
  Changed(localId);
  GroupChatWindowCalls::Current().OnOwnerTransferred(row.sid, memberId);
  ReloadAdminWindow();
  return true;
}

bool CPublicGroupList::RevokeAdmin(std::int32_t localId, std::int32_t memberId) {
  PublicGroupInfo row;
  // Who may revoke is the server's to decide (the menus offer it to the master).
  if (!ResolveMember(localId, memberId, row) || !IsIdInList(memberId, row.admin)) return false;
  PublicGroupInfo changed = row;
  RemoveIdFromList(memberId, changed.admin);
  changed.update_time = 0;
  SetGroupMemberLevel(3, row.sid, static_cast<std::uint32_t>(memberId));
  Sent(row, changed);
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET update_time=0,admin=? where id=?"),
                {changed.admin, localId});
  GroupRows* rows = FindGroupRows(m_groups, localId);
  // ResolveMember found this row, and no prompt has been shown since, so the lookup is not checked
  // again.
  FindMemberRow(*rows, memberId)->m_nMemberLevel = 3;
  OrderMembers(rows->members);
  Changed(localId);
  GroupChatWindowCalls::Current().OnAdminRevoked(row.sid, memberId);
  ReloadAdminWindow();
  return true;
}

bool CPublicGroupList::SetAdmin(std::int32_t localId, std::int32_t memberId) {
  PublicGroupInfo row;
  // Who may grant is the server's to decide (the menus offer it to the master); an
  // administrator granted again is asked for again but listed once.
  if (!ResolveMember(localId, memberId, row)) return false;
  std::vector<std::int32_t> admins = SplitIds(row.admin);
  // The limit is tested before the member is looked for in the list, so with a full list even a
  // repeated grant is refused.
  if (admins.size() >= kMaxAdministrators) {
    m_pPrompts->Tell(QStringLiteral("您最多只能指定5名管理员。"), kTitle);
    return false;
  }
  PublicGroupInfo changed = row;
  // Without this test a repeated grant would put the id into the stored list twice.
  if (!IsIdInList(memberId, row.admin)) admins.push_back(memberId);
  changed.admin = JoinIds(admins);
  changed.update_time = 0;
  SetGroupMemberLevel(2, row.sid, static_cast<std::uint32_t>(memberId));
  Sent(row, changed);
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET update_time=0,admin=? where id=?"),
                {changed.admin, localId});
  GroupRows* rows = FindGroupRows(m_groups, localId);
  // The level is changed before sorting, as the order depends on it and sorting may move the row.
  FindMemberRow(*rows, memberId)->m_nMemberLevel = 2;
  OrderMembers(rows->members);
  Changed(localId);
  GroupChatWindowCalls::Current().OnAdminGranted(row.sid, memberId);
  ReloadAdminWindow();
  return true;
}

void CPublicGroupList::SendFiles(std::int32_t localId, const std::vector<QString>& files,
                                 const std::vector<QString>& folders) {
  // Unlike OpenChat, this gives up without telling the user when a condition is not met.
  if (m_host == nullptr || m_store.OwnRecord().m_nState == 0) return;
  PublicGroupInfo row;
  if (!GetPublicGroupById(localId, row) || row.sid < kFirstGroupNumber ||
      !row.member.contains(QLatin1Char(','))) {
    return;
  }
  const std::vector<std::int32_t> members = SplitIds(row.member);
  // Someone no longer in the member list cannot send to the group, even if the pane still shows
  // it.
  if (std::find(members.begin(), members.end(), OwnId()) == members.end()) return;
  m_host->SendFilesToPublicGroup(row.sid, members, files, folders);
}

bool CPublicGroupList::OpenChat(std::int32_t localId, bool sendFile) {
  // A pending operation on the group also blocks opening its chat, not just being offline.
  if (!CheckLoggedIn(localId)) return false;
  PublicGroupInfo row;
  if (!GetPublicGroupById(localId, row) || row.sid < kFirstGroupNumber) {
    m_pPrompts->Tell(QStringLiteral("群尚未创建成功！"), kTitle);
    return false;
  }
  // A comma means at least two ids: "7" is a group with the user alone, "7,9" has someone to talk
  // to.
  if (!row.member.contains(QLatin1Char(','))) {
    m_pPrompts->Tell(QStringLiteral("该群还未添加成员！"), kTitle);
    return false;
  }
  if (m_host == nullptr) {
    LogError(__FILE__, __LINE__, u"no main window for group %u\r\n", row.sid);
    return false;
  }
  // The window is opened by sid, not by local id, and gets the ids of the whole member list,
  // including people the contact store does not know.
  m_host->OpenGroupChat(0, static_cast<std::int32_t>(row.sid), SplitIds(row.member), sendFile);
  return true;
}
