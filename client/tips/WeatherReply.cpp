/*
 * Turns the service's JSON answer into at most three days ready for display, and a date into the
 * tip's date line. ParseWeatherReply walks from the root through "f" to the array "f1" and hands
 * its entries to ReadDay, which looks up the weather texts and orders the temperatures. A missing
 * or mistyped step on that path gives a result whose complete stays false. Nothing is kept between
 * calls but the constant code table.
 */
#include "WeatherReply.h"

#include <QHash>

#include <stdexcept>

#include "CalendarConvert.h"
#include "JsonValue.h"

namespace {

constexpr std::size_t kShownDays = 3;

// The last member of that name (a name given twice counts by its last value), or null.
JsonNodeRef* FindMember(JsonNodeRef& object, QStringView name) {
  JsonNodeRef* found = nullptr;
  for (JsonNodeRef* child = object.ChildrenBegin(); child != object.ChildrenEnd(); ++child)
    if (child->GetName() == name) found = child;
  return found;
}

// A missing member and one that is not a string both give an empty text, so callers need no check
// of their own.
QString StringMember(JsonNodeRef& object, QStringView name) {
  JsonNodeRef* member = FindMember(object, name);
  return member && (*member)->kind == JsonKind::String ? member->GetString() : QString();
}

// Takes null as well, so that what FindMember returns can be tested in one step.
bool IsKind(JsonNodeRef* node, JsonKind kind) {
  return node && (*node)->kind == kind;
}

// The leading decimal number of a text (after an optional sign), 0 without one.
int LeadingNumber(const QString& text) {
  qsizetype end = 0;
  if (end < text.size() && (text[end] == u'-' || text[end] == u'+')) ++end;
  // QChar::isDigit accepts the digits of other scripts too; the bound keeps to '0' to '9'. "-3℃"
  // gives -3, "℃" gives 0.
  while (end < text.size() && text[end].isDigit() && text[end].unicode() < 0x80)
    ++end;
  return text.left(end).toInt();
}

// The hour decides the code alone; the text names both halves of the day. With "fa" = "00" and
// "fb" = "01" the code is 0 at 17:00 and 1 at 18:00, while the text is "晴转多云" both times.
WeatherDay ReadDay(JsonNodeRef& day, int hour) {
  const QString day0 = StringMember(day, u"fa");
  const QString night = StringMember(day, u"fb");
  WeatherDay result;
  result.code = (hour >= 18 ? night : day0).toInt();
  result.weather =
      day0 == night ? WeatherCodeText(day0)
                    : QStringLiteral("%1转%2").arg(WeatherCodeText(day0), WeatherCodeText(night));
  // "fc" = "28" and "fd" = "19" make "28℃~19℃", which is turned round to "19℃~28℃".
  result.temperature = OrderedTemperature(
      QStringLiteral("%1℃~%2℃").arg(StringMember(day, u"fc"), StringMember(day, u"fd")));
  return result;
}

}  // namespace

// The code is looked up as text, so the leading zero counts: "03" is found, "3" is not. The table
// is built at the first call, which may come from the worker; C++ guards the initialisation of a
// local static.
QString WeatherCodeText(const QString& code) {
  static const QHash<QString, QString> kTable = {{"00", "晴"},
                                                 {"01", "多云"},
                                                 {"02", "阴"},
                                                 {"03", "阵雨"},
                                                 {"04", "雷阵雨"},
                                                 {"05", "雷阵雨伴有冰雹"},
                                                 {"06", "雨夹雪"},
                                                 {"07", "小雨"},
                                                 {"08", "中雨"},
                                                 {"09", "大雨"},
                                                 {"10", "暴雨"},
                                                 {"11", "大暴雨"},
                                                 {"12", "特大暴雨"},
                                                 {"13", "阵雪"},
                                                 {"14", "小雪"},
                                                 {"15", "中雪"},
                                                 {"16", "大雪"},
                                                 {"17", "暴雪"},
                                                 {"18", "雾"},
                                                 {"19", "冻雨"},
                                                 {"20", "沙尘暴"},
                                                 {"21", "小到中雨"},
                                                 {"22", "中到大雨"},
                                                 {"23", "大到暴雨"},
                                                 {"24", "暴雨到大暴雨"},
                                                 {"25", "大暴雨到特大暴雨"},
                                                 {"26", "小到中雪"},
                                                 {"27", "中到大雪"},
                                                 {"28", "大到暴雪"},
                                                 {"29", "浮尘"},
                                                 {"30", "扬沙"},
                                                 {"31", "强沙尘暴"},
                                                 {"53", "霾"}};
  return kTable.value(code);
}

QString OrderedTemperature(const QString& text) {
  const qsizetype cut = text.indexOf(u'~');
  if (cut < 0) return text;
  const QString first = text.left(cut).trimmed();
  const QString second = text.mid(cut + 1).trimmed();
  // Compared as numbers, since as text "9℃" would sort after "10℃". Without a swap the given text
  // goes back untouched, blanks included.
  if (LeadingNumber(first) > LeadingNumber(second))
    return QStringLiteral("%1~%2").arg(second, first);
  return text;
}

WeatherReply ParseWeatherReply(QStringView reply, int hour) {
  WeatherReply result;
  if (reply.isEmpty() || reply == u"data error") return result;
  try {
    JsonNodeRef root = JsonValue::FromText(reply);
    if (root->kind != JsonKind::Object) return result;
    JsonNodeRef* forecast = FindMember(root, u"f");
    if (!IsKind(forecast, JsonKind::Object)) return result;
    JsonNodeRef* days = FindMember(*forecast, u"f1");
    if (!IsKind(days, JsonKind::Array)) return result;
    for (JsonNodeRef* day = days->ChildrenBegin();
         day != days->ChildrenEnd() && result.days.size() < kShownDays; ++day) {
      result.days.push_back(ReadDay(*day, hour));
    }
  } catch (const std::invalid_argument&) {
    // Days read before the exception are dropped, so a failed reply carries none.
    result.days.clear();
    return result;
  }
  // Complete means that the structure was found, not that three days were: a shorter "f1" gets
  // here too.
  result.complete = true;
  return result;
}

QString WeatherDateLine(const QDate& date) {
  const QString solar =
      QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
  const CCalendarConvert calendar;
  CalendarDate lunar;
  bool leap = false;
  if (!calendar.SolarToLunar({date.year(), date.month(), date.day()}, lunar, leap)) return solar;
  return solar + QStringLiteral("  农历") + calendar.FormatLunarDate(lunar, leap);
}
