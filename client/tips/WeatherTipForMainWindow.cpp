/*
 * Connects the main window to the weather tip: calls for showing, hiding and placing are passed
 * on, and the day code of each applied fetch comes back as the window's icon. The window is looked
 * up at each use, because it may not exist yet when the tip does.
 */
#include "WeatherTipForMainWindow.h"

#include <QFile>

#include "AppPaths.h"
#include "KivDlg.h"
#include "Log.h"
#include "MainPanelElements.h"

WeatherTipForMainWindow::WeatherTipForMainWindow()
    : m_tip(std::make_unique<CWeatherTipDlg>([this](int code) { SetWeatherIcon(code); })) {
  m_tip->Create();
  Register(this);
}

WeatherTipForMainWindow::~WeatherTipForMainWindow() {
  // Another object may have registered since; its registration must stay.
  if (&Current() == this) Register(nullptr);
}

std::vector<CityRecord> WeatherTipForMainWindow::CityTable() {
  // An empty list is read again, in case the file can be read by now.
  if (m_tip->Cities().empty()) m_tip->LoadCities();
  return ToCityRecords(m_tip->Cities());
}

bool WeatherTipForMainWindow::Contains(const QPoint& point) {
  return !m_tip->Hidden() && m_tip->frameGeometry().contains(point);
}

void WeatherTipForMainWindow::Show() {
  m_tip->ShowAt();
}

void WeatherTipForMainWindow::Hide() {
  m_tip->HideTip();
}

void WeatherTipForMainWindow::PlaceNear(const QPoint& point) {
  const CKivDlg* window = CKivDlg::Instance();
  const QRect frame = window ? window->frameGeometry() : QRect(point, point);
  // QRect::right() is the last column inside: a frame at 100 with width 300 gives 399, and the tip
  // is placed from the edge at 400.
  m_tip->PlaceNear(frame.left(), frame.top(), frame.right() + 1);
}

void WeatherTipForMainWindow::SetWeatherIcon(int code) {
  m_iconShown = true;
  CKivDlg* window = CKivDlg::Instance();
  if (!window) return;
  const QString path =
      AppPaths::ProgramPath(code < 0 ? QStringLiteral("skin/weather/d00.png")
                                     : QStringLiteral("skin/weather/d%1.png").arg(code));
  QFile file(path);
  QImage picture;
  if (!file.open(QIODevice::ReadOnly)) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, file.errorString());
  } else {
    // Without a format name, Qt tells the picture type from the content, not from the extension.
    picture.loadFromData(file.readAll());
  }
  CExControl& icon = window->Element(MainElement::kWeatherIcon);
  icon.SetGdiObject(picture);
  icon.m_nFrameWidth = icon.m_nFrameHeight = 48;
  icon.Invalidate();
}
