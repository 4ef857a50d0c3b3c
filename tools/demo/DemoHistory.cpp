/*
 * Fills a new per-account database with a fixed script of chat lines. The two account names are
 * first turned into directory ids, then the template is copied into the account's folder, and each
 * line becomes one row whose sender, receiver and time are worked out at that moment. The steps
 * run in that order and the first failure ends the run with a reason in error.
 */
#include "DemoHistory.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>

#include <cstdint>
#include <optional>

#include "AppPaths.h"
#include "Sqlite.h"

namespace {

struct StoredLine {
  bool fromColleague;
  int daysAgo;
  int minuteOfDay;
  const char16_t* text;
};

// Kept in time order, since rows are inserted in array order. Each daysAgo is at least 1, so no
// line is dated in the future, whatever the hour of the run.
constexpr StoredLine kLines[] = {
    {true, 2, 9 * 60 + 12, u"Alice, are the Q3 numbers ready?"},
    {false, 2, 9 * 60 + 15, u"Almost: I'll send the sheet after lunch."},
    {true, 2, 14 * 60 + 2, u"收到，谢谢！"},
    {false, 1, 10 * 60 + 30, u"明天上午十点开会讨论季度计划。"},
    {true, 1, 10 * 60 + 31, u"好的，我会准时到。"},
};

// The font of the lines as the conversation window stores its own: regular, 10 points, black.
const QString kStyle = QStringLiteral("0,0,0,0,200,0,宋体");

std::optional<std::int32_t> PersonId(CSqlite& directory, const QString& account) {
  // A result of 0 means success for both calls, so a failed query and an account without a row
  // both give nullopt.
  if (directory.ExecuteQuery(QStringLiteral("SELECT id FROM person WHERE account=?"), {account}) !=
          0 ||
      directory.NextRow() != 0) {
    directory.Finalize();
    return std::nullopt;
  }
  const std::int32_t id = directory.GetIntAt(0);
  directory.Finalize();
  return id;
}

// Seconds since the epoch for a wall-clock time in the local zone: (2, 842) is 14:02 two calendar
// days ago, as 842 / 60 = 14 and 842 % 60 = 2.
std::int64_t LocalTime(int daysAgo, int minuteOfDay) {
  const QDate day = QDate::currentDate().addDays(-daysAgo);
  return QDateTime(day, QTime(minuteOfDay / 60, minuteOfDay % 60)).toSecsSinceEpoch();
}

}  // namespace

bool SeedDemoHistory(const QString& directoryDb, const QString& account,
                     const QString& colleagueAccount, QString& error) {
  CSqlite directory;
  if (directory.OpenReadOnly(directoryDb) != 0) {
    error = QStringLiteral("cannot read %1").arg(directoryDb);
    return false;
  }
  // Both ids are resolved before anything is written, so an unknown account leaves no folder or
  // database behind.
  const std::optional<std::int32_t> own = PersonId(directory, account);
  const std::optional<std::int32_t> colleague = PersonId(directory, colleagueAccount);
  directory.Close();
  if (!own || !colleague) {
    error = QStringLiteral("the directory has no %1 or %2").arg(account, colleagueAccount);
    return false;
  }
  const QString folder = AppPaths::DataPath(QStringLiteral("kivuser/") + account);
  const QString database = folder + QStringLiteral("/kiv_new.db");
  const QString templateDb = AppPaths::ProgramPath(QStringLiteral("kivtpl/kiv_new.db"));
  // QFile::copy does not overwrite, so an existing database makes this fail. The copy takes over
  // the template's permissions, and a read-only template would block the inserts without the
  // explicit owner write right.
  if (!QDir().mkpath(folder) || !QFile::copy(templateDb, database) ||
      !QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    error = QStringLiteral("cannot lay out %1 from %2").arg(database, templateDb);
    return false;
  }
  CSqlite db;
  if (db.OpenOwnConnection(database) != 0) {
    error = QStringLiteral("cannot open %1").arg(database);
    return false;
  }
  for (const StoredLine& line : kLines) {
    // The ids swap with the direction: a line from the colleague has the colleague as sender and
    // the account as receiver.
    const std::int32_t sender = line.fromColleague ? *colleague : *own;
    const std::int32_t receiver = line.fromColleague ? *own : *colleague;
    const int rc = db.Execute(
        QStringLiteral("INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,"
                       "logtime) VALUES (?,?,1,1,?,?,?)"),
        {sender, receiver, kStyle, QString::fromUtf16(line.text),
         LocalTime(line.daysAgo, line.minuteOfDay)});
    if (rc != 0) {
      error =
          QStringLiteral("cannot store a message in %1: %2").arg(database, db.GetErrorMessage());
      return false;
    }
  }
  return true;
}
