/*
 * Builds and draws the weather tip and keeps its forecast up to date. Timers, the date check and
 * the city chooser all lead to StartFetch, which gathers the settings on the UI thread and queues
 * a fetch. The result comes back through ApplyResult, which either fills texts, pictures and date
 * line from m_days or shows the unknown state and arms the retry. The main window's icon is told
 * of both outcomes through m_iconChanged. Create must run before the tip is shown, since it makes
 * the controls and starts the timers.
 */
#include "WeatherTipDlg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "AppPaths.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RoleColours.h"
#include "SessionPaths.h"
#include "SetCityDlg.h"
#include "SkinFiles.h"

namespace {

constexpr COLORREF kTextColour = RGB(6, 36, 60);
constexpr COLORREF kDateColour = RGB(153, 153, 153);
constexpr int kMaxCityCodeLength = 1023;
const QString kUnknown = QStringLiteral("未知");

QString DateKey(const QDate& date) {
  return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// "green", "pink" or "purple" when the skin's path names that colour, else "default".
QString ColourFolder() {
  // The first match in this order wins. The slash ties the colour to the start of a folder or file
  // name, so "/evergreen" does not count as green.
  for (const char* colour : {"green", "pink", "purple"}) {
    if (g_strSkinFolder.contains(u'/' + QString::fromLatin1(colour)))
      return QString::fromLatin1(colour);
  }
  return QStringLiteral("default");
}

// Code 3 gives "d3.png", or "d3_small.png" for the small size. An unknown code gives "d00", which
// is a different picture from "d0" of code 0.
QString PicturePath(int code, bool small) {
  const QString name = code < 0 ? QStringLiteral("d00") : QStringLiteral("d%1").arg(code);
  return AppPaths::ProgramPath(
      QStringLiteral("skin/weather/%1/%2%3.png")
          .arg(ColourFolder(), name, small ? QStringLiteral("_small") : QString()));
}

}  // namespace

CWeatherTipDlg::CWeatherTipDlg(IconChanged iconChanged)
    : CExDialog(nullptr),
      m_iconChanged(std::move(iconChanged)),
      m_fetches(this, [this](const WeatherFetchResult& result) { ApplyResult(result); }) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  m_bCaptionDrag = false;
}

CWeatherTipDlg::~CWeatherTipDlg() {
  // The chooser's callback holds this tip, so the chooser must not outlive it. The QPointer is
  // null if the chooser has already been deleted.
  if (m_chooser) delete m_chooser.data();
}

void CWeatherTipDlg::Create() {
  OnInitDialog();
}

// The order matters: LoadSkin colours the controls that CreateElements sets up, and the first
// fetch takes the list that LoadCities has read. m_lastDate is set beforehand so that the first
// date check does not fetch the same day again.
bool CWeatherTipDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  CreateElements();
  LoadSkin();
  LoadCities();
  m_lastDate = DateKey(m_fetches.Now().date());
  StartFetch();
  SetTimer(kRefreshTimer, kRefreshMs);
  SetTimer(kDateTimer, kDateCheckMs);
  return true;
}

void CWeatherTipDlg::CreateElements() {
  // The width of a text column: 291 / 2 - 79 = 66, so the columns span 65 to 131 and 210 to 276,
  // each to the right of its 32-pixel picture.
  const int half = kWidth / 2 - 79;
  struct Plan {
    int kind;
    QRect rect;
    int fontHeight;  // 0: the default font
  };
  // Indexed by element id. Ids start at 1, so the first entry is an empty filler; a new id needs
  // its row at the same place here.
  const Plan plans[] = {
      {},
      {CExControl::kLink, QRect(210, 179, 100, 16), 0},
      {CExControl::kPicture, QRect(65, 35, 48, 48), 0},
      {CExControl::kPicture, QRect(15, 118, 32, 32), 0},
      {CExControl::kPicture, QRect(160, 118, 32, 32), 0},
      {CExControl::kLabel, QRect(130, 43, kWidth - 132, 16), 16},
      {CExControl::kLabel, QRect(130, 68, kWidth - 132, 16), 0},
      {CExControl::kLabel, QRect(65, 109, half, 16), 14},
      {CExControl::kLabel, QRect(65, 127, half, 16), 0},
      {CExControl::kLabel, QRect(65, 145, half, 16), 0},
      {CExControl::kLabel, QRect(210, 109, half, 16), 14},
      {CExControl::kLabel, QRect(210, 127, half, 16), 0},
      {CExControl::kLabel, QRect(210, 145, half, 16), 0},
  };
  for (int id = kLink; id <= kAfterWeather; ++id) {
    CExControl& element = Element(id);
    element.m_nID = id;
    element.m_nKind = plans[id].kind;
    if (plans[id].fontHeight > 0)
      element.SetFont(plans[id].fontHeight, 600, false, QStringLiteral("宋体"));
    element.MoveTo(plans[id].rect);
    AddControl(id, &element);
  }
  Element(kLink).m_bHandCursor = true;
  Element(kLink).m_strText = QStringLiteral("定制天气预报");
  Element(kTomorrowTitle).m_strText = QStringLiteral("明天");
  Element(kAfterTitle).m_strText = QStringLiteral("后天");
  Element(kTodayPicture).m_nFrameWidth = Element(kTodayPicture).m_nFrameHeight = 48;
  for (int id : {kTomorrowPicture, kAfterPicture})
    Element(id).m_nFrameWidth = Element(id).m_nFrameHeight = 32;
}

