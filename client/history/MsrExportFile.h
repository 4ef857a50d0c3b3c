#pragma once
// The history export file (.msr): an SQLite file of the program's own format, made from the
// template kivtpl/exp.db through the engine and keyed like every database of the program. Its
// table key holds one row (the exporting user's id and account, the export kind, the export
// time and newtype 1); the tables singlelog, systemlog, broadcastlog, multilog, multilogatt
// and pic hold the exported rows and pictures. The messages of multilogatt also carry their
// conversation's create_id and chat_id, so that an import ties them to the right conversation
// whatever id it got in either database. Times are 64-bit integers.

#include <QString>

#include <cstdint>

class CSqlite;

// The one row of table key.
struct MsrKeyRow {
  std::int32_t id = 0;
  QString account;
  std::int32_t chattype = 0;
  std::int64_t exportTime = 0;
  std::int32_t newtype = 0;  // 0: a file of the earlier format (ids of the old numbering)
};

class MsrExportFile {
 public:
  // <program folder>/kivtpl/exp.db.
  static QString TemplatePath();

  // Makes the file at target from the template and writes the key row (newtype 1). An existing
  // file at target is replaced. False with the reason in error: the template is missing
  // ("文件 %s/kivtpl/exp.db 不存在！"), the target cannot be made or written.
  static bool Create(const QString& target, const MsrKeyRow& key, QString& error);

  // Opens a chosen file for reading only (CSqlite::OpenReadOnly): nothing is written to it.
  static int OpenForImport(CSqlite& file, const QString& path);
  // Reads the key row; newtype 0 when the column is missing or NULL. False when the table
  // cannot be read or holds no row.
  static bool ReadKey(CSqlite& file, MsrKeyRow& key);

  // Whether the table of the open file has the column.
  static bool HasColumn(CSqlite& db, const QString& table, const QString& column);

  // A stored time read either way: files of the earlier format hold the low 32 bits as a signed
  // number, so a negative value that fits 32 bits is a time after 2038.
  static std::int64_t ReadTime(std::int64_t stored);
};
