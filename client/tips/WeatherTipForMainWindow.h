#pragma once
// The weather tip as the main window reaches it (WeatherTipCalls), registered for as long as
// the object lives: it makes the tip, hidden, which starts fetching at once, hands out its city
// list, and sets the main window's weather icon for today's code after every fetch. The
// program makes one per sign-in, before the main window. UI thread.

#include <memory>

#include "WeatherTipCalls.h"
#include "WeatherTipDlg.h"

class WeatherTipForMainWindow final : public WeatherTipCalls {
 public:
  WeatherTipForMainWindow();
  ~WeatherTipForMainWindow() override;
  WeatherTipForMainWindow(const WeatherTipForMainWindow&) = delete;
  WeatherTipForMainWindow& operator=(const WeatherTipForMainWindow&) = delete;

  std::vector<CityRecord> CityTable() override;
  bool IconShown() override { return m_iconShown; }
  bool Contains(const QPoint& point) override;
  void Show() override;
  void Hide() override;
  void PlaceNear(const QPoint& point) override;

  CWeatherTipDlg& Tip() { return *m_tip; }

 private:
  // The main window's weather icon: skin/weather/d<code>.png of the program folder, d00 for
  // an unknown code; a picture that cannot be read is logged and leaves the icon empty.
  void SetWeatherIcon(int code);

  bool m_iconShown = false;
  std::unique_ptr<CWeatherTipDlg> m_tip;
};
