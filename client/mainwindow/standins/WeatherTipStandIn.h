#pragma once
// The recording stand-in of the weather tip (CallRecorder.h): its city list is still empty
// and no weather icon shows.

#include "CallRecorder.h"
#include "WeatherTipCalls.h"

class WeatherTipStandIn final : public WeatherTipCalls {
 public:
  std::vector<CityRecord> CityTable() override {
    CallRecorder::Record(u"weather tip", u"hand out its city list");
    return {};
  }
  void Show() override { CallRecorder::Record(u"weather tip", u"show itself"); }
};
