/*
 * Marks stored contacts that the server no longer lists as removed, sends the synchronisation
 * requests and routes their answers. The two removal functions open their own connection on the
 * given path and write inside an explicit transaction, so callers hold no database state.
 * RequestSync reads the newest stored update times and asks from those points on. ApplySyncAnswer
 * looks a command up in a fixed table, apart from the one answer that needs the chat windows. The
 * muted lists are not kept here but refilled in place through NoHintList.
 */
#include "SyncResults.h"

#include <QString>

#include <algorithm>
#include <map>

#include "ChatDlgCalls.h"
#include "ChatWindows.h"
#include "ContactRequests.h"
#include "ContactSettings.h"
#include "ContactStatements.h"
#include "CopyFields.h"
#include "CustomGroupCommands.h"
#include "FriendRequests.h"
#include "IncomingEventCalls.h"
#include "Log.h"
#include "NoHintRoutines.h"
#include "ProfileIni.h"
#include "ReadMarks.h"
#include "RecentStatements.h"
#include "ReplyRoutines.h"
#include "SettingsRoutines.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "VisitorRequests.h"

namespace SyncResults {

namespace {

// A failed removal is logged with its statement, the engine's code and the system's last
// error text.
void LogFailedRemoval(const QString& sql, int rc) {
  LogError(__FILE__, __LINE__, u"contact del UPDATE sql log :\r\n  %s \r\n  nRet:%d  Err:%s \r\n",
           sql, rc, GetLastErrorText());
}

// The stored contacts that are not removed; false when the query failed (logged).
bool ReadStoredIds(CSqlite& db, std::vector<std::int32_t>& ids) {
  // In SQL a comparison with NULL is not true, so a row without a type is left out just like one
  // of type 0.
  if (!RunQuery(db, QStringLiteral("SELECT id FROM contact where type<>0"))) return false;
  while (db.NextRow() == 0)
    ids.push_back(db.GetIntAt(0));
  return true;
}

}  // namespace

// Compares the stored ids with the server's list and writes only the differences. With stored
// contacts 5, 7 and 9 and a list of 5 and 9, only 7 gets type 0 and the time, and deleted holds 7.
DeletionOutcome MarkDeletedContacts(const QString& mainDb, const QString& setupIni,
                                    std::uint32_t timeStamp,
                                    const std::set<std::uint32_t>& existing, std::int32_t ownId) {
  DeletionOutcome outcome;
  // This leaves before the database is opened, so databaseOpened stays false here as it does after
  // a failed Open.
  if (existing.empty()) {
    LogError(__FILE__, __LINE__, u"contact ids: an empty list removes nothing\r\n");
    return outcome;
  }
  CSqlite db;
  if (db.Open(mainDb) != 0) return outcome;
  outcome.databaseOpened = true;
  std::vector<std::int32_t> stored;
  // The result needs no test: a failed query leaves stored empty and ends below, like a table
  // without live contacts.
  ReadStoredIds(db, stored);
  if (stored.empty()) return outcome;
  if (db.Execute(QStringLiteral("BEGIN")) != 0) return outcome;
  static const QString kRemove =
      QStringLiteral("UPDATE contact SET type=0,update_time=? WHERE id=?;");
  for (std::int32_t id : stored) {
    // The database gives signed ids and the server's list holds unsigned ones; the cast compares
    // them by the same 32 bits.
    if (existing.count(static_cast<std::uint32_t>(id)) != 0) continue;
    // The id is noted before its row is written, so deleted tells what the list lacks, even when
    // the UPDATE fails and is only logged.
    outcome.deleted.push_back(id);
    const int rc = db.Execute(kRemove, {SqlValue(std::int64_t{timeStamp}), SqlValue(id)});
    if (rc != 0) LogFailedRemoval(kRemove, rc);
    if (id == ownId) outcome.ownAccountDeleted = true;
  }
  // Rows marked above already carry timeStamp. Without such rows, those removed earlier take it
  // instead, so the newest time among the removed rows moves on either way. If there are no
  // removed rows at all, the UPDATE touches nothing and only deltime records the time.
  if (outcome.deleted.empty()) {
    if (db.Execute(QStringLiteral("UPDATE contact SET update_time=? WHERE type=0;"),
                   {SqlValue(std::int64_t{timeStamp})}) != 0) {
      LogError(__FILE__, __LINE__, u"contact ids: removed rows not stamped: %s\r\n",
               db.GetErrorMessage());
    }
    ProfileIni::WriteString(setupIni, QStringLiteral("contact"), QStringLiteral("deltime"),
                            QString::number(timeStamp));
  }
  if (db.Execute(QStringLiteral("COMMIT")) != 0)
    LogError(__FILE__, __LINE__, u"contact ids: commit failed: %s\r\n", db.GetErrorMessage());
  return outcome;
}

// Unlike MarkDeletedContacts, this leaves update_time as it was. An id without a row is no error
// in SQLite: the UPDATE then changes nothing.
bool MarkOwnAccountRemoved(const QString& mainDb, std::int32_t ownId) {
  CSqlite db;
  if (db.Open(mainDb) != 0) return false;
  static const QString kRemove = QStringLiteral("UPDATE contact SET type=0 WHERE id=?;");
  if (db.Execute(QStringLiteral("BEGIN")) != 0) return false;
  const int rc = db.Execute(kRemove, {SqlValue(ownId)});
  if (rc != 0) LogFailedRemoval(kRemove, rc);
  // COMMIT stands first in the condition so that it runs, and ends the transaction, even when the
  // UPDATE failed.
  return db.Execute(QStringLiteral("COMMIT")) == 0 && rc == 0;
}

bool RequestSync(std::int32_t ownPresence) {
  if (ownPresence == 0) return false;
  const QString mainDb = MainDatabasePath();
  GetShowDepartment();
  RequestContactIds(GetContactMaxUpdateTime(mainDb, 2));
  // Read once and used for both requests below, so mail domains and contacts are asked for from
  // the same time.
  const std::uint32_t contactsSince = GetContactMaxUpdateTime(mainDb, 1);
  RequestMailDomains(contactsSince);
  RequestContactList(contactsSince);
  RequestPresenceList();
  RequestFriendSync(GetFriendMaxUpdateTime(mainDb));
  RequestSendRestrictions();
  RequestTimeWindow();
  RequestFlaggedIds();
  IncomingEventCalls::Current().SendVisitorSessionList();
  RequestPendingVisitors();
  return true;
}

void ApplySyncAnswer(WPARAM command, const PacketCopy& packet, const ChatWindows& windows) {
  using Routine = void (*)(const PacketCopy&);
  // Built at the first call and kept. A routine fits here only if the packet is all it needs;
  // command 75 also needs the windows and is handled before the lookup.
  static const std::map<WPARAM, Routine> kRoutines = {
      {99, OnCustomGroupAddAck},   {101, OnCustomGroupUpdateAck}, {105, OnCustomGroupList},
      {165, OnSyncNotice},         {167, OnMessageNoHintAck},     {169, OnMessageNoHintList},
      {171, OnPersonalSettingAck}, {173, OnPersonalSetting},      {203, OnOrgConfig},
      {215, OnMessagesRead},       {261, OnAddMyReplyAck},        {263, OnMyReplyChanged},
      {265, OnPrivateReplies},     {267, OnPublicReplies},        {269, OnPublicFiles},
  };
  if (command == 75) {
    // A temporary conversation the peer does not accept: {peer at 12, 1 at 16}.
    const auto peer = static_cast<std::int32_t>(CopyU32(packet, 12));
    // Any other value ends the answer without effect, as does a peer whose window is not open.
    if (CopyU32(packet, 16) != 1) return;
    if (const ChatWindowEntry* entry = windows.FindSingleChatWindow(peer))
      ChatDlgCalls::Current().OnTempSessionRefused(entry->window);
    return;
  }
  if (const auto it = kRoutines.find(command); it != kRoutines.end()) it->second(packet);
}

void ReloadNoHintLists() {
  for (std::int32_t type : {0, 1}) {
    // A reference, so the list that other callers of NoHintList see is emptied and refilled.
    // Clearing first keeps ids that were unmuted from staying behind.
    std::vector<std::uint32_t>& list = NoHintList(type);
    list.clear();
    LoadNoHintLists(type, list);
  }
}

}  // namespace SyncResults
