/*
 * Gives each notes test a signed-in account and a direct SQL route into its note table, so a test
 * can plant rows and check results without relying on the statements it exercises.
 */
#include "NotesTestSupport.h"

#include "NoteAlarmTimes.h"
#include "NoteStatements.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "UserFolders.h"

void NotesAccountTest::SetUp() {
  SessionPaths::SetAccount(QStringLiteral("alice"));
  ASSERT_TRUE(UserFolders::Setup());
  m_path = NoteDatabasePath();
}

// Runs before the fixture's members are destroyed, so the shared handles are closed while m_data
// still exists.
void NotesAccountTest::TearDown() {
  CSqlite::CloseSharedHandles();
  SessionPaths::SetAccount({});
}

std::int32_t NotesAccountTest::AddRow(int type, const QString& alarmtime, const QString& context,
                                      int mode, std::int32_t pid) {
  CSqlite db;
  EXPECT_EQ(db.Open(m_path), 0);
  // A non-zero pid marks a follow-up and sets deldata to 1; a row with pid 0 gets 0.
  EXPECT_EQ(db.Execute(QStringLiteral("INSERT INTO note (type,alarmtime,context,notetime,mode,pid,"
                                      "deldata) VALUES(?,?,?,?,?,?,?)"),
                       {type, alarmtime, context, QStringLiteral("2014-05-01 08:00:00"), mode, pid,
                        pid != 0 ? 1 : 0}),
            0);
  return static_cast<std::int32_t>(db.GetLastInsertId());
}

// Ordering by id lets tests index rows in insertion order; a failed open or query yields an empty
// vector, just as an empty table does.
std::vector<NoteRecord> NotesAccountTest::Rows() const {
  std::vector<NoteRecord> rows;
  CSqlite db;
  if (db.Open(m_path) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT * FROM note ORDER BY id")) != 0)
    return rows;
  while (db.NextRow() == 0) {
    NoteRecord row;
    row.kind = NoteRecord::kNote;
    row.id = db.GetInt(QStringLiteral("id"));
    row.type = db.GetInt(QStringLiteral("type"));
    row.mode = db.GetInt(QStringLiteral("mode"));
    row.pid = db.GetInt(QStringLiteral("pid"));
    row.alarmtime = db.GetText(QStringLiteral("alarmtime"));
    row.context = db.GetText(QStringLiteral("context"));
    row.notetime = db.GetText(QStringLiteral("notetime"));
    rows.push_back(row);
  }
  return rows;
}

// Reads the text in m_zone, whatever the machine's own zone: 09:00:00 here is 01:00:00 UTC.
std::int64_t NotesAccountTest::At(const char* localTime) const {
  return ParseNoteTime(QString::fromLatin1(localTime), m_zone);
}
