#pragma once
// The value of a date picker: the texts of its year, month and day fields, the numbers they
// stand for, the time of day it keeps, its limits and the last value it reported.
//
// The picker window shows Text() of each field and hands the user's typing, leaving and
// stepping of a field to this model. Every write of a field here also sets its number (and,
// for the year and the month, shortens a day that the month does not have), as a field's
// change notice would.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>

#include "DateRules.h"

class DatePickerModel {
 public:
  DatePickerModel();

  QString Text(DateField field) const { return m_texts[size_t(field)]; }
  Ymd Fields() const { return {m_nYear, m_nMonth, m_nDay}; }

  // Takes the value when it lies within the limits and writes the three fields; false (and
  // nothing changes) otherwise.
  bool SetTime(const QDateTime& time);
  // Normalises the three fields and returns the local time they give with the kept time of
  // day; invalid when they give no date.
  QDateTime GetTime();
  // The start value (see InitialPickerTime); true when it is now.
  bool SetInitialTime();

  // The user changed a field's text to text.
  void Type(DateField field, const QString& text);
  // The field lost the keyboard focus: it is rewritten clamped.
  void Leave(DateField field);
  // Up (+1) or Down (-1) in a field.
  void Step(DateField field, int delta);
  // Clamps the year, the month and the day in this order, writing those that change.
  void Normalise();
  // Normalises, and tells whether the value is new (or the first) and within the limits; it
  // becomes the last value either way.
  bool TakeReport();
  // Remembers a value reported by other means (a date picked in the calendar).
  void MarkReported(const QDateTime& time);

  int m_nYear = 0, m_nMonth = 0, m_nDay = 0;
  int m_nHour = 0, m_nMinute = 0, m_nSecond = 0;
  DateLimits m_limits;
  QDateTime m_lastTime;
  bool m_bFirstReport = true;
  // The clock; tests set a fixed one.
  std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };

 private:
  QDate Today() const { return m_now().date(); }
  int ValueOf(DateField field) const;
  // Field writes: the text and the number (year and month also run FixDay).
  void WriteYear(int year);
  void WriteMonth(int month);
  void WriteDay(int day);
  // The field setters of stepping: wrap, limit check, write.
  void SetYear(int year);
  void SetMonth(int month);
  void SetDay(int day);
  // A day the month does not have becomes its last day.
  void FixDay();

  std::array<QString, 3> m_texts;
};
