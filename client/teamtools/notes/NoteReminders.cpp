/*
 * Keeps the notes window's lists in step with note.db. A scan first writes new times for repeating
 * reminders, then opens the database again and reads the reminders, plain notes and follow-ups in
 * the order the queries give. The free functions turn alarm texts into seconds, so grouping and
 * due checks compare numbers.
 */
#include "NoteReminders.h"

#include <QDateTime>

#include "NoteAlarmTimes.h"
#include "NoteStatements.h"
#include "Sqlite.h"

QString NoteGroups::Text(int group) {
  static const char16_t* const kTexts[kCount] = {u"今天", u"明天", u"后天",
                                                 u"更迟", u"过期", u"无提醒"};
  return group >= 0 && group < kCount ? QString::fromUtf16(kTexts[group]) : QString();
}

int ReminderGroup(const QString& alarmtime, std::int64_t now, const QTimeZone& zone) {
  const std::int64_t time = ParseNoteTime(alarmtime, zone);
  if (time < now) return NoteGroups::kPassed;
  const QDate today = QDateTime::fromSecsSinceEpoch(now, zone).date();
  const qint64 days = today.daysTo(QDateTime::fromSecsSinceEpoch(time, zone).date());
  // Day counts 0, 1 and 2 are themselves the group numbers. Calendar days count, not hours: at
  // 23:50, a reminder for 00:10 is one day ahead and goes under tomorrow.
  return days >= NoteGroups::kLater ? NoteGroups::kLater : static_cast<int>(days);
}

std::vector<TimedNote> WithAlarmTimes(const std::vector<NoteRecord>& notes, const QTimeZone& zone) {
  std::vector<TimedNote> timed;
  timed.reserve(notes.size());
  for (const NoteRecord& note : notes)
    timed.push_back({ParseNoteTime(note.alarmtime, zone), note});
  return timed;
}

std::vector<NoteRecord> DueNotes(const std::vector<TimedNote>& notes, std::int64_t since,
                                 std::int64_t now) {
  std::vector<NoteRecord> due;
  for (const TimedNote& timed : notes) {
    // Open at since and closed at now, so consecutive looks neither repeat nor skip a second:
    // since 100 and now 103 yield 101, 102 and 103.
    if (timed.time > since && timed.time <= now) due.push_back(timed.note);
  }
  return due;
}

NoteReminders::NoteReminders(QString databasePath) : m_path(std::move(databasePath)) {}

void NoteReminders::Scan(std::int64_t now, const QTimeZone& zone, bool firstScan) {
  {
    // The inner scope ends this connection before the lists are read through a new one. A failed
    // move is ignored, and the lists then show the old times.
    CSqlite db;
    if (db.Open(m_path) == 0) {
      std::vector<NoteRecord> repeating;
      std::vector<std::pair<std::int32_t, QString>> moves;
      if (ReadRepeatingReminders(db, repeating)) {
        for (const NoteRecord& reminder : repeating) {
          const QString next = NextAlarmTime(reminder.alarmtime, reminder.mode, now, zone);
          if (next != reminder.alarmtime) moves.emplace_back(reminder.id, next);
        }
      }
      (void)MoveNoteAlarms(db, moves);
    }
  }
  m_reminders.clear();
  m_plainNotes.clear();
  CSqlite db;
  if (db.Open(m_path) != 0) return;
  (void)ReadReminders(db, m_reminders);
  (void)ReadPlainNotes(db, m_plainNotes);
  std::vector<NoteRecord> followUps;
  // Returning before the clear keeps the previous follow-ups when the query fails.
  if (!ReadFollowUps(db, followUps)) return;
  m_followUps.clear();
  for (NoteRecord& row : followUps) {
    if (ParseNoteTime(row.alarmtime, zone) >= now)
      m_followUps.push_back(std::move(row));
    else if (firstScan)
      m_missedFollowUps.push_back(std::move(row));
  }
}

std::vector<NoteRecord> NoteReminders::TakeMissedFollowUps() {
  return std::exchange(m_missedFollowUps, {});
}

std::array<std::vector<NoteRecord>, NoteGroups::kCount> NoteReminders::Grouped(
    std::int64_t now, const QTimeZone& zone) const {
  std::array<std::vector<NoteRecord>, NoteGroups::kCount> groups;
  for (const NoteRecord& reminder : m_reminders)
    groups[static_cast<std::size_t>(ReminderGroup(reminder.alarmtime, now, zone))].push_back(
        reminder);
  groups[NoteGroups::kPlain] = m_plainNotes;
  return groups;
}
