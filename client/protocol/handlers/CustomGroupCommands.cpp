/*
 * Brings the local customgroup table in line with the server's answers and starts the downloads
 * that a sync notice asks for. HandleCustomGroupPacket picks the handler by command. A list is
 * parsed whole, compared with the stored rows and applied entry by entry; answers to adds and
 * updates are matched by transaction number with the pending maps that the sending side fills. The
 * handlers share one convention: update_time 0 marks a row whose local change is unconfirmed, and
 * the server's time written over it ends that state.
 */
#include "CustomGroupCommands.h"

#include <map>
#include <vector>

#include "AppPaths.h"
#include "CommandNumbers.h"
#include "ContactGroupPaneCalls.h"
#include "CustomGroupRequests.h"
#include "GroupCopyReading.h"
#include "Log.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "RecentStatements.h"
#include "ReplyRequests.h"
#include "StatementSupport.h"
#include "UserFolders.h"

namespace {

// One group of the list. For entries whose state is not 0, order, chatId and the texts keep their
// defaults, because the wire does not carry them.
struct ListEntry {
  std::uint32_t sid = 0;
  std::uint32_t key = 0;
  std::uint16_t state = 0;
  std::uint32_t updateTime = 0;
  std::uint32_t order = 0;
  std::uint32_t chatId = 0;
  QString name;
  QString member;
};

// Every entry of a 105 body, or false when any field runs past the body.
bool ParseList(BodyReader& reader, std::vector<ListEntry>& entries) {
  std::uint32_t count = 0;
  if (!reader.U32(count)) return false;
  // The count is not used to reserve memory: a count larger than the body just makes a read fail
  // and ends the loop.
  for (std::uint32_t i = 0; i < count; ++i) {
    ListEntry entry;
    if (!reader.U32(entry.sid) || !reader.U32(entry.key) || !reader.U16(entry.state) ||
        !reader.U32(entry.updateTime))
      return false;
    // Only state 0 entries carry these fields. Any other entry ends after 4 + 4 + 2 + 4 = 14
    // bytes, and reading on would take the next entry's bytes for its own.
    if (entry.state == 0 && (!reader.U32(entry.order) || !reader.U32(entry.chatId) ||
                             !reader.NulText(entry.name) || !reader.NulText(entry.member)))
      return false;
    entries.push_back(std::move(entry));
  }
  return true;
}

// The stored rows by group key: the local id and whether the row holds an unconfirmed local
// change. Rows with the same key leave the one with the largest orderid.
struct StoredRow {
  std::int32_t id = 0;
  bool unconfirmed = false;
};

std::map<std::uint32_t, StoredRow> LoadStoredRows() {
  std::map<std::uint32_t, StoredRow> rows;
  ForEachRow(UserFolders::UserDbPath(),
             QStringLiteral("select orderId,sid,pc_id,name,member,id,update_time,chatid from "
                            "customgroup order by orderid"),
             {}, [&](const CSqlite& db) {
               // Plain assignment makes a later row replace an earlier one with the same key. The
               // query sorts by orderid, so of two rows for key 7 with orderid 1 and 3 the second
               // stays; without the sort the choice would be arbitrary.
               rows[static_cast<std::uint32_t>(db.GetInt64(QStringLiteral("pc_id")))] = {
                   db.GetInt(QStringLiteral("id")),
                   db.GetInt64(QStringLiteral("update_time")) == 0};
             });
  return rows;
}

bool ExecuteOnUserDb(const QString& sql, const SqlParams& params, const char16_t* failure) {
  if (ExecuteOnPath(UserFolders::UserDbPath(), sql, params)) return true;
  LogError(__FILE__, __LINE__, failure);
  return false;
}

void ApplyEntry(const ListEntry& entry, const std::map<std::uint32_t, StoredRow>& rows) {
  if (entry.state == 1) {
    // Deletes by group key, so duplicate rows go too. The unconfirmed mark is not looked at: a
    // removal on the server wins over a local change.
    ExecuteOnUserDb(QStringLiteral("delete from customgroup where pc_id=?"), {entry.key},
                    u"联系组删除失败\r\n");
    return;
  }
  // Unknown states are passed over, and a group without a name is neither inserted nor allowed to
  // blank a stored one.
  if (entry.state != 0 || entry.name.isEmpty()) return;
  const auto row = rows.find(entry.key);
  if (row == rows.end()) {
    // The server's update time also serves as create_time, since the list carries no creation
    // time.
    ExecuteOnUserDb(QStringLiteral("INSERT INTO customgroup(sid,pc_id,name,member,orderid,chatid,"
                                   "create_time,update_time) VALUES(?,?,?,?,?,?,?,?)"),
                    {entry.sid, entry.key, entry.name, entry.member, entry.order, entry.chatId,
                     entry.updateTime, entry.updateTime},
                    u"联系组插入失败\r\n");
    return;
  }
  // A row changed here and not yet confirmed keeps the local change: its answer (or the
  // upload at the next sign-in) brings it to the server.
  if (row->second.unconfirmed) return;
  // Updates by local id, not by group key, so only the row chosen by LoadStoredRows changes.
  ExecuteOnUserDb(QStringLiteral("UPDATE customgroup SET name=?,member=?,sid=?,orderid=?,chatid=?,"
                                 "update_time=? where id=?"),
                  {entry.name, entry.member, entry.sid, entry.order, entry.chatId, entry.updateTime,
                   row->second.id},
                  u"联系组更新失败\r\n");
}

// fordebug.ini [debug] info = 1 turns on the information lines of the list, read once.
bool DebugInfoOn() {
  // The static is set on the first call, so an edit of the file takes effect at the next start of
  // the program.
  static const bool on =
      ProfileIni::GetInt(AppPaths::MapPath(QStringLiteral("fordebug.ini")), QStringLiteral("debug"),
                         QStringLiteral("info"), 0) == 1;
  return on;
}

}  // namespace