void CWeatherTipDlg::LoadSkin() {
  const QImage* background = LoadSkinImage(QStringLiteral("weathertip.gif"), true);
  if (background) m_hBackground = *background;
  Element(kLink).m_clrText = Element(kLink).m_clrHover = LinkColour();
  // Hover and normal colour are the same, so the labels do not change under the pointer.
  for (int id = kCityName; id <= kAfterWeather; ++id)
    Element(id).m_clrText = Element(id).m_clrHover = kTextColour;
  // The pictures' folder follows the skin's colour, so a new skin needs them again.
  LoadDayPictures();
  update();
}

void CWeatherTipDlg::DrawDialog(QPainter* dc) {
  CExDialog::DrawDialog(dc);
  DrawControls(dc);
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  dc->setFont(font);
  dc->setPen(ColorFromRef(kDateColour));
  // The date is painted here and is not a control, so a change of m_dateLine shows only after a
  // repaint of the tip.
  const QRect line(QPoint(10, 8), QPoint(kWidth - 10, 24));
  dc->drawText(line, Qt::AlignCenter | Qt::TextSingleLine,
               dc->fontMetrics().elidedText(m_dateLine, Qt::ElideRight, line.width()));
}

bool CWeatherTipDlg::PreTranslateMessage(const InputMessage& msg) {
  // The controls see the input first; the dialog gets what they leave.
  return RouteInputToControls(msg) != 0 || CExDialog::PreTranslateMessage(msg);
}

// Prefers the window's right side with a gap of 2, then its left side, and overlaps at the right
// edge when neither has room. On a screen 1920 wide, a window from 1400 to 1700 needs 1700 + 293 =
// 1993, so the tip goes to 1400 - 293 = 1107. Vertically it follows the window's top, but not
// above 0; near the bottom it sits on the screen's lower edge.
void CWeatherTipDlg::PlaceNear(int left, int top, int right) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen ? screen->geometry().size() : QSize(kWidth, kHeight);
  int x = right + 2;
  if (right + kWidth + 2 > size.width()) x = left - kWidth - 2 >= 0 ? left - kWidth - 2 : right;
  int y = top < 0 ? 0 : top;
  if (top + kHeight + 10 > size.height()) y = size.height() - kHeight;
  m_position = QPoint(x, y);
}

void CWeatherTipDlg::ShowAt() {
  setGeometry(m_position.x(), m_position.y(), kWidth, kHeight);
  show();
  raise();
  m_hidden = false;
  update();
}

void CWeatherTipDlg::HideTip() {
  hide();
  m_hidden = true;
}

void CWeatherTipDlg::LoadCities() {
  // A new list replaces the pointer and leaves the old list unchanged: fetches already queued
  // share the old one, and the worker may be reading it.
  m_cities = std::make_shared<const std::vector<WeatherCity>>(LoadWeatherCities());
}

// Read anew for each fetch, so changed settings apply from the next one; fetches already queued
// keep what they were given.
WeatherFetchInput CWeatherTipDlg::FetchInput() const {
  WeatherFetchInput input;
  input.account = LoadWeatherAccount();
  input.cities = m_cities;
  input.savedCityCode =
      ProfileIni::GetString(SessionPaths::UserFolder() + QStringLiteral("/setup.ini"),
                            QStringLiteral("weather"), QStringLiteral("city"))
          .left(kMaxCityCodeLength);
  input.proxy = GetProxySettings();
  return input;
}

void CWeatherTipDlg::StartFetch() {
  // Also stops the retry timer when it is the one that fired, so one failure leads to one retry.
  KillTimer(kRetryTimer);
  m_fetches.Start(FetchInput());
}

