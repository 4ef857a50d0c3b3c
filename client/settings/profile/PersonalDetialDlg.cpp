/*
 * Lets a contact's country, province and city be picked from lists or typed freely, and keeps the
 * province and city lists in step. LoadSettings reads both region files and then lays the record's
 * values over the lists; a change of the province's index refills the cities through LoadCities.
 * SaveSettings and SetViewMode both read the boxes through Chosen, which turns the prompt into an
 * empty value.
 */
#include "PersonalDetialDlg.h"

#include <QComboBox>
#include <QLineEdit>

#include "Log.h"

namespace {

constexpr COLORREF kLabel = RGB(137, 137, 137);
constexpr COLORREF kValue = RGB(57, 57, 57);
// Serves both as the prompt and as the mark for "nothing chosen": the boxes are editable, so their
// text decides, not an index.
const QString kNoChoice = QStringLiteral("请选择");

std::vector<RegionEntry> ReadOrLog(const QString& path, const QString& attribute) {
  auto entries = ReadRegionFile(path, attribute);
  if (entries) return std::move(*entries);
  LogError(__FILE__, __LINE__, u"profile: region file %s is missing or malformed\r\n", path);
  return {};
}

QString Chosen(const QComboBox* list) {
  const QString text = list->currentText();
  return text == kNoChoice ? QString() : text;
}

}  // namespace

CPersonalDetialDlg::CPersonalDetialDlg(QWidget* frame, ProfileRecord& record)
    : CProfilePageDlg(frame, kNumber, record) {}

void CPersonalDetialDlg::CreateElements() {
  AddElements({
      {kCountryLabel, CExControl::kLabel, u"国家：", QRect(5, 42, 60, 15), kLabel},
      {kProvinceLabel, CExControl::kLabel, u"省份：", QRect(5, 82, 60, 15), kLabel},
      {kCityLabel, CExControl::kLabel, u"城市：", QRect(5, 122, 60, 15), kLabel},
      {kCountryText, CExControl::kLabel, u"", QRect(80, 42, 341, 15), kValue},
      {kProvinceText, CExControl::kLabel, u"", QRect(80, 82, 341, 15), kValue},
      {kCityText, CExControl::kLabel, u"", QRect(80, 122, 341, 15), kValue},
  });
  for (int id : {kCountryText, kProvinceText, kCityText})
    ElementAt(id).SetVisible(false);
  const auto list = [this](int y) {
    auto* box = new QComboBox(this);
    // Only an editable box has a line edit, so this must come before lineEdit() is used.
    box->setEditable(true);
    box->lineEdit()->setMaxLength(25);
    box->setGeometry(77, y, 280, 30);
    return box;
  };
  m_country = list(34);
  m_province = list(74);
  m_city = list(114);
  connect(m_province, &QComboBox::currentIndexChanged, this, [this] { LoadCities(); });
}

bool CPersonalDetialDlg::LoadSettings() {
  // Provinces are keyed by their ID and cities by PID, the key of the province they belong to;
  // LoadCities joins the two lists on it.
  m_provinces = ReadOrLog(ProvinceFilePath(), QStringLiteral("ID"));
  m_cities = ReadOrLog(CityFilePath(), QStringLiteral("PID"));
  {
    // The first item added to an empty list becomes current, which would run LoadCities before the
    // record's province is set. The block ends before the explicit call below.
    const QSignalBlocker quiet(m_province);
    m_country->clear();
    m_country->addItem(QStringLiteral("中国"));
    m_province->clear();
    for (const RegionEntry& province : m_provinces)
      m_province->addItem(province.name, province.key);
    // The stored names go in as edit text after the filling, so a name that the files don't
    // contain is still shown and saved again.
    m_country->setEditText(m_record.country.isEmpty() ? kNoChoice : m_record.country);
    m_province->setEditText(m_record.province.isEmpty() ? kNoChoice : m_record.province);
  }
  LoadCities();
  // LoadCities empties the box and its first added city becomes current, so the stored city can
  // only be set afterwards.
  m_city->setEditText(m_record.city.isEmpty() ? kNoChoice : m_record.city);
  return true;
}

void CPersonalDetialDlg::LoadCities() {
  const QString name = m_province->currentText();
  // The name must match exactly; for the prompt or an unlisted province the city list stays empty.
  const auto found = std::find_if(m_provinces.begin(), m_provinces.end(),
                                  [&](const RegionEntry& entry) { return entry.name == name; });
  m_city->clear();
  if (found == m_provinces.end()) return;
  for (const QString& city : CitiesOf(m_cities, found->key))
    m_city->addItem(city);
}

bool CPersonalDetialDlg::SaveSettings() {
  if (ViewMode()) return true;
  m_record.country = Chosen(m_country);
  m_record.province = Chosen(m_province);
  m_record.city = Chosen(m_city);
  return true;
}

void CPersonalDetialDlg::SetViewMode() {
  CProfilePageDlg::SetViewMode();
  const std::pair<QComboBox*, int> rows[] = {
      {m_country, kCountryText}, {m_province, kProvinceText}, {m_city, kCityText}};
  for (const auto& [list, text] : rows) {
    list->setEnabled(false);
    list->hide();
    ElementAt(text).m_strText = Chosen(list);
    ElementAt(text).SetVisible(true);
  }
  update();
}
