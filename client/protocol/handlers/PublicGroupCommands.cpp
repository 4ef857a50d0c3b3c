/*
 * Applies the server's group answers and notices to the local data and windows. HandleGroupPacket
 * picks a routine by command; typically the routine reads its fields from the packet copy, finds
 * the local group by server id, writes the publicgroup table and then refreshes the pane, the
 * administration window and the chat window. A group has two ids: packets and chat windows go by
 * the server's sid, the pane, the table updates and the edit backups by the local row id.
 * RememberGroupBeforeEdit fills the backups; a confirmed edit drops its backup, and
 * RecordAfterRefusal puts it back.
 */
#include "PublicGroupCommands.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "ContactSettings.h"
#include "ContactStatements.h"
#include "DatabaseUpdateRecord.h"
#include "GroupAdminWindowCalls.h"
#include "GroupChatWindowCalls.h"
#include "GroupCopyReading.h"
#include "GroupMainWindowCalls.h"
#include "GroupRequests.h"
#include "GroupSearchDialogCalls.h"
#include "GroupVerifyCommands.h"
#include "Log.h"
#include "PostQueue.h"
#include "PublicGroupPaneCalls.h"
#include "ReceivedMessage.h"
#include "SqlTransaction.h"
#include "StatementSupport.h"
#include "TextLists.h"
#include "TimeTexts.h"

