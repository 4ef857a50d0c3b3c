#include "ContactTableWrite.h"

#include <sqlcipher/sqlite3.h>

#include "ContactRowMerge.h"
#include "ContactTableSteps.h"
#include "Log.h"
#include "SqlTransaction.h"
#include "Sqlite.h"

namespace {

// The merged rows written in one transaction; false, with nothing written, when any fails.
// Once written, the records of the table are built from the stored rows and the merged ones
// when the write asks for them.
bool WriteRows(CSqlite& db, ContactTableWrite& write) {
  bool skipOwnRow = write.skipOwnRow;
  std::vector<MergedContactWrite> writes = MergeContactRows(write.batches, write.ownId, skipOwnRow);
  // The stored rows are read inside the transaction, so that no other writer changes them
  // between the reading and the writing.
  SqlTransaction transaction(db);
  if (!transaction.IsOpen()) {
    LogError(__FILE__, __LINE__, u"contact list: %s\r\n", db.GetErrorMessage());
    return false;
  }
  std::vector<ContactInfo> stored;
  if (!ReadStoredContactRows(db, writes) ||
      (write.buildRecords && !ReadEveryRow(db, write.builtInAvatars, stored))) {
    LogError(__FILE__, __LINE__, u"contact sql log :\r\n  stored contacts \r\n  Err:%s \r\n",
             db.GetErrorMessage());
    return false;
  }
  for (const MergedContactWrite& merged : writes) {
    if (merged.unchanged) continue;
    write.changed = true;
    const QString* sql = nullptr;
    if (WriteMergedRow(db, merged, sql) != 0) {
      LogStatementFailure(*sql, db);
      return false;  // rolled back whole
    }
  }
  if (!transaction.Commit()) {
    LogError(__FILE__, __LINE__, u"contact list commit: %s\r\n", db.GetErrorMessage());
    return false;
  }
  write.ownRowSkipped = write.skipOwnRow && !skipOwnRow;
  for (const MergedContactWrite& merged : writes) {
    if (merged.RemovesPictureFiles()) write.removePictures.push_back(merged.id);
  }
  if (!write.buildRecords) return true;
  ReleaseUnreferencedRows(write.batches, writes);
  BuildRecords(stored, writes, write);
  write.built = true;
  return true;
}

}  // namespace

void WriteContactTable(ContactTableWrite write,
                       const std::function<void(ContactTableWrite)>& handOver) {
  CSqlite db;
  std::optional<WalCheckpointTurn> copying;
  if (!OpenContactWriter(db, write.path, copying)) {
    handOver(std::move(write));
    return;
  }
  write.written = WriteRows(db, write);
  HandOverWrite(db, std::move(write), handOver, copying);
}
