#pragma once
// What the main window asks of the weather tip: a copy of its city list, loaded from the city
// list file first when it is still empty; whether the header shows the weather icon; and the
// tip's window, which shows while the pointer rests on the weather area or on the tip. The
// weather tip registers the implementation; until then the list is empty (every place shows
// as unknown), no icon shows and the tip never opens. UI thread.

#include <QPoint>

#include <vector>

#include "CityRecord.h"
#include "UpwardCalls.h"

class WeatherTipCalls : public UpwardCalls<WeatherTipCalls> {
 public:
  virtual std::vector<CityRecord> CityTable() { return {}; }
  // The header shows the weather icon (the tip has a forecast to show).
  virtual bool IconShown() { return false; }
  // The tip's window holds the screen point.
  virtual bool Contains(const QPoint& /*point*/) { return false; }
  virtual void Show() {}
  // Hides the tip and marks it hidden.
  virtual void Hide() {}
  // Moves the tip next to the screen point the pointer rests on.
  virtual void PlaceNear(const QPoint& /*point*/) {}
};
