/*
 * Holds the SQL for the note table. Functions that take a path work on a connection of their own,
 * while those that take a CSqlite share the caller's, so that a scan can run several queries on
 * one. The deldata column splits the table: 0 marks notes and reminders, 1 marks follow-ups, and
 * each list query filters on it. Changes to several rows run inside one SqlTransaction, which
 * keeps them only if Commit is reached.
 */
#include "NoteStatements.h"

#include <algorithm>

#include "SqlTransaction.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "UserFolders.h"

namespace {

NoteRecord ReadRow(const CSqlite& db) {
  NoteRecord note;
  // A new record starts as a group header, so the kind must be set for every row read.
  note.kind = NoteRecord::kNote;
  note.id = db.GetInt(QStringLiteral("id"));
  note.type = db.GetInt(QStringLiteral("type"));
  note.mode = db.GetInt(QStringLiteral("mode"));
  note.pid = db.GetInt(QStringLiteral("pid"));
  note.alarmtime = db.GetText(QStringLiteral("alarmtime"));
  note.context = db.GetText(QStringLiteral("context"));
  note.notetime = db.GetText(QStringLiteral("notetime"));
  return note;
}

// Clears rows first, so a failed query leaves an empty list rather than old entries. The default
// argument is evaluated at the call, so RunQuery receives the location of the calling function.
bool ReadRows(CSqlite& db, const QString& sql, const SqlParams& params,
              std::vector<NoteRecord>& rows,
              std::source_location where = std::source_location::current()) {
  rows.clear();
  const bool ok = RunQuery(db, sql, params, where);
  if (ok) {
    while (db.NextRow() == 0)
      rows.push_back(ReadRow(db));
  }
  // Finalised on success and failure alike, because callers run their next query on the same
  // connection.
  db.Finalize();
  return ok;
}

SqlParams IdParams(const std::vector<std::int32_t>& ids) {
  SqlParams params;
  params.reserve(ids.size());
  for (const std::int32_t id : ids)
    params.emplace_back(id);
  return params;
}

}  // namespace

QString NoteDatabasePath() {
  return UserFolders::UserFolder() + QStringLiteral("/note.db");
}

// The statement doesn't name pid or deldata, so both take the table's defaults. The lists show the
// new row only if its deldata is 0.
bool InsertNote(const QString& path, const NoteRecord& note) {
  return ExecuteOnPath(
      path,
      QStringLiteral("INSERT INTO note (type,alarmtime,context,notetime,mode) VALUES(?,?,?,?,?)"),
      {note.type, note.alarmtime, note.context, note.notetime, note.mode});
}

// Leaves pid and deldata alone, so an edit can't turn a note into a follow-up or back. The id
// comes last in the values to match the final placeholder.
bool UpdateNote(const QString& path, const NoteRecord& note) {
  return ExecuteOnPath(
      path,
      QStringLiteral("UPDATE note SET type=?,alarmtime=?,context=?,notetime=?,mode=? where id=?"),
      {note.type, note.alarmtime, note.context, note.notetime, note.mode, note.id});
}

NoteLookup LookUpNote(const QString& path, std::int32_t id) {
  CSqlite db;
  if (db.Open(path) != 0) return NoteLookup::kFailed;
  if (!RunQuery(db, QStringLiteral("SELECT * FROM note WHERE id=?"), {id}))
    return NoteLookup::kFailed;
  const int step = db.NextRow();
  if (step == 0) return NoteLookup::kFound;
  // 101 is SQLite's code for a statement with no more rows, so here no note has the id. Other
  // codes are errors and must not be reported as a missing note.
  if (step == 101) return NoteLookup::kMissing;
  LogSqlError(db.GetErrorMessage());
  return NoteLookup::kFailed;
}

// Type 1, mode 0 and deldata 1 are fixed in the SQL. The deldata value keeps the row out of the
// reminder list and out of rescheduling, and pid lets DeleteNoteRows remove it along with its
// reminder.
bool InsertFollowUp(const QString& path, const QString& alarmtime, const QString& context,
                    const QString& notetime, std::int32_t pid) {
  return ExecuteOnPath(path,
                       QStringLiteral("INSERT INTO note (type,alarmtime,context,notetime,mode,pid,"
                                      "deldata) VALUES(1,?,?,?,0,?,1)"),
                       {alarmtime, context, notetime, pid});
}