namespace {

PublicGroupPaneCalls& Pane() {
  return PublicGroupPaneCalls::Current();
}

GroupChatWindowCalls& ChatWindows() {
  return GroupChatWindowCalls::Current();
}

GroupMainWindowCalls& MainWindow() {
  return GroupMainWindowCalls::Current();
}

void RefreshAdminWindow() {
  GroupAdminWindowCalls::Current().OnSuperAdminGroupReply();
}

bool ExecuteOnMain(const QString& sql, const SqlParams& params) {
  return ExecuteSqlOnFile(sql, MainDatabasePath(), params);
}

// The update of a group's row: the short form writes the update time and state only.
const QString& SavePublicGroupSql(bool shortForm) {
  static const QString shortSql =
      QStringLiteral("UPDATE publicgroup SET update_time=?, is_del=? where id=?");
  // The full form does not contain synopsis and validate_type, so RecordAfterRefusal restores
  // those two with a statement of its own.
  static const QString fullSql = QStringLiteral(
      "UPDATE publicgroup SET name=?,master=?,admin=?,member=?,update_time=?, is_del=? where id=?");
  return shortForm ? shortSql : fullSql;
}

// ExecuteOnMain with the parameters bound from the group's fields by column.
bool ExecuteRecordOnMain(const QString& sql, const PublicGroupInfo& group) {
  const std::optional<SqlParams> params = ColumnParams(sql, group, kPublicGroupInfoColumns);
  // When ColumnParams yields nothing, no statement is run and the result is false.
  return params && ExecuteOnMain(sql, *params);
}

std::uint32_t Now() {
  return static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
}

std::vector<std::int32_t> Ids(const QString& list) {
  std::vector<std::int32_t> ids;
  SplitIdList(ids, list);
  return ids;
}

bool Contains(const QString& list, std::uint32_t id) {
  const auto ids = Ids(list);
  // The ids of a list are signed, so the unsigned id is cast first and both sides compare the same
  // 32 bits.
  return std::find(ids.begin(), ids.end(), static_cast<std::int32_t>(id)) != ids.end();
}

QString Join(const std::vector<std::int32_t>& ids) {
  QString text;
  JoinIdList(ids, text);
  return text;
}

// The group as it was before a local edit, by local id.
std::map<std::int32_t, PublicGroupInfo>& EditBackups() {
  static std::map<std::int32_t, PublicGroupInfo> backups;
  return backups;
}

// The record to take the group back to after a refusal: the one from before the edit when
// the caller left it, else the pane's stored record. The backup also goes back into the pane.
std::optional<PublicGroupInfo> RecordAfterRefusal(std::int32_t localId) {
  auto& backups = EditBackups();
  // A backup serves one refusal only. It is copied out before the erase, because erasing destroys
  // the element the iterator points to. The statement below restores only synopsis and
  // validate_type; the remaining columns are written afterwards by OnEditAnswer, whose branches
  // all reach SavePublicGroupRecord with the full form.
  if (const auto backup = backups.find(localId); backup != backups.end()) {
    PublicGroupInfo group = backup->second;
    backups.erase(backup);
    ExecuteRecordOnMain(
        QStringLiteral("UPDATE publicgroup SET synopsis=?,validate_type=? where id=?"), group);
    Pane().StorePaneRecord(localId, group);
    return group;
  }
  PublicGroupInfo group;
  if (Pane().GetPaneRecord(localId, group)) return group;
  return std::nullopt;
}

// The fields of an administration answer.
struct AdminAnswer {
  std::uint32_t transactionId = 0;
  std::uint32_t sid = 0;
  std::uint16_t result = 0;
  std::uint32_t updateTime = 0;
};

AdminAnswer ReadAnswer(const PacketCopy& copy) {
  // Bytes 22 and 23, between the 16-bit result and the update time, are not read.
  return {CopyU32(copy, 12), CopyU32(copy, 16), CopyU16(copy, 20), CopyU32(copy, 24)};
}

QString FailureText(std::uint16_t command, std::uint16_t result) {
  struct Texts {
    std::uint16_t command;
    const char16_t* texts[4];  // results 1, 2, 3, any other (null: as other)
  };
  static const Texts kTexts[] = {
      {134, {u"创建群失败，权限不足", u"创建群失败，执行失败", nullptr, u"？创建群失败，未知错误"}},
      {137,
       {u"修改群资料失败，权限不足", u"修改群资料失败，执行失败", u"修改群资料失败，群不存在",
        u"？修改群资料失败，未知错误"}},
      {140,
       {u"解散群失败，权限不足", u"解散群失败，执行失败", u"解散群失败，群不存在",
        u"？解散群失败，未知错误"}},
      {143,
       {u"应答加入群失败，权限不足", u"应答加入群失败，执行失败", u"%s 已被解散。",
        u"？应答加入群失败，未知错误"}},
      {146,
       {u"退出/踢出群失败，权限不足", u"退出/踢出群失败，执行失败", u"退出/踢出群失败，群不存在",
        u"？退出/踢出群失败，未知错误"}},
      {149,
       {u"设置群成员级别，权限不足", u"设置群成员级别，执行失败 ", u"设置群成员级别，群不存在",
        u"？设置群成员级别，未知错误"}},
  };
  for (const Texts& entry : kTexts) {
    if (entry.command != command) continue;
    // Results 1 to 3 select the first three texts; any other value, or an empty slot, falls back
    // to the fourth. Result 3 of command 134 therefore gives the unknown-error text, because its
    // third slot is null. The third text of 143 still contains a %s, which OnInviteAck fills with
    // the group's name. A command without an entry gives an empty text.
    const char16_t* text = result >= 1 && result <= 3 ? entry.texts[result - 1] : nullptr;
    return QString::fromUtf16(text ? text : entry.texts[3]);
  }
  return {};
}

// Result 0 of 137, 140, 146, 149 (and 143): stores the server's update time; the local row's
// id, or 0 (logged) when there is none.
std::int32_t ConfirmEdit(const AdminAnswer& answer) {
  const std::int32_t localId = GetPublicGroupIdBySid(answer.sid);
  if (localId == 0) {
    LogError(__FILE__, __LINE__, u"失败：本地没有对应的群sid=%u,transid=%u,update_time=%u",
             answer.sid, answer.transactionId, answer.updateTime);
    return 0;
  }
  // The answer carries none of the edited values, so the time is all that can be written from it.
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET update_time=? where id=?"),
                {answer.updateTime, localId});
  // Once the edit is confirmed its backup is out of date: left in place, it would take the group
  // back too far when a later edit is refused.
  EditBackups().erase(localId);
  Pane().MarkGroupIdle(localId);
  return localId;
}

// Shows a record again in its item, refreshes the administration window, writes the record to
// the row and refreshes the open chat window: the common steps after a refusal.
void ShowRecordAgain(const PublicGroupInfo& group, std::uint32_t sid) {
  Pane().AddPublicGroupMembersToList(group);
  RefreshAdminWindow();
  SavePublicGroupRecord(group, false);
  ChatWindows().RefreshGroupInfo(sid, group);
}

