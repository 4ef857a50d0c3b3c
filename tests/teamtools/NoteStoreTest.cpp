// note.db through the notes code: a note added, edited, moved to another day and deleted, each
// change read back through a fresh connection; follow-ups going with their reminder; failures
// reported as failures; and the scan that reschedules, lists and groups the notes.

#include <gtest/gtest.h>

#include <QDir>

#include "NoteAlarmTimes.h"
#include "NoteReminders.h"
#include "NoteStatements.h"
#include "NotesTestSupport.h"
#include "Sqlite.h"

namespace {

using namespace NoteRepeat;

using NoteStore = NotesAccountTest;

NoteRecord Note(int type, const char* alarmtime, const QString& context, int mode = kNone) {
  NoteRecord note;
  note.kind = NoteRecord::kNote;
  note.type = type;
  note.alarmtime = QString::fromLatin1(alarmtime);
  note.context = context;
  note.notetime = QStringLiteral("2014-05-06 08:00:00");
  note.mode = mode;
  return note;
}

std::vector<std::string> Texts(const std::vector<NoteRecord>& rows) {
  std::vector<std::string> texts;
  for (const NoteRecord& row : rows)
    texts.push_back(row.context.toStdString());
  return texts;
}

TEST_F(NoteStore, NoteEditedMovedAndDeletedRoundTrips) {
  const QString text = QStringLiteral("Bob's 'plan'; DROP TABLE note; --");
  ASSERT_TRUE(InsertNote(m_path, Note(1, "2014-05-07 09:00:00", text, kDaily)));
  std::vector<NoteRecord> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  NoteRecord stored = rows.front();
  EXPECT_EQ(stored.context, text);
  EXPECT_EQ(stored.alarmtime, QStringLiteral("2014-05-07 09:00:00"));
  EXPECT_EQ(stored.mode, kDaily);
  EXPECT_EQ(stored.pid, 0);
  EXPECT_EQ(LookUpNote(m_path, stored.id), NoteLookup::kFound);

  // Edited: another text, made a one-off reminder two days later.
  stored.context = QStringLiteral("改过的便签");
  stored.alarmtime = QStringLiteral("2014-05-09 14:30:00");
  stored.mode = kNone;
  ASSERT_TRUE(UpdateNote(m_path, stored));
  CSqlite::CloseSharedHandles();
  rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front(), stored);

  // Moved by the scan's rescheduling path, then deleted with its follow-up.
  ASSERT_TRUE(MoveNoteAlarm(m_path, stored.id, QStringLiteral("2014-05-10 14:30:00")));
  ASSERT_TRUE(InsertFollowUp(m_path, QStringLiteral("2014-05-10 14:35:00"), stored.context,
                             QStringLiteral("2014-05-10 14:30:00"), stored.id));
  const std::int32_t other = AddRow(0, QStringLiteral("2014-05-01 08:00:00"), QStringLiteral("留"));
  rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].alarmtime, QStringLiteral("2014-05-10 14:30:00"));
  EXPECT_EQ(rows[1].pid, stored.id);
  EXPECT_TRUE(DeleteNotes(m_path, {stored.id}));
  rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().id, other);
  EXPECT_EQ(LookUpNote(m_path, stored.id), NoteLookup::kMissing);
}

TEST_F(NoteStore, ReminderLookUpSkipsPlainNotesAndFollowUps) {
  const std::int32_t reminder =
      AddRow(1, QStringLiteral("2014-05-07 09:00:00"), QStringLiteral("r"));
  const std::int32_t plain = AddRow(0, QStringLiteral("2014-05-07 09:00:00"), QStringLiteral("p"));
  const std::int32_t followUp =
      AddRow(1, QStringLiteral("2014-05-07 09:05:00"), QStringLiteral("f"), 0, reminder);
  ASSERT_TRUE(ReadReminder(m_path, reminder));
  EXPECT_EQ(ReadReminder(m_path, reminder)->context, QStringLiteral("r"));
  EXPECT_FALSE(ReadReminder(m_path, plain));
  EXPECT_FALSE(ReadReminder(m_path, followUp));
}