void OnCustomGroupList(const PacketCopy& copy) {
  if (copy.bytes.size() < 16) {
    LogError(__FILE__, __LINE__, u"下载联系组错误 msg->mSeqNum < sizeof(SMessagePacket) \r\n");
    return;
  }
  BodyReader reader(copy);
  std::vector<ListEntry> entries;
  if (!ParseList(reader, entries)) return;  // a truncated list changes nothing
  if (DebugInfoOn()) {
    LogInfo(u"联系组个数vecSG.size()=%d \r\n", static_cast<std::int32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Other states carry no name or member to show.
      if (entries[i].state == 0)
        LogInfo(u"联系组%d  name=%s   state=%d member=%s \r\n", static_cast<std::int32_t>(i),
                entries[i].name, entries[i].state, entries[i].member);
    }
  }
  // One snapshot serves the whole list, which saves a query per entry.
  const auto rows = LoadStoredRows();
  for (const ListEntry& entry : entries)
    ApplyEntry(entry, rows);
  // Posted after the last write, so that a window reading the table on this notice finds the new
  // rows. A failed statement is logged and does not hold the notice back.
  PostToWindow(GetMainWindowHandle(), kMsgServerNotice, kNoticeCustomGroups, 0);
}

void OnCustomGroupAddAck(const PacketCopy& copy) {
  const std::uint32_t transactionId = CopyU32(copy, 12);
  const std::uint32_t key = CopyU32(copy, 16);
  const std::uint32_t sid = CopyU32(copy, 20);
  // State is 16 bits here, while the update answer has 32. Bytes 26 and 27 are passed over, as the
  // time starts at 28.
  const std::uint16_t state = CopyU16(copy, 24);
  const std::uint32_t updateTime = CopyU32(copy, 28);
  if (state == 1) {
    LogError(__FILE__, __LINE__, u"sr->state==1 联系组增加失败，联系组已存在\r\n");
    return;
  }
  if (state == 2) {
    LogError(__FILE__, __LINE__, u"sr->state==2 联系组增加失败，执行失败\r\n");
    return;
  }
  if (state != 0) return;
  // Runs before the pending entries are confirmed, so the row already has its sid when
  // SaveContactGroupIds is called.
  ExecuteOnPath(UserFolders::UserDbPath(),
                QStringLiteral("update customgroup set sid=?,update_time=? where pc_id=?"),
                {sid, updateTime, key});
  // The map is keyed by group, not by transaction, hence the search. Matching entries are marked
  // and stay in the map.
  for (auto& [groupKey, pending] : PendingCustomGroupAdds()) {
    if (pending.transactionId != transactionId) continue;
    pending.confirmed = true;
    ContactGroupPaneCalls::Current().SaveContactGroupIds(groupKey);
  }
}

