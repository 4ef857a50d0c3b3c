/*
 * Lets the user pick a city through two linked combo boxes and stores the pick in the user's
 * setup.ini. OnInitDialog builds the controls, loads the skin and fills both boxes with the
 * current city preselected. The boxes show names, while m_provinces and m_cityItems hold the index
 * into m_cities behind each item, so a box and its vector must change together. A new province
 * refills the city box. Buttons, keys and the boxes' own key reports end in Confirm or Cancel,
 * which both finish in Close.
 */
#include "SetCityDlg.h"

#include <QPainter>

#include "ComboxDlg.h"
#include "Log.h"
#include "ProfileIni.h"
#include "SessionPaths.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"

namespace {

constexpr qsizetype kShortestSavedId = 6;

}  // namespace

BEGIN_MESSAGE_MAP(CSetCityDlg, CExDialog)
ON_MESSAGE(WM_CLOSE_POPUPS, OnClosePopups)
END_MESSAGE_MAP()

CSetCityDlg::CSetCityDlg(std::vector<WeatherCity> cities, WeatherCity current,
                         std::function<void()> confirmed)
    : CExDialog(nullptr),
      m_cities(std::move(cities)),
      m_current(std::move(current)),
      m_confirmed(std::move(confirmed)) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

CSetCityDlg::~CSetCityDlg() = default;

void CSetCityDlg::Create() {
  OnInitDialog();
}

// The order matters: LoadSkin and FillLists both use the two combo boxes, which are null until
// CreateElements has made them.
bool CSetCityDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("定制天气预报"));
  CreateElements();
  LoadSkin();
  FillLists();
  return true;
}

void CSetCityDlg::CreateElements() {
  const int w = kWidth, h = kHeight;
  struct Plan {
    int kind;
    QRect rect;
    const char* text;
  };
  // Indexed by element id, so the rows must follow the Element enum; the empty first row stands
  // for the unused id 0. Button positions count from the right and bottom edges: Cancel starts at
  // 310 - 94 = 216 and ends at 290, OK covers 132 to 206, which leaves a gap of 10 between them.
  const Plan plans[] = {
      {},
      {CExControl::kPushButton, QRect(w - 40, 0, 40, 40), ""},
      {CExControl::kPushButton, QRect(w - 178, h - 42, 74, 27), "确定"},
      {CExControl::kPushButton, QRect(w - 94, h - 42, 74, 27), "取消"},
      {CExControl::kLabel, QRect(20, 15, w - 60, 15), "定制天气预报"},
      {CExControl::kLabel, QRect(20, 51, 200, 16), "请选择城市"},
      {CExControl::kLabel, QRect(20, 79, 200, 16), "省份："},
      {CExControl::kLabel, QRect(159, 79, 200, 16), "城市："},
  };
  for (int id = kClose; id <= kCityLabel; ++id) {
    CExControl& element = ElementAt(id);
    element.m_nID = id;
    element.m_nKind = plans[id].kind;
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.m_strText = QString::fromUtf8(plans[id].text);
    element.m_bAlignCenter = id == kOk || id == kCancel;
    element.MoveTo(plans[id].rect);
    AddControl(id, &element);
  }
  for (CComboxDlg** box : {&m_provinceBox, &m_cityBox}) {
    *box = new CComboxDlg(this, false, 20);
    (*box)->m_bDropList = true;
    (*box)->m_bPlaceholder = false;
    (*box)->Create();
    (*box)->EnableEdit(false);
  }
  m_provinceBox->setGeometry(56, 74, 85, 25);
  m_cityBox->setGeometry(195, 74, 85, 25);
  // Tab goes province, city, OK, Cancel; the close box is left out. The order is built once all
  // four have been added.
  AddTabStopWindow(m_provinceBox);
  AddTabStopWindow(m_cityBox);
  AddTabStopControl(&ElementAt(kOk));
  AddTabStopControl(&ElementAt(kCancel));
  BuildTabOrder();
}

void CSetCityDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  CExControl& close = ElementAt(kClose);
  close.m_pImage = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  close.m_nFrameWidth = close.m_nFrameHeight = 40;
  close.m_nFrameCount = 3;
  // Two frame heights of 40 down the image, so the frames are taken from its third row.
  close.m_nSrcY = 80;
  const QImage* button = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  for (int id : {kOk, kCancel}) {
    ElementAt(id).SetImage(button, 4);
    ElementAt(id).m_clrText = ElementAt(id).m_clrHover = g_skinColors.qcolor[9];
  }
  ElementAt(kTitle).m_clrText = ElementAt(kTitle).m_clrHover = g_skinColors.qcolor[5];
  for (int id : {kPrompt, kProvinceLabel, kCityLabel})
    ElementAt(id).m_clrText = ElementAt(id).m_clrHover = g_skinColors.qcolor[10];
  const QImage* arrow = LoadSkinImage(QStringLiteral("V4_4_Arror_1.png"));
  m_provinceBox->SetDropButtonImage(arrow);
  m_cityBox->SetDropButtonImage(arrow);
  update();
}

void CSetCityDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  DrawSkinStrip(dc, m_form, 490, 310, 55, 160, 10, 50);
  // This QRect constructor takes two corners and includes both, so the band covers rows 115 to
  // 169, behind the buttons, which start at row 128. The controls are drawn last to stay on top of
  // it.
  dc->fillRect(QRect(QPoint(1, kHeight - 55), QPoint(kWidth - 1, kHeight - 1)),
               ColorFromRef(g_skinColors.qcolor[20]));
  DrawControls(dc);
}

