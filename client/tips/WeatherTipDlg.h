#pragma once
// The weather tip: a borderless 291 x 205 pop-up with the weather of one city for today,
// tomorrow and the day after, the Gregorian and lunar date, and the link "定制天气预报" that
// opens the city chooser. Made hidden once after sign-in; the main window places and shows it
// while the pointer rests on its weather icon.
//
// Fetches run one after the other on a worker (WeatherFetchQueue) at the start, every 30
// minutes, once when the date changes (checked every minute), after the city was chosen and
// 60 seconds after a failed fetch; each result is applied here, on the UI thread.

#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "ExControl.h"
#include "ExDialog.h"
#include "SetCityDlg.h"
#include "WeatherCity.h"
#include "WeatherFetchQueue.h"

class CWeatherTipDlg : public CExDialog {
 public:
  static constexpr int kWidth = 291;
  static constexpr int kHeight = 205;
  static constexpr UINT_PTR kRefreshTimer = 1;
  static constexpr UINT_PTR kDateTimer = 2;
  static constexpr UINT_PTR kRetryTimer = 5;
  static constexpr UINT kRefreshMs = 1800000;
  static constexpr UINT kDateCheckMs = 60000;
  static constexpr UINT kRetryMs = 60000;

  enum Element {
    kLink = 1,
    kTodayPicture,
    kTomorrowPicture,
    kAfterPicture,
    kCityName,
    kTodayLine,
    kTomorrowTitle,
    kTomorrowTemperature,
    kTomorrowWeather,
    kAfterTitle,
    kAfterTemperature,
    kAfterWeather,
  };

  // The day code the main window's weather icon shows (-1: unknown).
  using IconChanged = std::function<void(int code)>;

  explicit CWeatherTipDlg(IconChanged iconChanged = {});
  ~CWeatherTipDlg() override;

  // Tests replace the clock and the fetch before Create.
  WeatherFetchQueue& Fetches() { return m_fetches; }
  // Initialises the hidden tip and starts the first fetch and the timers.
  void Create();

  // The position beside the main window's screen rectangle (left, top, right) on the primary
  // screen; ShowAt moves there and shows the tip without activating it.
  void PlaceNear(int left, int top, int right);
  QPoint Position() const { return m_position; }
  void ShowAt();
  // Hides the tip and marks it hidden.
  void HideTip();
  bool Hidden() const { return m_hidden; }

  // Reads the city list file again.
  void LoadCities();
  const std::vector<WeatherCity>& Cities() const { return *m_cities; }
  const WeatherCity& CurrentCity() const { return m_city; }

  // Queues one fetch; a pending retry is dropped.
  void StartFetch();
  // The minute's date check: a new date starts one fetch.
  void CheckDate();
  // The link: opens the chooser (or brings the open one forward) and hides the tip.
  CSetCityDlg* OpenCityChooser();
  CSetCityDlg* CityChooser() const { return m_chooser; }

  bool ForecastValid() const { return m_valid; }
  bool RetryArmed() const { return HasTimer(kRetryTimer); }
  const std::array<WeatherDay, 3>& Days() const { return m_days; }
  const QString& DateLine() const { return m_dateLine; }
  const CExControl& ElementAt(int id) const { return m_elements[static_cast<std::size_t>(id)]; }

 protected:
  bool OnInitDialog() override;
  void OnTimer(UINT_PTR id) override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  CExControl& Element(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  void CreateElements();
  WeatherFetchInput FetchInput() const;
  void ApplyResult(const WeatherFetchResult& result);
  void ShowUnknown(const QDate& today);
  void SetDayTexts();
  void LoadDayPictures();
  void SetDayPictures(const std::array<int, 3>& codes);
  void SetText(int id, const QString& text);

  IconChanged m_iconChanged;
  std::shared_ptr<const std::vector<WeatherCity>> m_cities =
      std::make_shared<const std::vector<WeatherCity>>();
  WeatherCity m_city = DefaultWeatherCity();
  std::array<WeatherDay, 3> m_days;
  QString m_dateLine;
  QString m_lastDate;
  bool m_valid = false;
  bool m_hidden = true;
  QPoint m_position;
  QPointer<CSetCityDlg> m_chooser;
  std::array<CExControl, kAfterWeather + 1> m_elements;
  // Last: its destructor waits for the running fetch while the tip still lives.
  WeatherFetchQueue m_fetches;
};
