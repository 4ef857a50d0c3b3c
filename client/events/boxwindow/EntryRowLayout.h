#pragma once
// Where a row of waiting entries puts its texts: the icon at the left, the count "(n)" at the
// right edge, the time left of the count and the name in all the room between icon and time,
// each text as wide as it is measured. Counts below 100 share one column, so the times of
// the rows end at one edge. The name keeps the room of four characters: a row too narrow for
// that beside the time leaves the time out. A name wider than its room is cut with "…" (the
// row's tip shows it whole). Pure function.

#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <cstdint>

struct EntryRowLayout {
  QRect icon;
  QRect name;
  QString nameText;  // the name as drawn: whole, or cut with "…"
  bool nameCut = false;
  QRect time;  // empty where the time is left out
  bool timeShown = true;
  QRect count;
  QString countText;
};

// row: the row's rectangle without its separator line; time: the text of the row's time.
EntryRowLayout LayOutEntryRow(const QRect& row, const QFontMetrics& metrics, const QString& name,
                              const QString& time, std::int32_t count);