// The routine of 137, 140, 146 and 149.
void OnEditAnswer(std::uint16_t command, const PacketCopy& copy) {
  const AdminAnswer answer = ReadAnswer(copy);
  if (answer.result == 0) {
    const std::int32_t localId = ConfirmEdit(answer);
    // Only a dismissal has more to do on success: for the other commands the work is complete once
    // ConfirmEdit has stored the time and dropped the backup. An id of 0 means that no local row
    // exists, so there is no name to announce and no pane record to forget.
    if (command == CMDG_GROUP_DISMISS_ANSWER && localId != 0) {
      PublicGroupInfo group;
      GetPublicGroupById(localId, group);
      Pane().ForgetPaneRecord(localId);
      PostTip(QStringLiteral("成功解散群：%1！").arg(group.name));
    }
    return;
  }
  const QString text = FailureText(command, answer.result);
  LogError(__FILE__, __LINE__, u"%s\r\n", text);
  const std::int32_t localId = GetPublicGroupIdBySid(answer.sid);
  Pane().MarkGroupIdle(localId);
  const auto group = RecordAfterRefusal(localId);
  // With neither a backup nor a pane record there is nothing to show again; the refusal has then
  // only been logged and the group marked idle.
  if (!group) return;
  switch (command) {
    case CMDG_GROUP_MODIFY_ANSWER:
      ShowRecordAgain(*group, answer.sid);
      MainWindow().ShowGroupNotice(text);
      break;
    case CMDG_GROUP_DISMISS_ANSWER:
      Pane().AddPublicGroupToList(*group);
      RefreshAdminWindow();
      SavePublicGroupRecord(*group, false);
      ChatWindows().CloseForGroupGone(answer.sid);
      break;
    case CMDG_GROUP_REMOVE_ANSWER:
      // The item may or may not still be in the pane. If it is there, only its members are listed
      // again; otherwise the whole group is added, so that a group still shown does not get a
      // second item.
      if (Pane().HasPaneItem(localId))
        Pane().AddPublicGroupMembersToList(*group);
      else
        Pane().AddPublicGroupToList(*group);
      RefreshAdminWindow();
      SavePublicGroupRecord(*group, false);
      ChatWindows().RefreshGroupInfo(answer.sid, *group);
      break;
    default:  // 149
      ShowRecordAgain(*group, answer.sid);
      break;
  }
}

}  // namespace

void SavePublicGroupRecord(const PublicGroupInfo& group, bool shortForm) {
  ExecuteRecordOnMain(SavePublicGroupSql(shortForm), group);
}

// Writes through a connection the caller already holds open, so that the update belongs to the
// caller's transaction; the other overload goes through the path of the main database. A failure
// is not passed on, which lets OnPublicGroupSync carry on with its remaining entries.
void SavePublicGroupRecord(CSqlite& db, const PublicGroupInfo& group, bool shortForm) {
  const QString& sql = SavePublicGroupSql(shortForm);
  const std::optional<SqlParams> params = ColumnParams(sql, group, kPublicGroupInfoColumns);
  if (params) (void)RunStatement(db, sql, *params);
}

bool IsSelfInGroupMembers(const PublicGroupInfo& group) {
  return Contains(group.member, OwnUserId);
}

void RememberGroupBeforeEdit(const PublicGroupInfo& group) {
  // Must be called with the unedited record and its local id set, since the id is the key. A
  // second call for the same group replaces the earlier backup, so a refusal returns to the record
  // given last.
  EditBackups()[group.id] = group;
}

void OnCreateGroupAck(const PacketCopy& copy) {
  const AdminAnswer answer = ReadAnswer(copy);
  // The server's sid arrives only with this answer, so the new row has to be found by the
  // transaction id. The update below stores the sid, and later packets find the group by it.
  const std::int32_t localId = GetPublicGroupIdByOrder(answer.transactionId);
  if (answer.result != 0) {
    const QString text = FailureText(134, answer.result);
    LogError(__FILE__, __LINE__, u"%s\r\n", text);
    Pane().RemovePaneItem(localId);
    Pane().ForgetPaneRecord(localId);
    RefreshAdminWindow();
    MainWindow().ShowGroupNotice(text);
    return;
  }
  if (localId == 0) {
    // The prompt offers to add members to the new group: without a local group there is
    // nothing to offer it for.
    LogError(__FILE__, __LINE__,
             u"本地的数据丢失了，或者从另外一个地方登陆了sid=%u,transid=%u,update_time=%u",
             answer.sid, answer.transactionId, answer.updateTime);
    return;
  }
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET sid=?,update_time=? where id=?"),
                {answer.sid, answer.updateTime, localId});
  PublicGroupInfo group;
  // The row is read after the update, so that the record handed to the pane includes the sid and
  // time just stored.
  if (GetPublicGroupById(localId, group)) {
    Pane().StorePaneRecord(localId, group);
    RefreshAdminWindow();
  }
  MainWindow().ShowGroupCreatedPrompt(localId);
}

