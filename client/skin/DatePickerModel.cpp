/*
 * Keeps each date field twice, as text and as number, and turns typing, stepping and leaving into
 * a date within the limits. The two may differ while the user types: Type corrects just what
 * cannot become a valid entry, and Leave or Normalise settles the rest. The Set methods wrap and
 * limit a value, then pass it to the Write methods, which store both forms. GetTime normalises
 * first, so reading the value, also through TakeReport, can rewrite the fields.
 */
#include "DatePickerModel.h"

#include <QTime>

namespace {

QString TwoDigits(int value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString DigitsOnly(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9') digits += c;
  }
  return digits;
}

}  // namespace

DatePickerModel::DatePickerModel() = default;

int DatePickerModel::ValueOf(DateField field) const {
  return Text(field).toInt();  // empty: 0
}

bool DatePickerModel::SetTime(const QDateTime& time) {
  if (!time.isValid() || !m_limits.Allows(time)) return false;
  const QDateTime local = time.toLocalTime();
  m_nYear = local.date().year();
  m_nMonth = local.date().month();
  m_nDay = local.date().day();
  m_nHour = local.time().hour();
  m_nMinute = local.time().minute();
  m_nSecond = local.time().second();
  // The texts are stored directly, not through the Write methods, so FixDay cannot shorten the day
  // against a half-replaced date.
  m_texts[size_t(DateField::Day)] = TwoDigits(m_nDay);
  m_texts[size_t(DateField::Month)] = TwoDigits(m_nMonth);
  m_texts[size_t(DateField::Year)] = QString::number(m_nYear);
  return true;
}

bool DatePickerModel::SetInitialTime() {
  const InitialTime initial = InitialPickerTime(m_limits, m_now());
  SetTime(initial.time);
  return initial.showsNow;
}

QDateTime DatePickerModel::GetTime() {
  Normalise();
  const QDate date(m_nYear, m_nMonth, m_nDay);
  if (!date.isValid()) return {};
  return QDateTime(date, QTime(m_nHour, m_nMinute, m_nSecond));
}

void DatePickerModel::WriteYear(int year) {
  m_texts[size_t(DateField::Year)] = QString::number(year);
  m_nYear = year;
  if (year != 0) FixDay();
}

void DatePickerModel::WriteMonth(int month) {
  m_texts[size_t(DateField::Month)] = TwoDigits(month);
  m_nMonth = month;
  if (month != 0) FixDay();
}

void DatePickerModel::WriteDay(int day) {
  m_texts[size_t(DateField::Day)] = TwoDigits(day);
  m_nDay = day;
}

// Going from 31 March to February 2023 finds 28 days and calls SetDay(28). The callers store the
// new number first, because the month length is computed from it.
void DatePickerModel::FixDay() {
  if (m_nYear == 0 || m_nMonth == 0) return;
  const int days = DaysInMonth(m_nYear, m_nMonth);
  if (ValueOf(DateField::Day) > days) SetDay(days);
}

void DatePickerModel::SetYear(int year) {
  WriteYear(LimitYear({year, m_nMonth, m_nDay}, m_limits));
}

// Wraps without touching the year: 13 becomes 1 and 0 becomes 12, and the limits are applied after
// that.
void DatePickerModel::SetMonth(int month) {
  if (month > 12) month = 1;
  if (month < 1) month = 12;
  WriteMonth(LimitMonth({m_nYear, month, m_nDay}, m_limits));
}

void DatePickerModel::SetDay(int day) {
  const int days = DaysInMonth(m_nYear, m_nMonth);
  if (day > days) day = 1;
  if (day < 1) day = days;
  WriteDay(LimitDay({m_nYear, m_nMonth, day}, m_limits));
}

