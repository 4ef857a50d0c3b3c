/*
 * Keeps the user's contact groups in memory beside the customgroup table and carries out the edits
 * on them. Build loads the list; after that an edit looks up its group, asks the user where
 * needed, writes the table, tells the server, and then changes m_groups and calls Changed.
 * Pointers into m_groups are looked up again after a dialog or a server call, because the list may
 * have changed in between. AddMembers and UpdateContactGroupMembers both end in StoreMembers,
 * which replaces the whole member list.
 */
#include "contactviews/panes/ContactGroupList.h"

#include <algorithm>
#include <set>

#include "ContactGroupStore.h"
#include "ContactListFunctions.h"
#include "ContactSettings.h"
#include "ContactStore.h"
#include "CustomGroupRequests.h"
#include "Log.h"
#include "Sqlite.h"
#include "TextLists.h"
#include "UserFolders.h"
#include "contactviews/dialogs/PaneDialogs.h"
#include "contactviews/trees/IdTexts.h"

namespace {

const QString kTitle = QStringLiteral("提示");

bool ExecuteOnUserDb(const QString& sql, const std::vector<SqlValue>& params) {
  return ExecuteSqlOnFile(sql, UserFolders::UserDbPath(), params);
}

// The server learns of the group as it is now: a group it has not confirmed is sent as an
// addition again (it keeps its key), a confirmed one as a change.
void ReportToServer(std::int32_t id) {
  // Reads the record back from the table, so it has to run after the write; a group that is not
  // found sends nothing.
  ContactGroupRecord group;
  if (!ContactGroupStore::GetById(id, group)) return;
  if (group.sid == 0)
    AddCustomGroup(group);
  else
    UpdateCustomGroups({group});
}

}  // namespace

CContactGroupList::CContactGroupList(CContactStore& store, PaneDialogs& dialogs)
    : m_store(store), m_dialogs(dialogs) {}

void CContactGroupList::Changed(std::int32_t id) {
  if (m_changed) m_changed(id);
}

const GroupRows* CContactGroupList::FindGroup(std::int32_t id) const {
  // FindGroupRows wants a non-const vector. The cast is confined to this line, as the result goes
  // out as const again.
  return FindGroupRows(const_cast<std::vector<GroupRows>&>(m_groups), id);
}

std::vector<ContactInfo> CContactGroupList::KnownMembers(
    const std::vector<std::int32_t>& ids) const {
  std::vector<ContactInfo> members;
  for (const std::int32_t id : ids) {
    ContactInfo info;
    m_store.GetContactInfo(id, info, false);
    // An id that comes back as -1 is left out, so the shown members can be fewer than the stored
    // ones.
    if (info.m_nId != -1) members.push_back(std::move(info));
  }
  SortContactsByPresence(members);
  return members;
}

void CContactGroupList::Build() {
  // Cleared before the database is opened, so a failed read leaves an empty list, and the listener
  // is still told.
  m_groups.clear();
  CSqlite db;
  if (db.Open(UserFolders::UserDbPath()) != 0 ||
      db.ExecuteQuery(
          QStringLiteral("SELECT id,name,member FROM customgroup order by OrderID asc")) != 0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    Changed(0);
    return;
  }
  while (db.NextRow() == 0) {
    GroupRows rows;
    rows.group.m_nId = db.GetIntAt(0);
    rows.group.m_strName = db.GetTextAt(1);
    rows.members = KnownMembers(SplitIds(db.GetTextAt(2)));
    m_groups.push_back(std::move(rows));
  }
  Changed(0);
}

void CContactGroupList::RefreshMembers(std::int32_t groupId, const std::vector<std::int32_t>& ids) {
  GroupRows* rows = FindGroupRows(m_groups, groupId);
  if (rows == nullptr) return;
  rows->members = KnownMembers(ids);
  Changed(groupId);
}

void CContactGroupList::UpdateContactStatus(const ContactInfo& contact) {
  for (GroupRows& rows : m_groups) {
    bool holds = false;
    for (ContactInfo& member : rows.members) {
      if (member.m_nId != contact.m_nId) continue;
      // The whole record is replaced except the member level, which is saved and put back because
      // the incoming contact would overwrite it.
      const std::int32_t level = member.m_nMemberLevel;
      member = contact;
      member.m_nMemberLevel = level;
      holds = true;
    }
    // A group without the contact is neither sorted again nor announced.
    if (!holds) continue;
    SortContactsByPresence(rows.members);
    Changed(rows.group.m_nId);
  }
}