void OnModifyGroupAck(const PacketCopy& copy) {
  OnEditAnswer(137, copy);
}

void OnDismissGroupAck(const PacketCopy& copy) {
  OnEditAnswer(140, copy);
}

void OnQuitOrKickAck(const PacketCopy& copy) {
  OnEditAnswer(146, copy);
}

void OnSetMemberLevelAck(const PacketCopy& copy) {
  OnEditAnswer(149, copy);
}

void OnInviteAck(const PacketCopy& copy) {
  // ReadAnswer does not fit this packet: everything after the transaction id lies four bytes
  // further on, with the sid at 20 instead of 16, the result at 24 and the update time at 28.
  const AdminAnswer answer{CopyU32(copy, 12), CopyU32(copy, 20), CopyU16(copy, 24),
                           CopyU32(copy, 28)};
  if (answer.result == 0) {
    ConfirmEdit(answer);
    PostTip(QStringLiteral("成功发送邀请！"));
    return;
  }
  const std::int32_t localId = GetPublicGroupIdBySid(answer.sid);
  Pane().MarkGroupIdle(localId);
  PublicGroupInfo group;
  // A refused invitation works from the pane's record and leaves any edit backup alone. Without a
  // record, the placeholder in the text for result 3 is replaced by nothing and no window is
  // refreshed. Only result 3 is shown to the user as a tip; the text is logged for every refusal.
  const bool held = Pane().GetPaneRecord(localId, group);
  QString text = FailureText(143, answer.result);
  if (answer.result == 3) {
    text = text.replace(QStringLiteral("%s"), held ? group.name : QString());
    PostTip(text);
  }
  LogError(__FILE__, __LINE__, u"%s\r\n", text);
  if (held) ShowRecordAgain(group, answer.sid);
}

void OnGroupInfoChanged(const PacketCopy& copy) {
  const std::uint32_t sid = CopyU32(copy, 12);
  const std::uint32_t updateTime = CopyU32(copy, 16);
  const std::uint16_t validateType = CopyU16(copy, 20);
  QString name;
  QString synopsis;
  // The two text fields adjoin: the name takes 61 bytes from offset 22, so the synopsis begins at
  // 83. If either cannot be read, the row and the windows stay as they were.
  if (!CopyText(copy, 22, 61, name) || !CopyText(copy, 83, 769, synopsis)) return;
  const std::int32_t localId = GetPublicGroupIdBySid(sid);
  if (localId == 0) {
    LogError(__FILE__, __LINE__, u"失败：本地没有对应的群sid=%u,update_time=%u,name=%s", sid,
             updateTime, name);
    return;
  }
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET name=?,update_time=?,synopsis=?,"
                               "validate_type=? where id=?"),
                {name, updateTime, synopsis, validateType, localId});
  Pane().RelabelPaneItem(localId, name);
  RefreshAdminWindow();
  ChatWindows().OnGroupRenamed(sid, name);
}

void OnGroupDismissed(const PacketCopy& copy) {
  const std::uint32_t sid = CopyU32(copy, 12);
  const std::uint32_t updateTime = CopyU32(copy, 16);
  PublicGroupInfo group;
  if (!GetPublicGroupBySid(static_cast<std::int32_t>(sid), group)) {
    LogError(__FILE__, __LINE__, u"失败：本地没有对应的群sid=%u,update_time=%u", sid, updateTime);
    return;
  }
  // The row is kept and marked with is_del 2, one of the two states whose entries
  // OnPublicGroupSync reads without names or lists.
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET update_time=?,is_del=? where id=?"),
                {updateTime, 2, group.id});
  Pane().RemovePaneItem(group.id);
  Pane().ForgetPaneRecord(group.id);
  RefreshAdminWindow();
  // The table can also hold groups the user does not belong to, since OnPublicGroupSync stores new
  // entries whether or not the user is a member. The tip and the closing of the chat window are
  // therefore limited to the user's own groups.
  if (IsSelfInGroupMembers(group)) {
    PostTip(QStringLiteral("群：%1 已经解散！").arg(group.name));
    ChatWindows().CloseForGroupGone(sid);
  }
}

