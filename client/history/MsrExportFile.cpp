/*
 * Makes the files that history is exported to, and reads what an import must know first. Create
 * copies the template, adds the columns it may lack and writes the key row in one transaction; a
 * failure in that step deletes the new file. An import has the file open for reading only and
 * cannot add columns, so ReadKey and ReadTime cope with older files as they read.
 */
#include "MsrExportFile.h"

#include <QFile>
#include <QFileInfo>

#include "AppPaths.h"
#include "DatabaseCopy.h"
#include "SqlTransaction.h"
#include "Sqlite.h"

QString MsrExportFile::TemplatePath() {
  return AppPaths::ProgramPath(QStringLiteral("kivtpl/exp.db"));
}

bool MsrExportFile::Create(const QString& target, const MsrKeyRow& key, QString& error) {
  const QString source = TemplatePath();
  if (!QFileInfo(source).isFile()) {
    error = QStringLiteral("文件 %1/kivtpl/exp.db 不存在！").arg(AppPaths::ProgramFolder());
    return false;
  }
  // The old target goes only once the template is known to exist, so a missing template leaves an
  // earlier export in place.
  QFile::remove(target);
  // SQLite would take a journal left under this name for the new file's own and roll it back into
  // it.
  QFile::remove(target + QStringLiteral("-journal"));
  if (!CopyDatabaseFile(source, target, &error)) return false;

  CSqlite file;
  if (file.OpenOwnConnection(target) != 0) {
    error = QStringLiteral("打开导出文件失败！") + file.GetErrorMessage();
    return false;
  }
  SqlTransaction transaction(file);
  bool written = transaction.IsOpen();
  // Columns a template may lack: newtype of the key row and the conversation of a message.
  const struct {
    const char16_t* table;
    const char16_t* column;
  } added[] = {{u"key", u"newtype"}, {u"multilogatt", u"create_id"}, {u"multilogatt", u"chat_id"}};
  // SQLite refuses to add a column that exists, so each is looked up first. Once written is false,
  // the other columns, the insert and the commit are skipped.
  for (const auto& [table, column] : added) {
    if (!written || HasColumn(file, QString::fromUtf16(table), QString::fromUtf16(column)))
      continue;
    written = file.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER;")
                               .arg(QString::fromUtf16(table), QString::fromUtf16(column))) == 0;
  }
  // The four bound values fill the first four columns; newtype is the literal 1, whatever
  // key.newtype holds.
  written = written &&
            file.Execute(QStringLiteral("insert into key (id,account,chattype,exporttime,newtype) "
                                        "values(?,?,?,?,1)"),
                         {key.id, key.account, key.chattype, key.exportTime}) == 0 &&
            transaction.Commit();
  if (!written) {
    error = QStringLiteral("打开导出文件失败！") + file.GetErrorMessage();
    file.Close();
    QFile::remove(target);
  }
  return written;
}

int MsrExportFile::OpenForImport(CSqlite& file, const QString& path) {
  return file.OpenReadOnly(path);
}

bool MsrExportFile::ReadKey(CSqlite& file, MsrKeyRow& key) {
  // Naming newtype here would make the whole query fail on a file without that column.
  if (file.ExecuteQuery(QStringLiteral("select * from key")) != 0) return false;
  if (file.NextRow() != 0) {
    file.Finalize();
    return false;
  }
  key.id = file.GetInt(QStringLiteral("id"));
  key.account = file.GetText(QStringLiteral("account"));
  key.chattype = file.GetInt(QStringLiteral("chattype"));
  key.exportTime = file.GetInt64(QStringLiteral("exporttime"));
  key.newtype = file.GetInt(QStringLiteral("newtype"));  // 0 when missing or NULL
  file.Finalize();
  return true;
}

bool MsrExportFile::HasColumn(CSqlite& db, const QString& table, const QString& column) {
  // The table names are the program's own; a pragma takes no bound name.
  if (db.ExecuteQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table)) != 0) return false;
  bool found = false;
  // A table that does not exist gives no rows, hence false and no error.
  while (!found && db.NextRow() == 0)
    found = db.GetText(QStringLiteral("name")) == column;
  db.Finalize();
  return found;
}

std::int64_t MsrExportFile::ReadTime(std::int64_t stored) {
  constexpr std::int64_t kLow32 = std::int64_t{1} << 32;
  // For example, -2147483648 becomes 2147483648 and -1 becomes 4294967295; values from 0 up, and
  // those below the 32-bit range, pass unchanged.
  return stored < 0 && stored >= INT32_MIN ? stored + kLow32 : stored;
}
