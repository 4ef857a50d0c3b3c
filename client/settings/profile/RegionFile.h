#pragma once
// The provinces and cities the details page offers, read straight from the program folder's
// language files (language/cn/PCD_Data/Provinces.xml and Cities.xml): every child element of
// the root is one entry, its text the name and the number in its attribute (ID for a
// province, PID for the province a city belongs to) its key. A child without a number in the
// attribute is left out; the element names are not examined.

#include <QString>

#include <optional>
#include <vector>

struct RegionEntry {
  QString name;
  int key = 0;
};

// The entries of the file in document order; nothing when the file cannot be opened or does
// not parse.
std::optional<std::vector<RegionEntry>> ReadRegionFile(const QString& path,
                                                       const QString& attribute);
// The program folder's files.
QString ProvinceFilePath();
QString CityFilePath();
// The names of the cities whose key is the province's, in order.
std::vector<QString> CitiesOf(const std::vector<RegionEntry>& cities, int province);
