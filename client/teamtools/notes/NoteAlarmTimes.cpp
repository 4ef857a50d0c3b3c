/*
 * Converts note time texts to seconds and back, and works out when a repeating reminder is next
 * due. NextAlarmTime parses the alarm, returns early when nothing has to move, and otherwise
 * passes the parsed fields to one helper for the repeat mode. The helpers choose a calendar date,
 * turn it into seconds through LocalSeconds and compare that with now; a candidate equal to now
 * still counts as ahead. There is no shared state, so calls can come in any order.
 */
#include "NoteAlarmTimes.h"

#include <QDateTime>

#include "NoteRecord.h"

namespace {

constexpr std::int64_t kDaySeconds = 86'400;
constexpr std::int64_t kWeekSeconds = 7 * kDaySeconds;

// The six numbers of a time text; missing ones are 0.
struct TimeFields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool hasYear = false;
};

// A number with an optional sign after optional blanks, as "%d" reads it.
bool ReadNumber(QStringView text, qsizetype& pos, int& value) {
  while (pos < text.size() && text[pos].isSpace())
    ++pos;
  qsizetype at = pos;
  const bool negative = at < text.size() && text[at] == u'-';
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) ++at;
  const qsizetype digits = at;
  std::int64_t number = 0;
  // The limit is tested before the next digit is added, so the value stops at nine digits and fits
  // an int. From "1234567890" it reads 123456789 and leaves the 0 unread, which then fails as a
  // separator in ReadFields.
  while (at < text.size() && text[at].isDigit() && number < 100'000'000) {
    number = number * 10 + text[at].digitValue();
    ++at;
  }
  if (at == digits) return false;
  pos = at;
  value = static_cast<int>(negative ? -number : number);
  return true;
}

// Reads like sscanf with "%d-%d-%d %d:%d:%d": the first missing number or wrong separator ends the
// reading, and the fields read so far count. "2024-05-06 09:30" gives five numbers and second 0.
TimeFields ReadFields(QStringView text) {
  static const char16_t kSeparators[] = {u'-', u'-', u' ', u':', u':'};
  int fields[6] = {};
  qsizetype pos = 0;
  int read = 0;
  for (int i = 0; i < 6; ++i) {
    if (!ReadNumber(text, pos, fields[i])) break;
    read = i + 1;
    if (i == 5) break;
    if (kSeparators[i] == u' ') continue;  // a blank matches any white space, also none
    if (pos >= text.size() || text[pos] != kSeparators[i]) break;
    ++pos;
  }
  return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], read > 0};
}

// Division rounding down, where C++ rounds towards zero. For hour -1 LocalSeconds has -3600
// seconds: this gives day -1, leaving 82800, which is 23:00 of the day before.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The local time of the day (year, month and day carry over as in the text reader) at the
// time of day of the fields.
std::int64_t LocalSeconds(int year, int month, int day, const TimeFields& at,
                          const QTimeZone& zone) {
  QDate date = QDate(year, 1, 1);
  if (!date.isValid()) return 0;
  // Counting on from January 1 makes the carry work where QDate would reject the date itself:
  // 2023, month 2, day 31 becomes February 1 plus 30 days, March 3.
  date = date.addMonths(month - 1).addDays(day - 1);
  std::int64_t seconds = std::int64_t(at.hour) * 3600 + std::int64_t(at.minute) * 60 + at.second;
  const std::int64_t days = FloorDiv(seconds, kDaySeconds);
  date = date.addDays(days);
  seconds -= days * kDaySeconds;
  const QDateTime local(date, QTime(0, 0).addSecs(static_cast<int>(seconds)), zone);
  if (local.isValid()) return local.toSecsSinceEpoch();
  // The clocks skipped that time of day: as far after the day's start as it names.
  return date.startOfDay(zone).addSecs(seconds).toSecsSinceEpoch();
}

std::int64_t LocalSeconds(const QDate& day, const TimeFields& at, const QTimeZone& zone) {
  return LocalSeconds(day.year(), day.month(), day.day(), at, zone);
}

