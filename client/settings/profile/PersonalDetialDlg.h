#pragma once
// Page 3 of the personal profile ("详细资料"): a contact's country, province and city, the
// provinces and their cities read from the program folder's region files (a missing file is
// logged and its list stays empty). Its tab stays hidden; the frame loads it and keeps its
// choices in the record. It holds no signature of its own: the base page's is the one saved.

#include <vector>

#include "ProfilePageDlg.h"
#include "RegionFile.h"

class QComboBox;

class CPersonalDetialDlg : public CProfilePageDlg {
 public:
  enum Element : int {
    kCountryLabel = 1,
    kProvinceLabel,
    kCityLabel,
    kCountryText = 301,  // the read-only view's values
    kProvinceText,
    kCityText,
  };
  static constexpr int kNumber = 3;

  CPersonalDetialDlg(QWidget* frame, ProfileRecord& record);

  bool LoadSettings() override;
  bool SaveSettings() override;
  void SetViewMode() override;

  QComboBox* ProvinceList() const { return m_province; }
  QComboBox* CityList() const { return m_city; }

 protected:
  void CreateElements() override;

 private:
  void LoadCities();

  QComboBox* m_country = nullptr;  // children of the page
  QComboBox* m_province = nullptr;
  QComboBox* m_city = nullptr;
  std::vector<RegionEntry> m_provinces;
  std::vector<RegionEntry> m_cities;
};
