/*
 * Reads a region file in one pass and keeps the root's children that have a numeric key, by which
 * CitiesOf() matches cities to a province.
 */
#include "RegionFile.h"

#include <QFile>
#include <QXmlStreamReader>

#include "AppPaths.h"

std::optional<std::vector<RegionEntry>> ReadRegionFile(const QString& path,
                                                       const QString& attribute) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QXmlStreamReader xml(&file);
  std::vector<RegionEntry> entries;
  int depth = 0;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      // Depth 1 is the root, depth 2 an entry.
      if (depth != 2) continue;
      bool numeric = false;
      const int key = xml.attributes().value(attribute).toInt(&numeric);
      // Reading the text ends the element.
      const QString name = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
      // The end tag is already consumed, so the branch below will not see it; without this step
      // the next sibling would count as depth 3 and be skipped.
      --depth;
      if (numeric) entries.push_back({name, key});
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  // An error late in the file discards the entries read so far.
  if (xml.hasError()) return std::nullopt;
  return entries;
}

QString ProvinceFilePath() {
  return AppPaths::ProgramPath(QStringLiteral("language/cn/PCD_Data/Provinces.xml"));
}

QString CityFilePath() {
  return AppPaths::ProgramPath(QStringLiteral("language/cn/PCD_Data/Cities.xml"));
}

std::vector<QString> CitiesOf(const std::vector<RegionEntry>& cities, int province) {
  std::vector<QString> names;
  for (const RegionEntry& city : cities)
    if (city.key == province) names.push_back(city.name);
  return names;
}
