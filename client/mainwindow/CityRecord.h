#pragma once
// One entry of the city list of the weather tip: a city or a province (whose parent is 0).

#include <QString>

#include <cstdint>

struct CityRecord {
  std::uint32_t parentId = 0;
  std::uint32_t cityId = 0;
  QString name;
};