void CWeatherTipDlg::CheckDate() {
  const QString today = DateKey(m_fetches.Now().date());
  if (today == m_lastDate) return;
  // Stored before the fetch, so a new date starts a single fetch here even if that fails; the
  // retry timer takes over then.
  m_lastDate = today;
  StartFetch();
}

void CWeatherTipDlg::OnTimer(UINT_PTR id) {
  if (id == kRefreshTimer) {
    StartFetch();
  } else if (id == kDateTimer) {
    CheckDate();
  } else if (id == kRetryTimer) {
    StartFetch();
  }
  CExDialog::OnTimer(id);
}

// After a failure m_days keeps the last good forecast, while the tip shows the unknown texts and
// pictures.
void CWeatherTipDlg::ApplyResult(const WeatherFetchResult& result) {
  m_city = result.city;
  m_valid = result.reply.complete;
  if (!m_valid) {
    ShowUnknown(result.date);
    if (m_iconChanged) m_iconChanged(-1);
    // A fetch still queued behind this one retries anyway.
    if (m_fetches.Pending() == 0) SetTimer(kRetryTimer, kRetryMs);
    return;
  }
  // The index stays within m_days because ParseWeatherReply stops at three days.
  for (std::size_t i = 0; i < result.reply.days.size(); ++i)
    m_days[i] = result.reply.days[i];
  m_dateLine = WeatherDateLine(result.date);
  LoadDayPictures();
  SetDayTexts();
  if (m_iconChanged) m_iconChanged(m_days[0].code);
}

void CWeatherTipDlg::SetText(int id, const QString& text) {
  Element(id).SetText(text);
  Element(id).Invalidate();
}

void CWeatherTipDlg::SetDayTexts() {
  SetText(kCityName, m_city.name);
  SetText(kTodayLine, QStringLiteral("%1  %2").arg(m_days[0].temperature, m_days[0].weather));
  SetText(kTomorrowTitle, QStringLiteral("明天"));
  SetText(kTomorrowTemperature, m_days[1].temperature);
  SetText(kTomorrowWeather, m_days[1].weather);
  SetText(kAfterTitle, QStringLiteral("后天"));
  SetText(kAfterTemperature, m_days[2].temperature);
  SetText(kAfterWeather, m_days[2].weather);
}

void CWeatherTipDlg::ShowUnknown(const QDate& today) {
  SetText(kCityName, m_city.name);
  for (int id :
       {kTodayLine, kTomorrowTemperature, kTomorrowWeather, kAfterTemperature, kAfterWeather})
    SetText(id, kUnknown);
  SetText(kTomorrowTitle, QStringLiteral("明天"));
  SetText(kAfterTitle, QStringLiteral("后天"));
  if (m_dateLine.isEmpty()) m_dateLine = WeatherDateLine(today);
  SetDayPictures({-1, -1, -1});
}

void CWeatherTipDlg::LoadDayPictures() {
  SetDayPictures({m_days[0].code, m_days[1].code, m_days[2].code});
}

void CWeatherTipDlg::SetDayPictures(const std::array<int, 3>& codes) {
  for (int i = 0; i < 3; ++i) {
    // Today's picture is the large one, the other two are small. The sum below relies on the three
    // picture ids following one another in the enum.
    const QString path = PicturePath(codes[static_cast<std::size_t>(i)], i > 0);
    const QImage* picture = FindSkinImage(path);
    if (!picture) picture = LoadSkinImage(path, false, true);
    // A picture that cannot be loaded is replaced by an empty image, so the one of an earlier
    // forecast does not stay.
    Element(kTodayPicture + i).SetGdiObject(picture ? *picture : QImage());
  }
  update();
}

bool CWeatherTipDlg::OnControlClick(int id) {
  if (id == kLink) {
    OpenCityChooser();
    HideTip();
    // The tip vanishes under the pointer, so the link may not notice that the pointer left;
    // otherwise it could still look hovered at the next show.
    Element(kLink).m_bHover = false;
  }
  return true;
}

CSetCityDlg* CWeatherTipDlg::OpenCityChooser() {
  // Null again once the chooser has been deleted, so a new one is then made with the current list
  // and city.
  if (m_chooser) {
    m_chooser->show();
    m_chooser->raise();
    m_chooser->activateWindow();
    return m_chooser;
  }
  m_chooser = new CSetCityDlg(*m_cities, m_city, [this] { StartFetch(); });
  m_chooser->Create();
  m_chooser->show();
  return m_chooser;
}
