/*
 * Shows the basic settings as a page of drawn elements plus one real combo box, with a model
 * between them and the settings. LoadSettings fills the model and then the controls; SaveSettings
 * reads the controls back and lets the model write. The tray style is the exception: it goes into
 * the model at the click, not when the controls are read. Elements are addressed by the ids of the
 * Element enum, and the code relies on the three tray ids being consecutive.
 */
#include "SetupBaseDlg.h"

#include <QComboBox>
#include <QPainter>

#include "AppGlobals.h"
#include "SavedLogins.h"
#include "SessionPaths.h"
#include "SetupMailWarn.h"
#include "SkinFiles.h"
#include "StartSettings.h"
#include "UserSetup.h"

namespace {
constexpr COLORREF kTitle = RGB(169, 169, 169);
constexpr COLORREF kText = RGB(68, 68, 68);

// Falls back to a fixed title, so the two check box texts built from it are never left with a gap.
QString ProductTitle() {
  return g_strTitleName.isEmpty() ? QStringLiteral("Pelquardo") : g_strTitleName;
}
}  // namespace

CSetupBaseDlg::CSetupBaseDlg(QWidget* frame, UserSetup& setup)
    : CSetupPageDlg(frame, kNumber), m_setup(setup) {}

void CSetupBaseDlg::CreateElements() {
  AddElements({
      {kStartTitle, CExControl::kLabel, u"启动和登录", QRect(5, 8, 70, 15), kTitle},
      {kStartWithDesktop, CExControl::kCheckBox, u"", QRect(5, 44, 200, 15), kText},
      {kAutoLogin, CExControl::kCheckBox, u"", QRect(210, 44, 200, 15), kText},
      {kStatusLabel, CExControl::kLabel, u"登录后状态：", QRect(5, 80, 80, 15), kText},
      {kStyleTitle, CExControl::kLabel, u"窗口风格", QRect(5, 116, 60, 15), kTitle},
      {kFront, CExControl::kCheckBox, u"总在最前端", QRect(5, 152, 100, 15), kText},
      {kAutoHide, CExControl::kCheckBox, u"自动隐藏", QRect(113, 152, 100, 15), kText},
      {kTrayTitle, CExControl::kLabel, u"托盘图标", QRect(5, 188, 60, 15), kTitle},
      {kTray0, CExControl::kRadioButton, u"", QRect(5, 224, 18, 15), kText},
      {kTray1, CExControl::kRadioButton, u"", QRect(85, 224, 18, 15), kText},
      {kTray2, CExControl::kRadioButton, u"", QRect(165, 224, 18, 15), kText},
      {kCloseTitle, CExControl::kLabel, u"关闭设置", QRect(5, 260, 60, 15), kTitle},
      {kHideOnClose, CExControl::kRadioButton, u"隐藏到任务栏通知区域，不退出程序",
       QRect(5, 296, 225, 15), kText},
      {kQuitOnClose, CExControl::kRadioButton, u"退出程序", QRect(235, 296, 100, 15), kText},
      {kMailTitle, CExControl::kLabel, u"来信提醒", QRect(), kTitle},
      {kNewMail, CExControl::kCheckBox, u"开启来信提醒", QRect(), kText},
      {kMailFolders, CExControl::kPushButton, u"设 置", QRect(), kText},
  });
  // These two texts contain the title known only at run time, so the table above leaves them empty
  // and they are filled once the elements exist.
  ElementAt(kStartWithDesktop).m_strText = QStringLiteral("开机时自动启动%1").arg(ProductTitle());
  ElementAt(kAutoLogin).m_strText = QStringLiteral("启动%1时自动登录").arg(ProductTitle());
  // The mail elements are hidden but still created, because loading and saving use the check box
  // to carry the stored value through unchanged.
  ElementAt(kMailTitle).SetVisible(false);
  ElementAt(kNewMail).SetVisible(false);
  ElementAt(kMailFolders).SetVisible(false);
  m_rules = {QLine(75, 14, 0, 14), QLine(60, 122, 0, 122), QLine(60, 194, 0, 194),
             QLine(60, 266, 0, 266)};
  m_status = new QComboBox(this);
  m_status->addItems({QStringLiteral("在线"), QStringLiteral("离开")});
  m_status->setGeometry(85, 74, 60, 25);
  // The order is the tray style's: entry 0 belongs to kTray0, entry 1 to kTray1 and entry 2 to
  // kTray2.
  const char* icons[] = {"status_trayonline.ico", "tray_boy.ico", "tray_girl.ico"};
  for (std::size_t i = 0; i < m_trayIcons.size(); ++i)
    m_trayIcons[i] = ExtractIconImageFromPack(QLatin1String(icons[i]), g_strIconIndexPath,
                                              g_strIconDataPath, 16);
}

