#pragma once
// What the main window asks of the weather tip: a copy of its city list, loaded from the city
// list file first when it is still empty. The weather tip registers the implementation; until
// then the list is empty (every place shows as unknown). UI thread.

#include <vector>

#include "CityRecord.h"
#include "UpwardCalls.h"

class WeatherTipCalls : public UpwardCalls<WeatherTipCalls> {
 public:
  virtual std::vector<CityRecord> CityTable() { return {}; }
};
