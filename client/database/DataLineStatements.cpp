/*
 * Stores and reads data-line entries and the outcome of group file sends, each call working on the
 * main database by its path. Entries pass between struct and row through kDataLineItemColumns, and
 * those with logtype 0 stay in the table but are left out of pages and of the highest id. An
 * outcome is kept as two lists of member ids, split on writing and merged again on reading.
 */
#include "DataLineStatements.h"

#include <algorithm>

#include "StatementSupport.h"

namespace {

// The two comma lists of a result: members that received the file, and the others.
std::pair<QString, QString> SplitMembers(const FileResultRecord& result) {
  std::vector<std::int64_t> succeeded;
  std::vector<std::int64_t> failed;
  // Members 5 and 7 with flag 1 and 6 with flag 0 give 5 and 7 in the first list and 6 in the
  // second. Any flag other than 0 counts as received.
  for (const auto& [member, received] : result.members)
    (received != 0 ? succeeded : failed).push_back(member);
  return {JoinIds(succeeded), JoinIds(failed)};
}

}  // namespace

std::int32_t InsertDataLine(const DataLineItem& item) {
  return InsertRecordOnPath(
      MainDatabasePath(),
      u"INSERT INTO dataline(device, logtype,logtime,fileid,filestate,"
      u"content,filename,filesize,filetransize) VALUES(?,?,?,?,?,?,?,?,?);"_qs,
      item, kDataLineItemColumns);
}

bool UpdateDataLine(const DataLineItem& item) {
  // Every column but id is overwritten, so the item must be complete: a logtype left at its
  // default 0 hides the entry. The placeholders name filename before content, unlike the insert.
  return ExecuteRecordOnPath(
      MainDatabasePath(),
      u"update  dataline set device=?, logtype=?,logtime=?,fileid=?,filestate=?,"
      u"filename=?,content=?,filesize=?,filetransize=? where id=?;"_qs,
      item, kDataLineItemColumns);
}

void GetDataLinePage(std::int32_t highestId, std::int32_t pageSize,
                     std::vector<DataLineItem>& items) {
  // The page is a span of ids, not a number of rows: 50 and 20 select ids 31 to 50, and hidden or
  // absent ids make the page shorter, even empty. The subtraction is done in 64 bits so that it
  // cannot overflow, and 10 with 20 stops at 0.
  const std::int64_t lowest = std::max<std::int64_t>(0, std::int64_t{highestId} - pageSize);
  AppendRows(MainDatabasePath(),
             u"select * from dataline where id<=? and id>? and logtype!=0 order by id desc;"_qs,
             {highestId, lowest}, items, kDataLineItemColumns);
}

std::int32_t GetDataLineMaxId() {
  return static_cast<std::int32_t>(
      QueryInt64OnPath(MainDatabasePath(), u"select max(id) from dataline where logtype!=0;"_qs));
}

std::int32_t CountDataLineHidden(std::int32_t id) {
  // The given id is included: with 3 and 8 hidden, id 7 gives 1 and id 8 gives 2.
  return static_cast<std::int32_t>(QueryInt64OnPath(
      MainDatabasePath(), u"select count(id) from dataline where logtype=0 and id<=?;"_qs, {id}));
}

bool GetDataLineByFileId(DataLineItem& item, std::uint32_t fileId) {
  return AssignFirstRecord(item, MainDatabasePath(), u"select * from dataline where fileid=?;"_qs,
                           {fileId}, kDataLineItemColumns);
}

std::int32_t InsertFileResult(const FileResultRecord& result) {
  const auto [succeeded, failed] = SplitMembers(result);
  return InsertOnPath(MainDatabasePath(),
                      u"INSERT INTO file_resultlog(multilogatt_id, filelognew_id, "
                      u"member_succeed,member_failed) VALUES(?,?,?,?);"_qs,
                      {result.multilogatt_id, result.filelognew_id, succeeded, failed});
}

void UpdateFileResult(const FileResultRecord& result) {
  const auto [succeeded, failed] = SplitMembers(result);
  // Both lists are replaced, so the result must name all members, not just those that changed.
  // Where no row has this pair of ids, nothing is written.
  ExecuteOnPath(MainDatabasePath(),
                u"update  file_resultlog set member_succeed=?,member_failed=? where "
                u"multilogatt_id=? and filelognew_id=?;"_qs,
                {succeeded, failed, result.multilogatt_id, result.filelognew_id});
}

bool GetFileResult(std::int32_t rowId, FileResultRecord& result) {
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return false;
  // The row is looked up by rowid, not by the pair of ids UpdateFileResult uses. Without a row the
  // function leaves before touching the result.
  if (!RunQuery(db, u"select * from file_resultlog where rowid=?;"_qs, {rowId}) ||
      db.NextRow() != 0)
    return false;
  result.multilogatt_id = db.GetInt(u"multilogatt_id"_qs);
  result.filelognew_id = db.GetInt(u"filelognew_id"_qs);
  // Clearing first keeps members of a reused record from mixing with those read. The original
  // order is not restored: 5 received, 6 not, 7 received comes back as 5, 7, 6.
  result.members.clear();
  for (std::int64_t id : ParseIdList(db.GetText(u"member_succeed"_qs)))
    result.members.emplace_back(static_cast<std::int32_t>(id), 1);
  for (std::int64_t id : ParseIdList(db.GetText(u"member_failed"_qs)))
    result.members.emplace_back(static_cast<std::int32_t>(id), 0);
  return true;
}