QDate LocalDate(std::int64_t time, const QTimeZone& zone) {
  return QDateTime::fromSecsSinceEpoch(time, zone).date();
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month after (year, month), December followed by January of the next year; steps months
// ahead.
void StepMonths(int& year, int& month, int steps) {
  // Months are counted from zero through the years, so the year change needs no special case:
  // December 2024 plus 1 is 24288 + 11 + 1 = 24300, which divides into year 2025 and remainder 0,
  // January.
  const int index = year * 12 + (month - 1) + steps;
  year = index / 12;
  month = index % 12 + 1;
}

QString NextDaily(const TimeFields& alarm, std::int64_t now, const QTimeZone& zone) {
  const QDate today = LocalDate(now, zone);
  const std::int64_t todayAt = LocalSeconds(today, alarm, zone);
  if (todayAt >= now) return FormatNoteTime(todayAt, zone);
  return FormatNoteTime(LocalSeconds(today.addDays(1), alarm, zone), zone);
}

QString NextWorkingDay(const QString& text, const TimeFields& alarm, std::int64_t t,
                       std::int64_t now, const QTimeZone& zone) {
  constexpr int kFriday = 5, kSaturday = 6, kSunday = 7;
  // A time still ahead is kept as it is on a working day and moved to Monday from a weekend,
  // counted from the alarm's own date. A time behind is counted from today instead.
  if (t >= now) {
    const QDate day = LocalDate(t, zone);
    const int weekday = day.dayOfWeek();
    const int ahead = weekday == kSaturday ? 2 : weekday == kSunday ? 1 : 0;
    if (ahead == 0) return text;
    return FormatNoteTime(LocalSeconds(day.addDays(ahead), alarm, zone), zone);
  }
  const QDate today = LocalDate(now, zone);
  const int weekday = today.dayOfWeek();
  int ahead;
  // Today's time has passed, so today is out even when it is a working day. With a 09:00 alarm at
  // Friday 10:00, 3 days ahead gives Monday 09:00.
  if (LocalSeconds(today, alarm, zone) < now)
    ahead = weekday == kFriday ? 3 : weekday == kSaturday ? 2 : 1;
  else
    ahead = weekday == kSaturday ? 2 : weekday == kSunday ? 1 : 0;
  return FormatNoteTime(LocalSeconds(today.addDays(ahead), alarm, zone), zone);
}

// Keeps the weekday of the alarm's own date. The caller has made sure that t lies before now, so
// the first estimate is at least one week.
QString NextWeekly(const TimeFields& alarm, std::int64_t t, std::int64_t now,
                   const QTimeZone& zone) {
  const QDate first = LocalDate(t, zone);
  const auto weeksAhead = [&](std::int64_t weeks) {
    return LocalSeconds(first.addDays(7 * weeks), alarm, zone);
  };
  // The whole weeks behind, then the step of a clock change either way.
  std::int64_t weeks = (now - t + kWeekSeconds - 1) / kWeekSeconds;
  // The estimate counts weeks of fixed length, while weeksAhead counts calendar days, so a clock
  // change can put it one step off. An alarm 10 days behind rounds up to 2 weeks, 14 days after
  // its date.
  while (weeksAhead(weeks) < now)
    ++weeks;
  while (weeks > 1 && weeksAhead(weeks - 1) >= now)
    --weeks;
  return FormatNoteTime(weeksAhead(weeks), zone);
}

QString NextMonthly(const QString& text, const TimeFields& alarm, std::int64_t now,
                    const QTimeZone& zone) {
  const QDate today = LocalDate(now, zone);
  const int thisYear = today.year(), thisMonth = today.month();
  const int day = alarm.day;
  if (day < 1 || day > 31) return text;
  const auto at = [&](int year, int month) {
    return FormatNoteTime(LocalSeconds(year, month, day, alarm, zone), zone);
  };
  const bool thisMonthAhead = LocalSeconds(thisYear, thisMonth, day, alarm, zone) >= now;
  int year = thisYear, month = thisMonth;
  // These days exist in each month of this year, so the next month will do when this month's time
  // has passed.
  if (day <= 28 || (day == 29 && IsLeapYear(thisYear))) {
    if (thisMonthAhead) return at(year, month);
    StepMonths(year, month, 1);
    return at(year, month);
  }
  if (day <= 30) {  // 30, or 29 in a year without February 29
    if (thisMonth == 2) return at(thisYear, 3);
    if (thisMonthAhead) return at(year, month);
    // From January the step is 2, over February. Without it LocalSeconds would carry day 30 into
    // March 2, or March 1 in a leap year.
    StepMonths(year, month, thisMonth == 1 ? 2 : 1);
    return at(year, month);
  }
  // The 31st: months of 31 days only.
  const bool longMonth = thisMonth == 1 || thisMonth == 3 || thisMonth == 5 || thisMonth == 7 ||
                         thisMonth == 8 || thisMonth == 10 || thisMonth == 12;
  // The month after a short one has 31 days, and no short month is December, so adding 1 stays
  // within the year.
  if (!longMonth) return at(thisYear, thisMonth + 1);
  if (thisMonthAhead) return at(year, month);
  // December with January and July with August are the neighbouring long months. From the others a
  // short month lies between: March 31 moves to May 31.
  StepMonths(year, month, thisMonth == 12 || thisMonth == 7 ? 1 : 2);
  return at(year, month);
}

QString NextYearly(const QString& text, const TimeFields& alarm, std::int64_t now,
                   const QTimeZone& zone) {
  if (alarm.month == 2 && alarm.day == 29) {
    // February 29 is looked for in leap years only, so the reminder does not slip to March 1. The
    // leap year test drops centuries such as 2100, and the first candidate not before now wins.
    for (int year = 2000; year <= 9996; year += 4) {
      if (!IsLeapYear(year)) continue;
      const std::int64_t candidate = LocalSeconds(year, 2, 29, alarm, zone);
      if (candidate >= now) return FormatNoteTime(candidate, zone);
    }
    return text;
  }
  const int year = LocalDate(now, zone).year();
  const std::int64_t thisYear = LocalSeconds(year, alarm.month, alarm.day, alarm, zone);
  if (thisYear >= now) return FormatNoteTime(thisYear, zone);
  return FormatNoteTime(LocalSeconds(year + 1, alarm.month, alarm.day, alarm, zone), zone);
}

}  // namespace