// Not a plain test: it also shows the message. Callers therefore place it where the user should
// see it, after the question in RemoveMember and Delete, but before the name prompt in NewGroup.
bool CContactGroupList::IsOffline() {
  if (m_store.OwnRecord().m_nState != 0) return false;
  m_dialogs.Tell(QStringLiteral("您还未登录！"), kTitle);
  return true;
}

bool CContactGroupList::RemoveMember(std::int32_t groupId, std::int32_t memberId) {
  GroupRows* rows = FindGroupRows(m_groups, groupId);
  const ContactInfo* member = rows ? FindMemberRow(*rows, memberId) : nullptr;
  if (member == nullptr) {
    LogError(__FILE__, __LINE__, u"pData== NULL");
    return false;
  }
  // The remaining members, each once, in row order.
  std::vector<std::int32_t> remaining;
  std::set<std::int32_t> seen;
  for (const ContactInfo& other : rows->members) {
    if (&other != member && seen.insert(other.m_nId).second) remaining.push_back(other.m_nId);
  }
  QString text;
  JoinIdList(remaining, text);
  const QString question = QStringLiteral("您确定要把联系人“%1”从“%2”分组中删除吗？")
                               .arg(member->m_strName, rows->group.m_strName);
  // An answer of 2 ends the command before IsOffline is asked. The new member text was built
  // before the question, so nothing after it reads through the earlier row pointers.
  if (m_dialogs.Ask(question, kTitle, 1) == 2 || IsOffline()) return false;
  if (!ExecuteOnUserDb(
          QStringLiteral("UPDATE customgroup SET member=?,chatid=0,update_time=0 where id=?"),
          {text, groupId})) {
    return false;
  }
  ReportToServer(groupId);
  // Looked up afresh, since the earlier pointer may be stale by now. If the group has gone, the
  // result is still true because the table was written.
  rows = FindGroupRows(m_groups, groupId);
  if (rows == nullptr) return true;
  std::erase_if(rows->members, [&](const ContactInfo& m) { return m.m_nId == memberId; });
  Changed(groupId);
  return true;
}

bool CContactGroupList::Rename(std::int32_t groupId) {
  GroupRows* rows = FindGroupRows(m_groups, groupId);
  if (rows == nullptr) {
    LogError(__FILE__, __LINE__, u"pData==NULL\r\n");
    return false;
  }
  // A copy, so the comparison below does not depend on the row surviving the name dialog.
  const QString oldName = rows->group.m_strName;
  const auto name = m_dialogs.AskName(oldName, 1, groupId);
  if (!name || name->isEmpty() || *name == oldName) return false;
  if (!ExecuteOnUserDb(QStringLiteral("UPDATE customgroup SET name=?,update_time=0 where id=?"),
                       {*name, groupId})) {
    return false;
  }
  ReportToServer(groupId);
  if ((rows = FindGroupRows(m_groups, groupId)) != nullptr) rows->group.m_strName = *name;
  Changed(groupId);
  return true;
}

bool CContactGroupList::Delete(std::int32_t groupId) {
  const GroupRows* rows = FindGroup(groupId);
  if (rows == nullptr) {
    LogError(__FILE__, __LINE__, u"pData==NULL\r\n");
    return false;
  }
  const QString question =
      QStringLiteral("您确定要删除“%1”这个联系组吗？").arg(rows->group.m_strName);
  if (m_dialogs.Ask(question, kTitle, 1) == 2 || IsOffline()) return false;
  ContactGroupRecord group;
  // The record must be read before the row is deleted, because the server request needs it and it
  // cannot be read back later.
  const bool stored = ContactGroupStore::GetById(groupId, group);
  if (!ExecuteOnUserDb(QStringLiteral("DELETE FROM customgroup WHERE id=?"), {groupId}))
    return false;
  if (stored) DeleteCustomGroups({group});
  std::erase_if(m_groups, [&](const GroupRows& r) { return r.group.m_nId == groupId; });
  Changed(groupId);
  return true;
}

