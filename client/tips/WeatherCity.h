#pragma once
// The weather tip's city list: one record per line of language/cn/city.txt in the program
// folder, a province (parent id "0") or a city (parent id = its province's city id). The city
// id is the weather service's area id.

#include <QByteArray>
#include <QString>

#include <vector>

#include "CityRecord.h"

struct WeatherCity {
  QString parentId;
  QString cityId;
  QString name;

  bool operator==(const WeatherCity&) const = default;
};

// The city that stands in for a code that the list does not know, and for an empty list.
WeatherCity DefaultWeatherCity();

// The records of the file's bytes: a leading byte-order mark (FF FE, FE FF or EF BB BF) is
// dropped and the rest read as UTF-16 little-endian text; every line gives one record, tagged
// values in any order, a missing tag an empty value; a last line without its line feed counts
// when it is not empty.
std::vector<WeatherCity> ParseWeatherCities(const QByteArray& bytes);
// The program folder's city list; empty (and the failed open logged) when it cannot be read.
std::vector<WeatherCity> LoadWeatherCities();
// The first record whose city id equals the code, or the default city.
WeatherCity FindWeatherCity(const std::vector<WeatherCity>& cities, const QString& code);
// The records as the main window's place look-up takes them: numeric ids (0 where a field is
// not a number).
std::vector<CityRecord> ToCityRecords(const std::vector<WeatherCity>& cities);
