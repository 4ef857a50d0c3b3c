#pragma once
// What the notes window knows of note.db between two scans, without a window: the reminders,
// the plain notes and the follow-ups still ahead, the groups they are listed in, and which of
// them fall due between two looks at the clock.
//
// A scan moves every repeating reminder whose time has passed to its next time
// (NoteAlarmTimes.h), then reads the lists again. The first scan of a sign-in also takes the
// follow-ups whose time passed while the program was not running: they are handed out once as
// missed, for their pop-ups, rather than dropped unseen. UI thread.

#include <QString>
#include <QTimeZone>

#include <array>
#include <cstdint>
#include <vector>

#include "NoteRecord.h"

// The groups of the notes tree, in their order.
namespace NoteGroups {
inline constexpr int kToday = 0;
inline constexpr int kTomorrow = 1;
inline constexpr int kDayAfterTomorrow = 2;
inline constexpr int kLater = 3;
inline constexpr int kPassed = 4;
inline constexpr int kPlain = 5;
inline constexpr int kCount = 6;
// "今天", "明天", "后天", "更迟", "过期", "无提醒".
QString Text(int group);
}  // namespace NoteGroups

// The group of a reminder: passed when its time is earlier than now, else by the local
// calendar days from today to its day.
int ReminderGroup(const QString& alarmtime, std::int64_t now, const QTimeZone& zone);

// A note with its alarm time read once, when the lists are read, so that the look at the
// clock every second compares numbers only.
struct TimedNote {
  std::int64_t time = 0;
  NoteRecord note;
};
std::vector<TimedNote> WithAlarmTimes(const std::vector<NoteRecord>& notes, const QTimeZone& zone);

// The notes whose time lies after since and not after now, in their order: each second the
// notes window looks, every reminder of the second that passed since its last look is due,
// also when a look was late (a busy or suspended computer).
std::vector<NoteRecord> DueNotes(const std::vector<TimedNote>& notes, std::int64_t since,
                                 std::int64_t now);

class NoteReminders {
 public:
  explicit NoteReminders(QString databasePath);

  // Reschedules, then reads the three lists. When note.db cannot be opened, the reminders and
  // plain notes are empty and the follow-ups keep what the last scan read.
  void Scan(std::int64_t now, const QTimeZone& zone, bool firstScan);

  const std::vector<NoteRecord>& Reminders() const { return m_reminders; }
  const std::vector<NoteRecord>& PlainNotes() const { return m_plainNotes; }
  // The follow-ups whose time is not earlier than the scan's now, in time order.
  const std::vector<NoteRecord>& FollowUps() const { return m_followUps; }
  // The follow-ups the first scan found passed; handed out once.
  std::vector<NoteRecord> TakeMissedFollowUps();
  // The reminders and plain notes by group, each in its list's order.
  std::array<std::vector<NoteRecord>, NoteGroups::kCount> Grouped(std::int64_t now,
                                                                  const QTimeZone& zone) const;
  const QString& DatabasePath() const { return m_path; }

 private:
  QString m_path;
  std::vector<NoteRecord> m_reminders;
  std::vector<NoteRecord> m_plainNotes;
  std::vector<NoteRecord> m_followUps;
  std::vector<NoteRecord> m_missedFollowUps;
};
