#pragma once
// One note in memory: a row of the note table of note.db, or a group header of the notes tree.
//
// Rows are plain notes (type 0), reminders (type 1, mode 0 once, 1 to 5 repeating) and the
// follow-ups a reminder pop-up leaves when the user asks to be reminded again (type 1, mode 0,
// pid the reminder's id). Times are local texts "YYYY-MM-DD HH:MM:SS" (NoteAlarmTimes.h).

#include <QString>

#include <cstdint>

// Repeat modes of a reminder, as stored in the mode column.
namespace NoteRepeat {
inline constexpr int kNone = 0;
inline constexpr int kDaily = 1;
inline constexpr int kWorkingDays = 2;
inline constexpr int kWeekly = 3;
inline constexpr int kMonthly = 4;
inline constexpr int kYearly = 5;
}  // namespace NoteRepeat

struct NoteRecord {
  enum Kind { kGroupHeader = 0, kNote = 1 };

  int kind = kGroupHeader;
  std::int32_t id = 0;  // the row's id; a group header's group number (NoteGroups.h)
  int type = 0;         // 0 plain note, 1 reminder
  QString context;
  QString alarmtime;
  QString notetime;
  int mode = NoteRepeat::kNone;
  std::int32_t pid = 0;  // a follow-up's reminder

  void Assign(const NoteRecord& other) { *this = other; }
  bool operator==(const NoteRecord&) const = default;
};