void OnCustomGroupUpdateAck(const PacketCopy& copy) {
  const std::uint32_t transactionId = CopyU32(copy, 12);
  const std::uint32_t state = CopyU32(copy, 16);
  const std::uint32_t updateTime = CopyU32(copy, 20);
  if (state == 2 || state == 3) {
    LogError(__FILE__, __LINE__, u"ack->state==%u 联系组更新失败\r\n", state);
    return;
  }
  if (state != 0) return;
  // The time goes in first because it binds to the first placeholder; the keys follow for the in
  // (...) list. Groups pending under another number are left out and keep their update_time.
  SqlParams params{updateTime};
  for (const auto& [key, pendingTransaction] : PendingCustomGroupUpdates())
    if (pendingTransaction == transactionId) params.emplace_back(key);
  // With the time alone the statement would end in an empty in ().
  if (params.size() == 1) return;  // no group was sent with this number
  // One placeholder per key, the time not counted: two matching groups make three parameters and
  // ask for two placeholders here.
  const QString sql = QStringLiteral("update customgroup set update_time=? where pc_id in (") +
                      SqlPlaceholders(static_cast<int>(params.size() - 1)) + QStringLiteral(");");
  ExecuteOnUserDb(sql, params, u"更新联系组更新时间失败\r\n");
}

void OnSyncNotice(const PacketCopy& copy) {
  const std::uint16_t kind = CopyU16(copy, 12);
  switch (kind) {
    // Groups are requested with 0, while replies and files pass the newest update time their table
    // holds.
    case 1:
      RequestCustomGroups(0);
      break;
    case 3: {
      // The message takes ownership of its record and copy is const, so a new one is built. It is
      // always 20 bytes: a copy of 36 is cut, and one of 14 gets six zero bytes. The min keeps the
      // end iterator inside a short copy.
      auto friends = std::make_unique<PacketCopy>();
      friends->bytes.assign(copy.bytes.begin(),
                            copy.bytes.begin() + std::min<std::size_t>(20, copy.bytes.size()));
      friends->bytes.resize(20, 0);
      PostToWindow(GetMainWindowHandle(), kMsgFriendPacket, CMDG_SYNC_NOTICE, std::move(friends));
      break;
    }
    case 7:
      RequestPrivateReplies(GetTableMaxUpdateTime(MainDatabasePath(), SyncTable::PrivateReply));
      break;
    case 8:
      RequestPublicReplies(GetTableMaxUpdateTime(MainDatabasePath(), SyncTable::PublicReply));
      break;
    case 9:
      RequestPublicFiles(GetTableMaxUpdateTime(MainDatabasePath(), SyncTable::PublicFile));
      break;
    default:
      // Kind 4 would be handed back to the main window as a copy of this same notice, whose
      // handling leads here again without end: it is ignored like every other kind.
      break;
  }
}

// True means the command belongs to this group of handlers, even when the handler dropped the
// packet; false leaves it to the caller.
bool HandleCustomGroupPacket(WPARAM command, const PacketCopy& copy) {
  switch (command) {
    case CMDG_CUSTOM_GROUP_ADD_ANSWER:
      OnCustomGroupAddAck(copy);
      return true;
    case CMDG_CUSTOM_GROUP_UPDATE_ANSWER:
      OnCustomGroupUpdateAck(copy);
      return true;
    case CMDG_CUSTOM_GROUPS:
      OnCustomGroupList(copy);
      return true;
    case CMDG_SYNC_NOTICE:
      OnSyncNotice(copy);
      return true;
    default:
      return false;
  }
}