bool MoveNoteAlarm(const QString& path, std::int32_t id, const QString& alarmtime) {
  return ExecuteOnPath(path, QStringLiteral("UPDATE note SET alarmtime=? where id=?"),
                       {alarmtime, id});
}

bool DeleteNotes(const QString& path, const std::vector<std::int32_t>& ids) {
  if (ids.empty()) return true;
  CSqlite db;
  if (db.Open(path) != 0) return false;
  return DeleteNoteRows(db, ids);
}

std::optional<NoteRecord> ReadReminder(const QString& path, std::int32_t id) {
  CSqlite db;
  if (db.Open(path) != 0) return std::nullopt;
  std::vector<NoteRecord> rows;
  if (!ReadRows(db, QStringLiteral("SELECT * FROM note where type=1 and deldata=0 and id=?"), {id},
                rows) ||
      rows.empty())
    return std::nullopt;
  return rows.front();
}

// Ordering by the alarmtime text is ordering by time, since the texts have a fixed width and put
// the largest unit first.
bool ReadRepeatingReminders(CSqlite& db, std::vector<NoteRecord>& rows) {
  return ReadRows(
      db,
      QStringLiteral(
          "SELECT * FROM note where type=1 and mode<>0 and deldata=0 order by alarmtime"),
      {}, rows);
}

bool ReadReminders(CSqlite& db, std::vector<NoteRecord>& rows) {
  return ReadRows(
      db, QStringLiteral("SELECT * FROM note where type=1 and deldata=0 order by alarmtime"), {},
      rows);
}

bool ReadPlainNotes(CSqlite& db, std::vector<NoteRecord>& rows) {
  return ReadRows(db,
                  QStringLiteral("SELECT * FROM note where type=0 and deldata=0 order by notetime"),
                  {}, rows);
}

bool ReadFollowUps(CSqlite& db, std::vector<NoteRecord>& rows) {
  return ReadRows(db, QStringLiteral("SELECT * FROM note where deldata=1 order by alarmtime"), {},
                  rows);
}

bool MoveNoteAlarms(CSqlite& db, const std::vector<std::pair<std::int32_t, QString>>& moves) {
  if (moves.empty()) return true;
  SqlTransaction transaction(db);
  if (!transaction.IsOpen()) {
    LogSqlError(db.GetErrorMessage());
    return false;
  }
  for (const auto& [id, alarmtime] : moves) {
    if (!RunStatement(db, QStringLiteral("UPDATE note SET alarmtime=? where id=?"),
                      {alarmtime, id}))
      return false;
  }
  if (transaction.Commit()) return true;
  LogSqlError(db.GetErrorMessage());
  return false;
}

bool DeleteNoteRows(CSqlite& db, const std::vector<std::int32_t>& ids) {
  if (ids.empty()) return true;
  SqlTransaction transaction(db);
  if (!transaction.IsOpen()) {
    LogSqlError(db.GetErrorMessage());
    return false;
  }
  // In slices, within the engine's limit of bound values.
  constexpr std::size_t kSlice = 500;
  // With 1200 ids the slices hold 500, 500 and 200. The transaction spans them all, so a failure
  // in the last slice also undoes the first two.
  for (std::size_t first = 0; first < ids.size(); first += kSlice) {
    const std::vector<std::int32_t> slice(ids.begin() + first,
                                          ids.begin() + std::min(ids.size(), first + kSlice));
    const QString list = SqlPlaceholders(static_cast<int>(slice.size()));
    const SqlParams params = IdParams(slice);
    // The same ids are bound twice: once against id for the notes themselves, once against pid for
    // their follow-ups.
    if (!RunStatement(db, QStringLiteral("DELETE FROM note WHERE id in(%1)").arg(list), params) ||
        !RunStatement(db, QStringLiteral("DELETE FROM note WHERE pid in(%1)").arg(list), params))
      return false;
  }
  if (transaction.Commit()) return true;
  LogSqlError(db.GetErrorMessage());
  return false;
}