void OnGroupMemberJoined(const PacketCopy& copy) {
  BodyReader reader(copy);
  std::uint32_t updateTime = 0, high = 0, low = 0, sid = 0, count = 0;
  std::vector<std::uint32_t> joined;
  if (!reader.U32(updateTime) || !reader.U32(high) || !reader.U32(low) || !reader.U32(sid) ||
      !reader.U32(count) || !reader.IdList(count, joined) || count == 0)
    return;
  // The message id is recorded as soon as the body has been read completely and before the group
  // is looked up, so a notice for a group without a local row is recorded too. The body has the
  // high half first, while PostUiRecord is given the low half first. An id of 0 is not recorded.
  if (high != 0 || low != 0) PostUiRecord(low, high, 21, 0, 0, 0);
  PublicGroupInfo group;
  if (!GetPublicGroupBySid(static_cast<std::int32_t>(sid), group)) {
    LogError(__FILE__, __LINE__, u"失败：本地没有对应的群sid=%u,update_time=%u", sid, updateTime);
    return;
  }
  std::vector<std::int32_t> members = Ids(group.member);
  QString names;
  for (const std::uint32_t id : joined) {
    const auto member = static_cast<std::int32_t>(id);
    // Members already listed are skipped, which makes a repeated notice harmless: with 5,7 stored
    // and 7,9 joining, the list becomes 5,7,9 and only 9 is announced. Because each new id is
    // appended at once, an id that occurs twice in the same notice is also added once.
    if (std::find(members.begin(), members.end(), member) != members.end()) continue;
    members.push_back(member);
    const QString name = GetContactDisplayName(member);
    if (!name.isEmpty()) names += name + QStringLiteral("，");
  }
  group.member = Join(members);
  group.update_time = updateTime;
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET update_time=?,member=? where id=?"),
                {updateTime, group.member, group.id});
  if (Pane().HasPaneItem(group.id)) Pane().AddPublicGroupMembersToList(group);
  RefreshAdminWindow();
  ChatWindows().OnGroupMembersChanged(sid, joined);
  // Empty when everybody was already a member or none of the new ones has a display name; the
  // table and windows are updated by then, and only the system message is left out. Otherwise the
  // last name still has its separator, which the next line cuts off.
  if (names.isEmpty()) return;
  names.chop(1);
  const std::uint32_t now = Now();
  auto message = std::make_unique<ReceivedMessage>();
  message->kind = 2;
  message->sender = QStringLiteral("加入群系统消息");
  message->receivers = QString::number(sid);
  message->content = QStringLiteral("%1 %2 加入了群").arg(FormatMessageTime(0, now), names);
  message->time = now;
  PostToWindow(GetMainWindowHandle(), kMsgReceivedMessage, 0, std::move(message));
}

void OnGroupMembersChanged(const PacketCopy& copy) {
  BodyReader reader(copy);
  std::uint32_t updateTime = 0, sid = 0, count = 0;
  std::vector<std::int32_t> removed;
  if (!reader.U32(updateTime) || !reader.U32(sid) || !reader.U32(count) ||
      !reader.IdList(count, removed) || count == 0)
    return;
  PublicGroupInfo group;
  if (!GetPublicGroupBySid(static_cast<std::int32_t>(sid), group)) {
    LogError(__FILE__, __LINE__, u"失败：本地没有对应的群sid=%u,update_time=%u", sid, updateTime);
    return;
  }
  // Builds a list without the removed ids: 3,5,8 with 5 removed gives 3,8. It is applied to the
  // administrators as well as the members, so that somebody who has left the group does not remain
  // listed as its administrator.
  auto without = [&](const QString& list) {
    std::vector<std::int32_t> ids = Ids(list);
    std::erase_if(ids, [&](std::int32_t id) {
      return std::find(removed.begin(), removed.end(), id) != removed.end();
    });
    return Join(ids);
  };
  group.admin = without(group.admin);
  group.member = without(group.member);
  group.update_time = updateTime;
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET update_time=?,admin=?,member=? where id=?"),
                {updateTime, group.admin, group.member, group.id});
  const bool self = std::find(removed.begin(), removed.end(),
                              static_cast<std::int32_t>(OwnUserId.load())) != removed.end();
  // When the user is not among the removed, the windows are refreshed with the shorter lists.
  // Otherwise the item and the chat window are taken away instead, while the row stays in the
  // table with its reduced lists.
  if (!self) {
    Pane().AddPublicGroupMembersToList(group);
    RefreshAdminWindow();
    ChatWindows().RefreshGroupChatWindow(group);
    return;
  }
  PostTip(QStringLiteral("您已被管理员移出群：%1！").arg(group.name));
  Pane().RemovePaneItem(group.id);
  RefreshAdminWindow();
  ChatWindows().CloseForGroupGone(sid);
}

