/*
 * Reads the city list into records and looks cities up by id. LoadWeatherCities hands the file's
 * bytes to ParseWeatherCities, which decodes them and cuts each line into tagged values. Ids stay
 * strings until ToCityRecords makes them numbers.
 */
#include "WeatherCity.h"

#include <QFile>

#include "AppPaths.h"
#include "Log.h"

namespace {

// The closing tag is searched for only after the opening one; if either is missing the value is
// empty.
QString TaggedValue(QStringView line, QStringView tag) {
  const QString open = QStringLiteral("<%1>").arg(tag);
  const QString close = QStringLiteral("</%1>").arg(tag);
  const qsizetype start = line.indexOf(open);
  if (start < 0) return {};
  const qsizetype from = start + open.size();
  const qsizetype end = line.indexOf(close, from);
  if (end < 0) return {};
  return line.mid(from, end - from).toString();
}

QString DecodeText(const QByteArray& bytes) {
  qsizetype skip = 0;
  if (bytes.startsWith("\xEF\xBB\xBF"))
    skip = 3;
  else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
    skip = 2;
  // Whole pairs are counted, so an odd last byte is dropped: 7 bytes give 3 characters. The low
  // byte comes first, so 17 53 (hex) becomes U+5317, 北.
  const qsizetype units = (bytes.size() - skip) / 2;
  QString text(units, Qt::Uninitialized);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData() + skip);
  for (qsizetype i = 0; i < units; ++i)
    text[i] = QChar(static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
  return text;
}

}  // namespace

WeatherCity DefaultWeatherCity() {
  return {QStringLiteral("0"), QStringLiteral("101010100"), QStringLiteral("北京")};
}

std::vector<WeatherCity> ParseWeatherCities(const QByteArray& bytes) {
  const QString text = DecodeText(bytes);
  std::vector<WeatherCity> cities;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) end = text.size();
    const QStringView line = QStringView(text).mid(start, end - start);
    cities.push_back({TaggedValue(line, u"parent_id"), TaggedValue(line, u"city_id"),
                      TaggedValue(line, u"city_name")});
    // On a last line without a line feed, end is the text size, so this steps past it and ends the
    // loop.
    start = end + 1;
  }
  return cities;
}

std::vector<WeatherCity> LoadWeatherCities() {
  const QString path = AppPaths::ProgramPath(QStringLiteral("language/cn/city.txt"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, file.errorString());
    return {};
  }
  return ParseWeatherCities(file.readAll());
}

WeatherCity FindWeatherCity(const std::vector<WeatherCity>& cities, const QString& code) {
  for (const WeatherCity& city : cities)
    if (city.cityId == code) return city;
  return DefaultWeatherCity();
}

std::vector<CityRecord> ToCityRecords(const std::vector<WeatherCity>& cities) {
  std::vector<CityRecord> records;
  records.reserve(cities.size());
  for (const WeatherCity& city : cities)
    records.push_back({city.parentId.toUInt(), city.cityId.toUInt(), city.name});
  return records;
}
