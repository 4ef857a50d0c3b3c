#pragma once
// The weather city chooser: a province box and a city box filled from a copy of the weather
// tip's city list, 确定 and 取消. Confirming writes the chosen city's id to [weather] city of the
// user's setup.ini (when its id is longer than 5 characters) and asks for a new fetch; both
// ways the window closes and deletes itself. Modeless, 310 x 170, titled "定制天气预报".

#include <array>
#include <functional>
#include <vector>

#include "ExControl.h"
#include "ExDialog.h"
#include "WeatherCity.h"

class CComboxDlg;

class CSetCityDlg : public CExDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr int kWidth = 310;
  static constexpr int kHeight = 170;
  enum Element { kClose = 1, kOk, kCancel, kTitle, kPrompt, kProvinceLabel, kCityLabel };

  // confirmed runs after a confirm, whether or not a city was saved.
  CSetCityDlg(std::vector<WeatherCity> cities, WeatherCity current,
              std::function<void()> confirmed);
  ~CSetCityDlg() override;

  void Create();

  CComboxDlg* ProvinceBox() const { return m_provinceBox; }
  CComboxDlg* CityBox() const { return m_cityBox; }
  void Confirm();
  void Cancel();
  void OnOK() override { Confirm(); }
  void OnCancel() override { Cancel(); }

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool OnChildSelChanged(QWidget* child) override;
  void OnChildActivate(bool escape) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  LRESULT OnClosePopups(WPARAM wParam, LPARAM lParam);
  void CreateElements();
  void FillLists();
  // The city box for province n: its cities in table order, or the province itself.
  void FillCities(int province);
  void BringForward();
  void Close();

  std::vector<WeatherCity> m_cities;
  WeatherCity m_current;
  std::function<void()> m_confirmed;
  std::vector<std::size_t> m_provinces;  // the province box's records
  std::vector<std::size_t> m_cityItems;  // the city box's records
  bool m_ignoreProvinceNotice = false;
  const QImage* m_form = nullptr;
  CComboxDlg* m_provinceBox = nullptr;
  CComboxDlg* m_cityBox = nullptr;
  std::array<CExControl, kCityLabel + 1> m_elements;
};