void OnGroupAdminChanged(const PacketCopy& copy) {
  const std::uint32_t sid = CopyU32(copy, 16);
  const std::uint32_t userId = CopyU32(copy, 20);
  const std::uint16_t level = CopyU16(copy, 24);
  const std::uint32_t updateTime = CopyU32(copy, 28);
  PublicGroupInfo group;
  if (!GetPublicGroupBySid(static_cast<std::int32_t>(sid), group)) {
    LogError(__FILE__, __LINE__, u"失败：本地没有对应的群sid=%u,update_time=%u", sid, updateTime);
    return;
  }
  std::vector<std::int32_t> admins = Ids(group.admin);
  const auto user = static_cast<std::int32_t>(userId);
  const bool isAdmin = std::find(admins.begin(), admins.end(), user) != admins.end();
  group.update_time = updateTime;
  // Level 1 makes the user the group's master, 2 adds an administrator and 3 takes that role away.
  // A new master is erased from the administrators, so the same id does not stand in both columns.
  // With administrators 4,6, level 1 for 6 leaves 4 in the list and writes 6 as master. Level 3 is
  // applied even to a user who is not an administrator, which leaves the list's ids alone but
  // still stores the new time.
  if (level == 1) {
    std::erase(admins, user);
    group.admin = Join(admins);
    group.master = userId;
    ExecuteOnMain(
        QStringLiteral("UPDATE publicgroup SET master=?,update_time=?,admin=? where id=?"),
        {group.master, updateTime, group.admin, group.id});
  } else if ((level == 2 && !isAdmin) || level == 3) {
    if (level == 2)
      admins.push_back(user);
    else
      std::erase(admins, user);
    group.admin = Join(admins);
    ExecuteOnMain(QStringLiteral("UPDATE publicgroup SET update_time=?,admin=? where id=?"),
                  {updateTime, group.admin, group.id});
  } else {
    return;  // an administrator made one again, or an unknown level
  }
  Pane().AddPublicGroupMembersToList(group);
  RefreshAdminWindow();
  ChatWindows().RefreshGroupInfo(sid, group);
  if (userId == OwnUserId) ChatWindows().SetGroupAdminButton(sid);
}

void OnSuperAdminChanged(const PacketCopy& copy) {
  BodyReader reader(copy);
  std::uint32_t updateTime = 0, count = 0;
  std::vector<std::int32_t> admins;
  // A count of 0 is accepted here, unlike in the member notices: an empty list is a valid state in
  // which nobody is a super administrator.
  if (!reader.U32(updateTime) || !reader.U32(count) || !reader.IdList(count, admins)) return;
  // There is no where clause, so the new list goes into every row the table has.
  ExecuteOnMain(QStringLiteral("UPDATE publicgroup_admin SET update_time=?,admin=?"),
                {updateTime, Join(admins)});
  const bool listed = std::find(admins.begin(), admins.end(),
                                static_cast<std::int32_t>(OwnUserId.load())) != admins.end();
  // The flag must be read before UpdateSuperAdminState runs at the end: until then it still
  // describes the old state, and comparing it with the new list tells whether the user has gained
  // or lost the role. If both agree, neither a request nor a tip follows.
  const bool flag = MainWindow().IsSuperAdmin();
  if (!flag && listed) RequestPublicGroups({}, 0);
  if (flag && !listed) {
    GroupAdminWindowCalls& adminWindow = GroupAdminWindowCalls::Current();
    if (adminWindow.IsOpen()) {
      PostTip(QStringLiteral("您已不再是超级管理员，群管理界面将被关闭！"));
      adminWindow.CloseSuperAdminWindow();
    } else {
      PostTip(QStringLiteral("您已不再是超级管理员！"));
    }
  }
  MainWindow().UpdateSuperAdminState();
}

