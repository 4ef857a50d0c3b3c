#pragma once
// The weather service's answer turned into what the weather tip shows: the code table, the
// three days' codes, weather texts and temperature ranges, and the date line.

#include <QDate>
#include <QString>
#include <QStringView>

#include <vector>

struct WeatherDay {
  int code = -1;  // -1: unknown
  QString weather;
  QString temperature;

  bool operator==(const WeatherDay&) const = default;
};

// The text of a two-digit weather code; empty for a code the table does not know.
QString WeatherCodeText(const QString& code);

// "lo℃~hi℃": the text is cut at its first "~", both halves trimmed, and the halves swapped
// when the leading number of the first is greater (an empty half counts as 0). A text without
// "~" stays as it is.
QString OrderedTemperature(const QString& text);

// The days of a reply, at most three, in order. Nothing (and failed) for an empty reply,
// "data error", text that is not JSON, or a root without the object "f" holding the array
// "f1". From 18:00 (hour >= 18) each day's code is that of the night ("fb").
struct WeatherReply {
  bool complete = false;
  std::vector<WeatherDay> days;
};
WeatherReply ParseWeatherReply(QStringView reply, int hour);

// "%d年%d月%d日", followed by two blanks, "农历" and the lunar date when it converts.
QString WeatherDateLine(const QDate& date);