bool CSetupBaseDlg::LoadSettings() {
  m_model.Load(m_setup, GetStartSettings(), SessionPaths::Account(), SavedLogins().Load());
  // The index follows the order in which the items were added: 0 online, 1 away. ReadControls
  // relies on the same order.
  m_status->setCurrentIndex(m_model.loginAway ? 1 : 0);
  SetChecked(kFront, m_model.front);
  SetChecked(kAutoHide, m_model.autoHide);
  SetChecked(kNewMail, m_model.popNewMail);
  ChooseRadio(m_model.hideOnClose ? kHideOnClose : kQuitOnClose, {kHideOnClose, kQuitOnClose});
  // Style 1 gives 8 + 1 = 9, which is kTray1. A stored style outside 0 to 2 gives an id that is
  // not in the list.
  ChooseRadio(kTray0 + m_model.trayStyle, {kTray0, kTray1, kTray2});
  SetChecked(kStartWithDesktop, m_model.startWithDesktop);
  // Only the enabled state depends on the saved password; the tick itself comes from the start
  // settings.
  SetEnabled(kAutoLogin, m_model.autoLoginAvailable);
  SetChecked(kAutoLogin, m_model.autoLogin);
  return true;
}

// Copies the controls into the model, except the tray style, which stays as loaded or as last
// clicked. That lets a stored style without a radio of its own survive a confirmation.
void CSetupBaseDlg::ReadControls() {
  m_model.loginAway = m_status->currentIndex() == 1;
  m_model.front = Checked(kFront);
  m_model.autoHide = Checked(kAutoHide);
  m_model.popNewMail = Checked(kNewMail);
  // One radio is enough: the two form a pair, so an unchecked kHideOnClose means quitting.
  m_model.hideOnClose = Checked(kHideOnClose);
  m_model.startWithDesktop = Checked(kStartWithDesktop);
  m_model.autoLogin = Checked(kAutoLogin);
}

void CSetupBaseDlg::OnElementClick(int id) {
  if (id == kMailFolders) {
    CSetupMailWarn folders(this, m_setup);
    folders.DoModal();
  }
  if (id == kHideOnClose || id == kQuitOnClose) ChooseRadio(id, {kHideOnClose, kQuitOnClose});
  if (id >= kTray0 && id <= kTray2) {
    ChooseRadio(id, {kTray0, kTray1, kTray2});
    // Turns the id back into a style, for example kTray2: 10 - 8 = 2. This also marks the style as
    // chosen by the user, which Save records.
    m_model.ChooseTray(id - kTray0);
  }
}

bool CSetupBaseDlg::SaveSettings() {
  ReadControls();
  // The start settings are changed in memory here; writing them is left to the frame.
  m_model.Save(m_setup, GetStartSettings(), SessionPaths::Account(), g_strPasswordMd5);
  return true;
}

// Draws the icons after the base class, so that they lie on top of the page. They start at x 25,
// 105 and 185, each 20 to the right of its radio, and an icon that did not load is skipped.
void CSetupBaseDlg::DrawDialog(QPainter* dc) {
  CSetupPageDlg::DrawDialog(dc);
  for (int i = 0; i < 3; ++i)
    if (!m_trayIcons[static_cast<std::size_t>(i)].isNull())
      dc->drawImage(QPoint(25 + 80 * i, 224), m_trayIcons[static_cast<std::size_t>(i)]);
}