void OnFindGroupResult(const PacketCopy& copy) {
  GroupSearchDialogCalls& dialog = GroupSearchDialogCalls::Current();
  std::uint32_t pending = 0;
  BodyReader reader(copy);
  std::uint32_t transactionId = 0, count = 0;
  // The transaction id ties the answer to the search the dialog is waiting for. An answer to an
  // earlier search, or one that arrives when none is pending, is dropped before the results on
  // display are cleared.
  if (!dialog.PendingSearch(pending) || !reader.U32(transactionId) || transactionId != pending ||
      !reader.U32(count))
    return;
  dialog.ClearSearchResults();
  // The count only limits the loop and reserves no memory, so a count larger than the body ends at
  // the first read that fails.
  for (std::uint32_t i = 0; i < count; ++i) {
    GroupApplyInfo info;
    if (!reader.U32(info.sid) || !reader.CountedText(info.name) ||
        !reader.CountedText(info.synopsis) || !reader.U16(info.validateType) ||
        !reader.U32(info.ownerId) || !reader.CountedText(info.ownerName))
      return;  // the entries read so far stay
    dialog.AppendSearchResult(info);
  }
  dialog.SearchAnswered();
}

namespace {

// What the group list does to the windows for one entry, after its rows are written.
struct GroupListStep {
  enum Kind { kJoined, kStillMember, kRemoved };
  Kind kind;
  PublicGroupInfo entry;
  QString storedName;  // kRemoved: the name of the local row
};

void ShowGroupListStep(const GroupListStep& step) {
  PublicGroupPaneCalls& pane = Pane();
  const PublicGroupInfo& entry = step.entry;
  switch (step.kind) {
    case GroupListStep::kJoined:
      PostTip(QStringLiteral("成功加入 %1！").arg(entry.name));
      pane.AddPublicGroupToList(entry);
      break;
    case GroupListStep::kStillMember:
      // A group with a local row can be missing from the pane, for instance when the user was
      // removed earlier and has now been added again. It is then announced and given a new item,
      // instead of a refresh of an item that does not exist.
      if (pane.HasPaneItem(entry.id)) {
        pane.AddPublicGroupMembersToList(entry);
        ChatWindows().RefreshGroupInfo(entry.sid, entry);
      } else {
        PostTip(QStringLiteral("您已加入群：%1！").arg(entry.name));
        pane.AddPublicGroupToList(entry);
      }
      break;
    case GroupListStep::kRemoved:
      PostTip(QStringLiteral("您已被管理员移出群：%1！").arg(step.storedName));
      pane.RemovePaneItem(entry.id);
      pane.ForgetPaneRecord(entry.id);
      ChatWindows().CloseForGroupGone(entry.sid);
      break;
  }
}

}  // namespace