TEST_F(NoteStore, FailuresAreReportedNotTakenForSuccess) {
  // A file without the note table: every statement fails.
  const QString bare = QFileInfo(m_path).absolutePath() + QStringLiteral("/bare.db");
  {
    CSqlite db;
    ASSERT_EQ(db.Open(bare), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE other (x)")), 0);
  }
  // A path that cannot be opened.
  const QString unopenable = QFileInfo(m_path).absolutePath() + QStringLiteral("/missing/note.db");
  for (const QString& path : {bare, unopenable}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_FALSE(InsertNote(path, Note(0, "2014-05-07 09:00:00", QStringLiteral("x"))));
    EXPECT_FALSE(UpdateNote(path, Note(0, "2014-05-07 09:00:00", QStringLiteral("x"))));
    EXPECT_FALSE(InsertFollowUp(path, QStringLiteral("2014-05-07 09:00:00"), QStringLiteral("x"),
                                QStringLiteral("2014-05-07 09:00:00"), 1));
    EXPECT_FALSE(MoveNoteAlarm(path, 1, QStringLiteral("2014-05-07 09:00:00")));
    EXPECT_FALSE(DeleteNotes(path, {1, 2}));
    // A failed look-up is not a deleted note: the dialog must not offer to add it again.
    EXPECT_EQ(LookUpNote(path, 1), NoteLookup::kFailed);
  }
}

TEST_F(NoteStore, GroupDeletionTakesEveryNoteAndItsFollowUps) {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < 1200; ++i)
    ids.push_back(AddRow(1, QStringLiteral("2014-05-07 09:00:00"), QString::number(i)));
  AddRow(1, QStringLiteral("2014-05-07 09:05:00"), QStringLiteral("follow-up"), 0, ids.back());
  const std::int32_t kept =
      AddRow(0, QStringLiteral("2014-05-07 09:00:00"), QStringLiteral("kept"));
  ASSERT_TRUE(DeleteNotes(m_path, ids));
  const std::vector<NoteRecord> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().id, kept);
}

TEST_F(NoteStore, ScanReschedulesListsAndSplitsFollowUps) {
  const std::int64_t now = At("2014-05-06 10:00:00");
  const std::int32_t daily =
      AddRow(1, QStringLiteral("2014-05-05 09:00:00"), QStringLiteral("daily"), kDaily);
  const std::int32_t once =
      AddRow(1, QStringLiteral("2014-05-06 09:00:00"), QStringLiteral("once"));
  AddRow(1, QStringLiteral("2014-05-06 18:00:00"), QStringLiteral("tonight"));
  AddRow(1, QStringLiteral("2014-05-09 18:00:00"), QStringLiteral("later"));
  AddRow(0, QStringLiteral("2014-05-01 08:00:00"), QStringLiteral("plain"));
  AddRow(1, QStringLiteral("2014-05-06 10:05:00"), QStringLiteral("snoozed"), 0, once);
  AddRow(1, QStringLiteral("2014-05-06 09:05:00"), QStringLiteral("missed"), 0, once);

  NoteReminders reminders(m_path);
  reminders.Scan(now, m_zone, true);
  // The daily reminder moved to tomorrow in note.db; the one-off stayed where it was.
  for (const NoteRecord& row : Rows()) {
    if (row.id == daily) {
      EXPECT_EQ(row.alarmtime, QStringLiteral("2014-05-07 09:00:00"));
    }
    if (row.id == once) {
      EXPECT_EQ(row.alarmtime, QStringLiteral("2014-05-06 09:00:00"));
    }
  }
  EXPECT_EQ(Texts(reminders.Reminders()),
            (std::vector<std::string>{"once", "tonight", "daily", "later"}));
  EXPECT_EQ(Texts(reminders.PlainNotes()), std::vector<std::string>{"plain"});
  EXPECT_EQ(Texts(reminders.FollowUps()), std::vector<std::string>{"snoozed"});
  // The follow-up that passed while the program was not running comes once, for its pop-up,
  // and stays in note.db until that pop-up is answered.
  EXPECT_EQ(Texts(reminders.TakeMissedFollowUps()), std::vector<std::string>{"missed"});
  EXPECT_TRUE(reminders.TakeMissedFollowUps().empty());
  EXPECT_EQ(Rows().size(), 7u);

  const auto groups = reminders.Grouped(now, m_zone);
  EXPECT_EQ(Texts(groups[NoteGroups::kToday]), std::vector<std::string>{"tonight"});
  EXPECT_EQ(Texts(groups[NoteGroups::kTomorrow]), std::vector<std::string>{"daily"});
  EXPECT_TRUE(groups[NoteGroups::kDayAfterTomorrow].empty());
  EXPECT_EQ(Texts(groups[NoteGroups::kLater]), std::vector<std::string>{"later"});
  EXPECT_EQ(Texts(groups[NoteGroups::kPassed]), std::vector<std::string>{"once"});
  EXPECT_EQ(Texts(groups[NoteGroups::kPlain]), std::vector<std::string>{"plain"});

  // A later scan leaves a follow-up that passed meanwhile alone.
  reminders.Scan(At("2014-05-06 10:06:00"), m_zone, false);
  EXPECT_TRUE(reminders.FollowUps().empty());
  EXPECT_TRUE(reminders.TakeMissedFollowUps().empty());
}