bool CContactGroupList::AddMembers(std::int32_t groupId) {
  const GroupRows* rows = FindGroup(groupId);
  if (rows == nullptr) return false;
  const auto chosen = m_dialogs.PickContacts(1, rows->members, {});
  if (!chosen) return false;
  // The group may have disappeared while the picker was open.
  if (FindGroup(groupId) == nullptr) {
    LogError(__FILE__, __LINE__, u"hCurrentItem==NULL\r\n");
    return false;
  }
  // 199 members pass, 200 are refused.
  if (chosen->size() > kMaxMembers) {
    m_dialogs.Tell(QStringLiteral("联系组人数不能超过199人！"), kTitle);
    return false;
  }
  QString text;
  JoinIdList(*chosen, text);
  ContactGroupRecord group;
  if (!ContactGroupStore::GetById(groupId, group)) return false;
  // The bound conversation stays only while the members stay the same.
  const bool keepChat = group.sid != 0 && ContactGroupStore::IsSameMemberList(text, group.member);
  return StoreMembers(groupId, text, keepChat, *chosen);
}

std::int32_t CContactGroupList::NewGroup(std::uint32_t now) {
  if (IsOffline()) return -1;
  const auto name = m_dialogs.AskName({}, 1, 0);
  if (!name || name->isEmpty()) return -1;
  return CreateNamed(*name, now);
}

std::int32_t CContactGroupList::CreateNamed(const QString& name, std::uint32_t now) {
  const std::int32_t id = ContactGroupStore::Create(name, now);
  if (id < 0) return -1;
  GroupRows rows;
  rows.group.m_nId = id;
  rows.group.m_strName = name;
  m_groups.push_back(std::move(rows));
  Changed(id);
  return id;
}

bool CContactGroupList::UpdateContactGroupMembers(const std::vector<std::int32_t>& members,
                                                  std::int32_t groupId, std::int32_t createId,
                                                  std::int32_t chatId) {
  ContactGroupRecord group;
  if (FindGroup(groupId) == nullptr || !ContactGroupStore::GetById(groupId, group)) return false;
  // The group's stored members (also those the pane cannot show), then the conversation's,
  // each person once; the user is never added.
  std::vector<std::int32_t> ids;
  std::set<std::int32_t> seen;
  const auto add = [&](std::int32_t id) {
    // The insert result drops repeats while ids keeps the order of arrival. With 5 and 9 stored
    // and a conversation of 9, 12 and the user, ids becomes 5, 9, 12 and the text ",5,9,12,".
    if (id > 0 && id != m_store.OwnRecord().m_nId && seen.insert(id).second) ids.push_back(id);
  };
  for (const std::int32_t id : SplitIds(group.member))
    add(id);
  for (const std::int32_t id : members)
    add(id);
  if (ids.size() > kMaxMembers) {
    m_dialogs.Tell(QStringLiteral("联系组人数不能超过199人！"), kTitle);
    return false;
  }
  QString text = QStringLiteral(",");
  for (const std::int32_t id : ids)
    text += QString::number(id) + u',';
  // Nothing new to store, so neither the table nor the server is touched.
  if (ContactGroupStore::IsSameMemberList(text, group.member)) return false;
  const bool keepChat = createId == m_store.OwnRecord().m_nId &&
                        static_cast<std::uint32_t>(chatId) == group.chatid;
  return StoreMembers(groupId, text, keepChat, ids);
}

bool CContactGroupList::StoreMembers(std::int32_t groupId, const QString& text, bool keepChat,
                                     const std::vector<std::int32_t>& ids) {
  // Without keepChat the statement also sets chatid to 0, which releases the group from its
  // conversation.
  const QString sql =
      keepChat
          ? QStringLiteral("UPDATE customgroup SET member=?,update_time=0 where id=?")
          : QStringLiteral("UPDATE customgroup SET member=?,chatid=0,update_time=0 where id=?");
  if (!ExecuteOnUserDb(sql, {text, groupId})) return false;
  ReportToServer(groupId);
  // Shows the new members and calls Changed, and is reached only once the write has succeeded.
  RefreshMembers(groupId, ids);
  return true;
}