void OnPublicGroupSync(const PacketCopy& copy) {
  BodyReader reader(copy);
  std::uint32_t count = 0;
  if (!reader.U32(count) || count == 0) return;
  std::vector<PublicGroupInfo> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    PublicGroupInfo entry;
    if (!reader.U32(entry.sid) || !reader.U16(entry.is_del) || !reader.U32(entry.update_time))
      return;
    // Entries in state 2 or 3 end after the update time. Trying to read names and lists for them
    // would consume the bytes of the next entry and misread everything behind it.
    if (entry.is_del != 2 && entry.is_del != 3) {
      std::uint32_t adminCount = 0, memberCount = 0;
      std::vector<std::int32_t> admins, members;
      if (!reader.CountedText(entry.name) || !reader.CountedText(entry.synopsis) ||
          !reader.U16(entry.validate_type) || !reader.U16(entry.reserved) ||
          !reader.U32(entry.master) || !reader.U32(adminCount) ||
          !reader.IdList(adminCount, admins) || !reader.U32(memberCount) ||
          !reader.IdList(memberCount, members))
        return;  // nothing of a truncated list is applied
      entry.admin = Join(admins);
      entry.member = Join(members);
    }
    entries.push_back(std::move(entry));
  }
  PublicGroupFilter all;
  all.all = true;
  std::vector<PublicGroupInfo> local;
  GetPublicGroups(all, local);
  // The first local row of each server id.
  std::unordered_map<std::uint32_t, const PublicGroupInfo*> bySid;
  // The map holds pointers into local, so that vector must not be changed while the map is in use.
  // emplace ignores a key that is already present, which is what keeps the first row of a repeated
  // sid.
  bySid.reserve(local.size());
  for (const PublicGroupInfo& group : local)
    bySid.emplace(group.sid, &group);

  // The rows first, in one transaction (a statement that fails is logged and the others are
  // still written); then the windows, in the order of the entries.
  std::vector<GroupListStep> steps;
  {
    CSqlite db;
    // Open reports success with 0. If it fails the loop still runs: groups with a local row go on
    // to their window steps without being written, while new groups get the id 0 and are left out.
    const bool open = db.Open(MainDatabasePath()) == 0;
    if (!open) LogError(__FILE__, __LINE__, u"public groups: main database not opened\r\n");
    SqlTransaction transaction(db);
    for (PublicGroupInfo& entry : entries) {
      const auto found = bySid.find(entry.sid);
      if (found == bySid.end()) {
        if (entry.is_del == 2 || entry.is_del == 3) continue;
        entry.orderid = 0;
        entry.id = open ? InsertPublicGroup(db, entry) : 0;
        // A group that was not stored is not shown: the pane would hold a row it cannot find.
        if (entry.id != 0 && IsSelfInGroupMembers(entry))
          steps.push_back({GroupListStep::kJoined, std::move(entry), {}});
        continue;
      }
      const PublicGroupInfo& row = *found->second;
      // Only an entry that is strictly newer is applied: against a stored time of 100, an entry of
      // 100 is skipped and one of 101 is taken. Receiving the same list again thus changes neither
      // rows nor windows.
      if (row.update_time >= entry.update_time) continue;
      entry.id = row.id;
      // An entry in state 2 was read without name and lists. The short form writes only its time
      // and state, so the row keeps the name and members it had.
      if (open) SavePublicGroupRecord(db, entry, entry.is_del == 2 && entry.member.isEmpty());
      // Determined before the entry is moved into a step, and compared with the row as it was
      // loaded before the writes. If the user is 5, the row lists 5,7 and the entry only 7, the
      // result is kRemoved; if neither lists the user, only the row changes. The removal takes its
      // name from the old row, because the entry may have come without one.
      const bool selfInEntry = IsSelfInGroupMembers(entry);
      if (selfInEntry && entry.is_del == 1)
        steps.push_back({GroupListStep::kStillMember, std::move(entry), {}});
      else if (selfInEntry || IsSelfInGroupMembers(row))
        steps.push_back({GroupListStep::kRemoved, std::move(entry), row.name});
    }
    if (open && !transaction.Commit())
      LogError(__FILE__, __LINE__, u"public groups: %s\r\n", db.GetErrorMessage());
  }
  for (const GroupListStep& step : steps)
    ShowGroupListStep(step);
  RefreshAdminWindow();
}

void HandleGroupPacket(WPARAM command, const PacketCopy& copy, int stored) {
  // Only packets with stored equal to 0 reach the group routines. With any other value, even a
  // command that has a case here goes straight to HandleVerificationMessage, as does a command
  // without a case.
  if (stored == 0) {
    switch (command) {
      case CMDG_PUBLIC_GROUPS:
        return OnPublicGroupSync(copy);
      case CMDG_GROUP_CREATE_ANSWER:
        return OnCreateGroupAck(copy);
      case CMDG_GROUP_MODIFY_ANSWER:
        return OnModifyGroupAck(copy);
      case CMDG_GROUP_CHANGED:
        return OnGroupInfoChanged(copy);
      case CMDG_GROUP_DISMISS_ANSWER:
        return OnDismissGroupAck(copy);
      case CMDG_GROUP_DISMISSED:
        return OnGroupDismissed(copy);
      case CMDG_GROUP_INVITE_ANSWER:
        return OnInviteAck(copy);
      case CMDG_GROUP_MEMBERS_ADDED:
        return OnGroupMemberJoined(copy);
      case CMDG_GROUP_REMOVE_ANSWER:
        return OnQuitOrKickAck(copy);
      case CMDG_GROUP_MEMBERS_REMOVED:
        return OnGroupMembersChanged(copy);
      case CMDG_GROUP_SET_LEVEL_ANSWER:
        return OnSetMemberLevelAck(copy);
      case CMDG_GROUP_LEVEL_CHANGED:
        return OnGroupAdminChanged(copy);
      case CMDG_GROUP_ADMINS:
        return OnSuperAdminChanged(copy);
      case CMDG_GROUP_FIND_ANSWER:
        return OnFindGroupResult(copy);
      case CMDG_GROUP_JOIN_ANSWER:
        return OnJoinRequestAck(copy);
      case CMDG_GROUP_VERIFY_REPLY_ANSWER:
        return OnJoinRequestResult(copy);
      default:
        break;
    }
  }
  HandleVerificationMessage(command, copy, stored);
}