TEST_F(NoteStore, ScanOfAnUnopenableFileKeepsTheFollowUps) {
  AddRow(1, QStringLiteral("2014-05-06 10:05:00"), QStringLiteral("snoozed"), 0, 7);
  AddRow(1, QStringLiteral("2014-05-06 18:00:00"), QStringLiteral("tonight"));
  NoteReminders reminders(m_path);
  reminders.Scan(At("2014-05-06 10:00:00"), m_zone, true);
  ASSERT_EQ(reminders.FollowUps().size(), 1u);
  ASSERT_EQ(reminders.Reminders().size(), 1u);
  ASSERT_TRUE(QFile::remove(m_path));
  ASSERT_TRUE(QDir().mkdir(m_path));  // a folder where the file was: it cannot be opened
  reminders.Scan(At("2014-05-06 10:00:01"), m_zone, false);
  EXPECT_TRUE(reminders.Reminders().empty());
  EXPECT_EQ(reminders.FollowUps().size(), 1u);
}

TEST(NoteGrouping, GroupsByLocalCalendarDay) {
  const QTimeZone berlin("Europe/Berlin");
  struct Case {
    const char* what;
    const char* now;
    const char* alarm;
    int group;
  } cases[] = {
      {"a second ago", "2015-03-27 10:00:00", "2015-03-27 09:59:59", NoteGroups::kPassed},
      {"this second", "2015-03-27 10:00:00", "2015-03-27 10:00:00", NoteGroups::kToday},
      {"last second of today", "2015-03-27 10:00:00", "2015-03-27 23:59:59", NoteGroups::kToday},
      {"tomorrow at midnight", "2015-03-27 10:00:00", "2015-03-28 00:00:00", NoteGroups::kTomorrow},
      {"the day after tomorrow", "2015-03-27 10:00:00", "2015-03-29 23:30:00",
       NoteGroups::kDayAfterTomorrow},
      // The day the clocks go forward is an hour short, the day they go back an hour long:
      // the next day starts at its midnight all the same.
      {"just after the short day", "2015-03-29 01:30:00", "2015-03-30 00:30:00",
       NoteGroups::kTomorrow},
      {"the last hour of the long day", "2015-10-25 01:30:00", "2015-10-25 23:30:00",
       NoteGroups::kToday},
      {"three days on", "2015-03-27 10:00:00", "2015-03-30 00:00:00", NoteGroups::kLater},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReminderGroup(QString::fromLatin1(c.alarm),
                            ParseNoteTime(QString::fromLatin1(c.now), berlin), berlin),
              c.group)
        << c.what;
  }
  EXPECT_EQ(NoteGroups::Text(NoteGroups::kPlain), QStringLiteral("无提醒"));
}

TEST(NoteGrouping, DueNotesAreThoseSinceTheLastLook) {
  const QTimeZone zone("Asia/Shanghai");
  std::vector<NoteRecord> notes(4);
  const char* times[] = {"2014-05-06 08:59:59", "2014-05-06 09:00:00", "2014-05-06 09:00:03",
                         "2014-05-06 09:00:04"};
  for (int i = 0; i < 4; ++i) {
    notes[i].kind = NoteRecord::kNote;
    notes[i].id = i;
    notes[i].alarmtime = QString::fromLatin1(times[i]);
  }
  const std::vector<TimedNote> timed = WithAlarmTimes(notes, zone);
  const auto ids = [&](std::int64_t since, std::int64_t now) {
    std::vector<std::int32_t> due;
    for (const NoteRecord& note : DueNotes(timed, since, now))
      due.push_back(note.id);
    return due;
  };
  const std::int64_t nine = ParseNoteTime(u"2014-05-06 09:00:00", zone);
  EXPECT_EQ(ids(nine - 1, nine), std::vector<std::int32_t>{1});
  EXPECT_TRUE(ids(nine, nine + 1).empty());
  // A late look (three seconds at once) still finds the second it skipped.
  EXPECT_EQ(ids(nine, nine + 3), std::vector<std::int32_t>{2});
  EXPECT_EQ(ids(nine - 2, nine + 4), (std::vector<std::int32_t>{0, 1, 2, 3}));
}

}  // namespace
