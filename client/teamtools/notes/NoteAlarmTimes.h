#pragma once
// The time texts of note.db and the next time of a repeating reminder. Pure functions of their
// arguments: the clock (seconds since 1970) and the local time zone are given, so that the
// notes window passes the system's and tests pass their own.
//
// Texts have the form "YYYY-MM-DD HH:MM:SS" in local time. Days are local calendar days: a
// daily 09:00 reminder stays at 09:00 across a change of daylight-saving time, where adding
// 86,400 seconds would move it by the hour the clocks moved.

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <cstdint>

// The local time named by "year-month-day hour:minute:second"; missing fields count as 0 and
// fields beyond their range carry over (day 32 is the next month's first). A local time that
// the clocks skipped is taken as the same time of day after the change. 0 for a text without
// a year.
std::int64_t ParseNoteTime(QStringView text, const QTimeZone& zone);
// "%d-%02d-%02d %H:%M:%S" of the local time.
QString FormatNoteTime(std::int64_t time, const QTimeZone& zone);
// The time a note dialog saves: the day at hour:minute with the seconds 00.
QString NoteAlarmText(const QDate& day, int hour, int minute);

// When both texts hold a blank: text becomes other up to and with its character at the
// position of text's first blank, followed by text after its first blank. With texts of the
// form above: the date of other before the time of text. Otherwise text is unchanged.
void ReplaceDatePart(QString& text, const QString& other);

// The time a repeating reminder moves to at a scan (modes of NoteRepeat): the alarm text itself
// when nothing has to change (a time still ahead in the daily, weekly, monthly and yearly
// modes; a working-days time ahead on a working day; mode 0 and unknown modes), otherwise the
// next occurrence not earlier than now as a new text.
QString NextAlarmTime(const QString& alarm, int mode, std::int64_t now, const QTimeZone& zone);