// A current city with parent "0" is itself the province to select; for another one the province's
// name is picked up during the scan, from the record whose id is the city's parent. If no province
// matches, the index stays -1, neither box gets a selection and the city box stays empty.
void CSetCityDlg::FillLists() {
  const QString zero = QStringLiteral("0");
  QString provinceName = m_current.parentId == zero ? m_current.name : QString();
  for (std::size_t i = 0; i < m_cities.size(); ++i) {
    const WeatherCity& city = m_cities[i];
    if (city.parentId == zero) {
      m_provinceBox->AddString(city.name);
      m_provinces.push_back(i);
    }
    if (provinceName.isEmpty() && city.cityId == m_current.parentId) provinceName = city.name;
  }
  int province = -1;
  for (std::size_t n = 0; n < m_provinces.size() && province < 0; ++n)
    if (m_cities[m_provinces[n]].name == provinceName) province = static_cast<int>(n);
  if (province >= 0) m_provinceBox->SetCurSel(province);
  FillCities(province);
  for (std::size_t n = 0; n < m_cityItems.size(); ++n) {
    if (m_cities[m_cityItems[n]].name == m_current.name) {
      m_cityBox->SetCurSel(static_cast<int>(n));
      break;
    }
  }
  // The province box's own selection notice arrives after the fill.
  m_ignoreProvinceNotice = province >= 0;
}

// Rebuilds the city box and m_cityItems together. An index outside m_provinces, such as -1 for no
// selection, leaves both empty.
void CSetCityDlg::FillCities(int province) {
  m_cityBox->ResetContent();
  m_cityItems.clear();
  if (province < 0 || static_cast<std::size_t>(province) >= m_provinces.size()) return;
  const std::size_t record = m_provinces[static_cast<std::size_t>(province)];
  for (std::size_t i = 0; i < m_cities.size(); ++i) {
    if (m_cities[i].parentId == m_cities[record].cityId) m_cityItems.push_back(i);
  }
  // A province without cities of its own is offered as its own single city, so there is still
  // something to confirm.
  if (m_cityItems.empty()) m_cityItems.push_back(record);
  for (std::size_t i : m_cityItems)
    m_cityBox->AddString(m_cities[i].name);
}

bool CSetCityDlg::OnChildSelChanged(QWidget* child) {
  if (child == m_provinceBox) {
    // The notice caused by FillLists is swallowed once. Handling it would refill the city box and
    // select its first item, losing the preselected city.
    if (m_ignoreProvinceNotice) {
      m_ignoreProvinceNotice = false;
      return true;
    }
    FillCities(m_provinceBox->GetCurSel());
    if (!m_cityItems.empty()) m_cityBox->SetCurSel(0);
  }
  BringForward();
  return true;
}

void CSetCityDlg::BringForward() {
  if (!isActiveWindow()) {
    raise();
    activateWindow();
  }
}

void CSetCityDlg::OnChildActivate(bool escape) {
  if (escape)
    Cancel();
  else
    Confirm();
}

LRESULT CSetCityDlg::OnClosePopups(WPARAM, LPARAM) {
  m_provinceBox->HideDropList();
  m_cityBox->HideDropList();
  return 0;
}

// A mouse press folds both drop lists but is not consumed, so it still reaches its target. Enter
// confirms only after the base class has declined the message.
bool CSetCityDlg::PreTranslateMessage(const InputMessage& msg) {
  if (msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN) {
    m_provinceBox->HideDropList();
    m_cityBox->HideDropList();
  }
  const bool keyDown = msg.message == WM_KEYDOWN;
  // The skinned base swallows Escape, so it is taken first.
  if (keyDown && msg.key == Qt::Key_Escape) {
    Cancel();
    return true;
  }
  if (CExDialog::PreTranslateMessage(msg)) return true;
  if (keyDown && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    Confirm();
    return true;
  }
  return false;
}

bool CSetCityDlg::OnControlClick(int id) {
  if (id == kOk)
    Confirm();
  else if (id == kClose || id == kCancel)
    Cancel();
  return true;
}

void CSetCityDlg::Confirm() {
  // The record of the chosen item: of two cities of one name, the one of the chosen province.
  const int item = m_cityBox->GetCurSel();
  // Without a valid selection nothing is written, but the window still closes and the callback
  // still runs.
  if (item >= 0 && static_cast<std::size_t>(item) < m_cityItems.size()) {
    const WeatherCity& city = m_cities[m_cityItems[static_cast<std::size_t>(item)]];
    const QString setup = SessionPaths::UserFolder() + QStringLiteral("/setup.ini");
    // The write is attempted only for an id of at least six characters: "101010100" has nine and
    // is saved, while a shorter id is skipped without a log line.
    if (city.cityId.size() >= kShortestSavedId &&
        !ProfileIni::WriteString(setup, QStringLiteral("weather"), QStringLiteral("city"),
                                 city.cityId)) {
      LogError(__FILE__, __LINE__, u"weather: the city was not saved to %s\r\n", setup);
    }
  }
  // The callback is copied to a local because Close schedules this object's deletion; the copy
  // stays valid even if the callback runs an event loop in which the dialog is destroyed.
  const std::function<void()> confirmed = m_confirmed;
  Close();
  if (confirmed) confirmed();
}

void CSetCityDlg::Cancel() {
  Close();
}

// deleteLater leaves the object alive until control returns to the event loop, so handlers still
// on the stack can finish. It also means the dialog must be created with new.
void CSetCityDlg::Close() {
  hide();
  deleteLater();
}