void DatePickerModel::Type(DateField field, const QString& text) {
  const QString digits = DigitsOnly(text);
  m_texts[size_t(field)] = digits;
  int value = digits.toInt();
  switch (field) {
    case DateField::Year:
      // An acceptable year keeps its text as typed. With a lower limit in 2000, "19" is not
      // acceptable but is below 1900, so the text stays for more digits and m_nYear keeps its old
      // value.
      if (value == 0 || ClampYearLimits(value, m_limits) == value) {
        if (digits == QStringLiteral("0000")) {
          WriteYear(ClampYear(0, m_limits, Today()));
          return;
        }
        m_nYear = value;
        if (value != 0) FixDay();
      } else if (value >= 1900) {
        if (digits.size() == 4) value = ClampYear(value, m_limits, Today());
        SetYear(value);
      }
      return;
    case DateField::Month:
      if (value != 0 && (value < 1 || value > 12)) {
        SetMonth(TypedMonth(value));
        return;
      }
      // A single "0" is left alone since it may begin "05"; "00" is complete and becomes today's
      // month, subject to the limits.
      if (digits == QStringLiteral("00")) {
        const MonthAndDay clamped = ClampMonth(0, Fields(), m_limits, Today());
        // The day is written first because WriteMonth runs FixDay, which reads the day's text.
        if (clamped.day != m_nDay) WriteDay(clamped.day);
        WriteMonth(clamped.month);
        return;
      }
      m_nMonth = value;
      if (value != 0) FixDay();
      return;
    case DateField::Day:
      if (value != 0 && value != ClampDayTyped(value, DaysInMonth(m_nYear, m_nMonth))) {
        WriteDay(ClampDayTyped(value, DaysInMonth(m_nYear, m_nMonth)));
        return;
      }
      if (digits == QStringLiteral("00")) {
        WriteDay(ClampDay(0, Fields(), m_limits, Today()));
        return;
      }
      m_nDay = value;
      return;
  }
}

// Writes even an unchanged value, which pads a typed "5" to "05" in the month and day.
void DatePickerModel::Leave(DateField field) {
  const int value = ValueOf(field);
  switch (field) {
    case DateField::Year:
      WriteYear(ClampYear(value, m_limits, Today()));
      return;
    case DateField::Month: {
      const MonthAndDay clamped = ClampMonth(value, Fields(), m_limits, Today());
      if (clamped.day != m_nDay) WriteDay(clamped.day);
      WriteMonth(clamped.month);
      return;
    }
    case DateField::Day:
      WriteDay(ClampDay(value, Fields(), m_limits, Today()));
      return;
  }
}

// Compares numbers, so a typed "5" is not rewritten as "05" under the user's hands. The year goes
// first because the month and day checks depend on it.
void DatePickerModel::Normalise() {
  const int year = ClampYear(ValueOf(DateField::Year), m_limits, Today());
  if (year != ValueOf(DateField::Year)) WriteYear(year);
  const MonthAndDay month = ClampMonth(ValueOf(DateField::Month), Fields(), m_limits, Today());
  if (month.day != m_nDay) WriteDay(month.day);
  if (month.month != ValueOf(DateField::Month)) WriteMonth(month.month);
  const int day = ClampDay(ValueOf(DateField::Day), Fields(), m_limits, Today());
  if (day != ValueOf(DateField::Day)) WriteDay(day);
}

void DatePickerModel::Step(DateField field, int delta) {
  Ymd date = Fields();
  switch (field) {
    case DateField::Year:
      date.year += delta;
      break;
    case DateField::Month:
      date.month += delta;
      break;
    case DateField::Day:
      date.day += delta;
      break;
  }
  const SteppedDate stepped = StepDate(date, field, m_limits);
  // Reaching a limit also takes over its time of day, which the three setters below would leave as
  // it was.
  if (stepped.limitTime) SetTime(*stepped.limitTime);
  SetYear(stepped.date.year <= 1970 ? 1971 : stepped.date.year);
  SetMonth(stepped.date.month);
  // The day comes last, as its range depends on the year and month just written.
  SetDay(stepped.date.day);
}

bool DatePickerModel::TakeReport() {
  const QDateTime time = GetTime();
  const bool report =
      time.isValid() && (m_bFirstReport || time != m_lastTime) && m_limits.Allows(time);
  // A refused value leaves the flag set, so the first acceptable one is reported even if it equals
  // m_lastTime.
  if (report) m_bFirstReport = false;
  m_lastTime = time;
  return report;
}

void DatePickerModel::MarkReported(const QDateTime& time) {
  m_bFirstReport = false;
  m_lastTime = time;
}
