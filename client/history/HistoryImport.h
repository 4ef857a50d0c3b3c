#pragma once
// The import of a history export file into the signed-in user's main database.
//
// The file is opened read-only with a connection of its own and never written. Its key row
// must name the user (own id and account; a file of the earlier format names the id the user
// had before the organisation's renumbering, translated through contact.id_old), which the
// user-interface thread checks before the work starts. The worker then reads the file's rows in
// batches of kBatchRows and, in transactions of the main database on a connection of its own
// that spend about kMaxHoldMs each on the rows, skips the rows the database already held
// before the import (looked up through the tables' indexes) and inserts the others with bound
// values; the messages of a transaction enter the search index together at its end. The main
// database writes through the write-ahead journal: the shared handle's reads never wait for the
// import, its writes for at most one of its transactions; the import copies the journal into the
// file itself, before its transactions (WalCheckpointTurn), so that no write of the shared handle
// copies what the import wrote. Ids of a file of the earlier format are
// translated (an id without a translation keeps its value); picture references are pointed at
// the user's picture folders, and the pictures the file carries are written there once some row
// was new: one plain file name each, never over an existing file, at most the bytes the blob
// holds, pictures only. An import that stops (the file or the database cannot be read or
// written) deletes the rows its committed transactions wrote, so that the database is as it
// was; a single row that cannot be placed is counted and the others stay.

#include <QString>

#include <cstdint>
#include <map>

#include "ExportRequest.h"
#include "MsrExportFile.h"

class HistoryImport {
 public:
  static constexpr int kBatchRows = 1000;
  // The longest a transaction of the import spends on its rows while it holds the main
  // database's write lock (its commit comes after).
  static constexpr int kMaxHoldMs = 20;

  enum class Check { kOk, kCannotOpen, kNoKeyTable, kOtherAccount };

  // Opens the file and reads its key row; kOk only for a file of this user. key receives the
  // row (its id translated for a file of the earlier format).
  static Check CheckFile(const ImportRequest& request, MsrKeyRow& key);

  // The work itself (a worker thread): the tables of the key's chattype (1, 8, 9, 10
  // singlelog; 2, 6 multilog; 4 systemlog; 5 broadcastlog; others import nothing and fail).
  static TransferOutcome ImportMsr(const ImportRequest& request, const MsrKeyRow& key);

  // contact.id_old -> id of the main database, for every row whose id_old is not 0.
  static std::map<std::int32_t, std::int32_t> LoadIdRemap();
  // The translation of an id, or the id itself when the map holds none.
  static std::int32_t RemapId(const std::map<std::int32_t, std::int32_t>& map, std::int32_t id);
  // A comma-separated list translated piece by piece; pieces that are not numbers are dropped.
  static QString RemapIdList(const std::map<std::int32_t, std::int32_t>& map, const QString& list);
};