std::int64_t ParseNoteTime(QStringView text, const QTimeZone& zone) {
  const TimeFields fields = ReadFields(text);
  // A text without a leading number gives 0, which a comparison with the present clock takes as
  // long past.
  if (!fields.hasYear) return 0;
  return LocalSeconds(fields.year, fields.month, fields.day, fields, zone);
}

QString FormatNoteTime(std::int64_t time, const QTimeZone& zone) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(time, zone);
  const QDate date = local.date();
  const QTime clock = local.time();
  return QString::asprintf("%d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                           clock.hour(), clock.minute(), clock.second());
}

QString NoteAlarmText(const QDate& day, int hour, int minute) {
  return QString::asprintf("%04d-%02d-%02d %02d:%02d:00", day.year(), day.month(), day.day(), hour,
                           minute);
}

void ReplaceDatePart(QString& text, const QString& other) {
  const qsizetype blank = text.indexOf(u' ');
  if (blank < 0 || !other.contains(u' ')) return;
  text = other.left(blank + 1) + text.mid(blank + 1);
}

QString NextAlarmTime(const QString& alarm, int mode, std::int64_t now, const QTimeZone& zone) {
  const std::int64_t t = ParseNoteTime(alarm, zone);
  // Working days come before the test for a time still ahead, because a future alarm on a Saturday
  // or Sunday has to move as well.
  if (mode == NoteRepeat::kWorkingDays)
    return NextWorkingDay(alarm, ReadFields(alarm), t, now, zone);
  if (mode < NoteRepeat::kDaily || mode > NoteRepeat::kYearly || t >= now) return alarm;
  // Today at the alarm's time of day: the date of now before the alarm's time.
  QString today = alarm;
  // An alarm of "2024-05-01 09:00:00" scanned on June 10 becomes "2024-06-10 09:00:00".
  ReplaceDatePart(today, FormatNoteTime(now, zone));
  const TimeFields fields = ReadFields(alarm);
  switch (mode) {
    case NoteRepeat::kDaily:
      return NextDaily(ReadFields(today), now, zone);
    case NoteRepeat::kWeekly:
      return NextWeekly(fields, t, now, zone);
    case NoteRepeat::kMonthly:
      return NextMonthly(alarm, fields, now, zone);
    default:
      return NextYearly(alarm, fields, now, zone);
  }
}
