/*
 * Shows a notice in the corner of the screen about the account's last login or about another
 * terminal, two modes sharing one set of elements. A notice object, m_notice, holds the mode and
 * the texts and decides on each tick whether to hide or repaint, while this dialog copies its
 * texts into the elements and runs the timers. The elements must be built before a skin is loaded
 * or a text is filled in. StartShow then selects the mode, a short timer leads to the fade-in, and
 * a repeating tick runs while the window shows. The host's callbacks supply the own identity and
 * open the password page.
 */
#include "LastLoginDlg.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>

#include "AppPaths.h"
#include "Colorref.h"
#include "DialogForm.h"
#include "FormFaces.h"
#include "LoginNoticeTexts.h"
#include "NoticeKeys.h"
#include "SignInValues.h"
#include "SkinDraw.h"
#include "SkinFiles.h"
#include "TerminalRecords.h"
#include "WeatherTipCalls.h"

bool LastLoginNoticeShown = false;

namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr COLORREF kTerminalLineColor = RGB(43, 43, 43);
constexpr COLORREF kLinkColor = RGB(0, 102, 204);

}  // namespace

CLastLoginDlg::CLastLoginDlg(QWidget* parent, Host host)
    : CExDialog(parent), m_host(std::move(host)) {
  // A tool window that shows without activating, so the notice lies above other windows without
  // taking the keyboard focus from the one in use.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
}

CLastLoginDlg::~CLastLoginDlg() {
  LastLoginNoticeShown = false;
}

// Runs the initialisation directly, so the elements and pictures exist before the first StartShow
// while the window stays hidden.
void CLastLoginDlg::CreateHidden() {
  OnInitDialog();
}

// The order matters: LoadSkin gives pictures and colours to elements that BuildControls sets up,
// and its own values come last.
bool CLastLoginDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  LastLoginNoticeShown = true;
  BuildControls();
  LoadSkin();
  ReloadAvatar();
  return false;
}

void CLastLoginDlg::BuildControls() {
  struct Plan {
    int kind;
    int fontHeight;  // 0: the element keeps the default font
    int weight;
  };
  // Indexed by element id, so the rows must keep the order of the ids. The empty first row stands
  // for id 0, which the loop below doesn't reach.
  const Plan plans[] = {
      {},
      {CExControl::kPushButton, 0, 0},  // close
      {CExControl::kLabel, 20, 500},    // greeting
      {CExControl::kLabel, 12, 400},    // "上次：" line
      {CExControl::kLabel, 20, 500},    // terminal title
      {CExControl::kLabel, 12, 400},    // account
      {CExControl::kLabel, 12, 400},    // "本次：" line
      {CExControl::kLabel, 12, 400},    // terminal line
      {CExControl::kLink, 12, 400},     // change the password
      {CExControl::kLabel, 12, 400},    // check result
      {CExControl::kPicture, 0, 0},     // avatar
      {CExControl::kLabel, 12, 400},    // "若非本人操作，请"
      {CExControl::kLabel, 12, 400},    // "。"
  };
  for (int id = kClose; id <= kFullStop; ++id) {
    CExControl& element = m_elements[id];
    element.m_nKind = plans[id].kind;
    element.m_nID = id;
    if (plans[id].fontHeight > 0) {
      element.SetFont(plans[id].fontHeight, plans[id].weight, false, QStringLiteral("宋体"));
    }
    AddControl(id, &element);
  }
  m_elements[kAvatar].m_bRound = true;
  m_elements[kTerminalLine].m_clrText = m_elements[kTerminalLine].m_clrHover = kTerminalLineColor;
  CExControl& link = m_elements[kChangePassword];
  link.m_bHandCursor = true;
  link.m_clrText = link.m_clrHover = kLinkColor;

  const int w = kWidth;
  const int h = kHeight;
  m_elements[kClose].MoveTo(QRect(w - 40, 0, 40, 40));
  // Greeting and terminal title share one rectangle, and the lines below them are chained to each
  // in turn. This works because the two modes never show both at once.
  m_elements[kGreeting].MoveTo(QRect(108, 30, 260, 25));
  m_elements[kTerminalTitle].MoveTo(QRect(108, 30, 260, 25));
  PlaceControlBesideControl(&m_elements[kGreeting], &m_elements[kLastLine], 1, 0, 31, 260, 15);
  PlaceControlBesideControl(&m_elements[kLastLine], &m_elements[kThisLine], 1, 0, 15, 260, 15);
  PlaceControlBesideControl(&m_elements[kTerminalTitle], &m_elements[kAccount], 1, 0, 31, 260, 15);
  PlaceControlBesideControl(&m_elements[kAccount], &m_elements[kTerminalLine], 1, 0, 15, 260, 15);
  // The check result and the password sentence likewise share the bottom row, one for each mode.
  // The sentence is three elements side by side, so that its middle part alone is a link.
  m_elements[kCheck].MoveTo(QRect(45, h - 23, 300, 15));
  m_elements[kIfNotYou].MoveTo(QRect(45, h - 23, 98, 15));
  PlaceControlBesideControl(&m_elements[kIfNotYou], &m_elements[kChangePassword], 0, 0, 0, 50, 15);
  PlaceControlBesideControl(&m_elements[kChangePassword], &m_elements[kFullStop], 0, 0, 0, 15, 15);
  m_elements[kAvatar].MoveTo(QRect(22, 15, 75, 75));

  ApplyModeVisibility();
  if (m_notice.CurrentMode() == LastLoginNotice::kLastLogin) {
    m_nTipMaxWidth = 250;
    SetLoginInfo();
  }
}

// The two lists complement each other. The close button and the avatar are in neither, as both
// modes show them.
void CLastLoginDlg::ApplyModeVisibility() {
  const bool terminal = m_notice.CurrentMode() == LastLoginNotice::kTerminal;
  for (Element id :
       {kTerminalTitle, kAccount, kTerminalLine, kIfNotYou, kChangePassword, kFullStop})
    m_elements[id].SetVisible(terminal);
  for (Element id : {kGreeting, kLastLine, kThisLine, kCheck})
    m_elements[id].SetVisible(!terminal);
}

// Clears the old pieces first, because AddItem appends: without this, each refill, such as the one
// in LoadSkin, would repeat the line's text.
void CLastLoginDlg::FillLine(Element id, const std::vector<NoticeTextPiece>& pieces) {
  CExControl& line = m_elements[id];
  line.m_strText.clear();
  line.m_items.clear();
  for (const NoticeTextPiece& piece : pieces)
    line.AddItem(piece.text, piece.color, 1);
  line.Invalidate();
}

// Without an identity callback the notice gets an empty name. m_notice works out all texts first;
// the elements then take its results.
void CLastLoginDlg::SetLoginInfo() {
  const Identity own = m_host.identity ? m_host.identity() : Identity{};
  m_notice.SetLoginInfo(SignInValues::LastLoginInfo(), LocationCode.load(), own.displayName,
                        QDateTime::currentDateTime(), WeatherTipCalls::Current().CityTable());
  m_elements[kGreeting].SetText(m_notice.greeting);
  CExControl& check = m_elements[kCheck];
  check.SetTextValue(m_notice.checkText, m_notice.checkColor);
  check.SetTipText(m_notice.checkTip);
  FillLine(kLastLine, m_notice.lastLine);
  FillLine(kThisLine, m_notice.thisLine);
  update();
}

// Fills in the texts but neither changes the mode nor shows the window; that takes StartShow(1),
// which leaves these texts alone.
void CLastLoginDlg::ShowTerminalNotice(const TerminalNotice& event) {
  QString version;
  for (const LoginTerminalRecord& record : LoginTerminals::Others()) {
    // The version stays empty when no record has the event's login id; with several matches the
    // last one counts.
    if (record.loginId == event.loginId) version = record.versionText;
  }
  const Identity own = m_host.identity ? m_host.identity() : Identity{};
  m_notice.ShowTerminalNotice(event, SignInValues::ProductDisplayName(), version, own.account);
  m_elements[kTerminalTitle].SetText(m_notice.terminalTitle);
  m_elements[kTerminalLine].SetText(m_notice.terminalLine);
  m_elements[kAccount].SetText(m_notice.terminalAccount);
  m_elements[kIfNotYou].SetText(QStringLiteral("若非本人操作，请"));
  m_elements[kChangePassword].SetText(QStringLiteral("修改密码"));
  m_elements[kFullStop].SetText(QStringLiteral("。"));
  update();
}

void CLastLoginDlg::ReloadAvatar() {
  const Identity own = m_host.identity ? m_host.identity() : Identity{};
  CExControl& avatar = m_elements[kAvatar];
  // Stretched to exactly 75 by 75, the size of the avatar's rectangle, even if the picture isn't
  // square. No picture gives an empty image.
  avatar.SetGdiObject(own.avatar.isNull() ? QImage()
                                          : own.avatar.scaled(75, 75, Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation));
  avatar.m_nFrameWidth = avatar.m_nFrameHeight = 75;
  avatar.Invalidate();
}

// Mode 1 is the terminal notice; any other value is the last-login notice, whose texts are fetched
// afresh here.
void CLastLoginDlg::StartShow(int mode) {
  m_notice.Start(mode == 1 ? LastLoginNotice::kTerminal : LastLoginNotice::kLastLogin);
  ApplyModeVisibility();
  if (mode != 1) {
    m_nTipMaxWidth = 250;
    SetLoginInfo();
  }
  ReloadAvatar();
  // A notice already on screen switches its content in place, with no second fade-in.
  if (isVisible()) return;
  // A skin change noted earlier is caught up on here, before the window appears.
  if (m_bSkinChanged) {
    LoadSkin();
    m_bSkinChanged = false;
  }
  SetTimer(kShowTimer, 200);
}

void CLastLoginDlg::FadeInAtCorner() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, kWidth, kHeight);
  // Adding the work area's origin keeps the notice on its own screen: with an area starting at x
  // 1920 and 1280 wide, the right edge lies at 3200.
  setGeometry(work.x() + work.width() - kWidth, work.y() + work.height() - kHeight, kWidth,
              kHeight);
  // Fully transparent before show(), so the window doesn't flash up at full opacity before the
  // animation starts.
  setWindowOpacity(0.0);
  show();
  raise();
  // Two running animations would both set the opacity. A stopped one deletes itself, so m_fade
  // must not be used after that without the null test.
  if (m_fade) m_fade->stop();
  m_fade = new QPropertyAnimation(this, "windowOpacity", this);
  m_fade->setDuration(1000);
  m_fade->setStartValue(0.0);
  m_fade->setEndValue(1.0);
  m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CLastLoginDlg::HideNotice() {
  if (m_fade) m_fade->stop();
  hide();
  LastLoginNoticeShown = false;
}

// The tick starts with the actual showing, so the 200 ms wait before it doesn't count.
void CLastLoginDlg::showEvent(QShowEvent* event) {
  CExDialog::showEvent(event);
  SetTimer(kTickTimer, 500);
}

void CLastLoginDlg::hideEvent(QHideEvent* event) {
  // Hidden, the notice has nothing to count: the tick sleeps until it shows again.
  KillTimer(kTickTimer);
  CExDialog::hideEvent(event);
}

void CLastLoginDlg::OnTimer(UINT_PTR id) {
  if (id == kShowTimer) {
    // Timers repeat until killed; otherwise the fade-in would start again every 200 ms.
    KillTimer(kShowTimer);
    FadeInAtCorner();
  } else if (id == kTickTimer) {
    // The pointer's position is read on each tick rather than tracked by mouse events, and
    // m_notice weighs it in its decision.
    const bool cursorInside = rect().contains(mapFromGlobal(QCursor::pos()));
    switch (m_notice.Tick(isVisible(), cursorInside)) {
      case LastLoginNotice::TickAction::kHide:
        HideNotice();
        break;
      case LastLoginNotice::TickAction::kRepaint:
        update();
        break;
      case LastLoginNotice::TickAction::kNone:
        break;
    }
  }
  CExDialog::OnTimer(id);
}

// Every click counts as handled. Opening the password page leaves the notice on screen.
bool CLastLoginDlg::OnControlClick(int id) {
  if (id == kClose) {
    HideNotice();
  } else if (id == kChangePassword && m_host.openPasswordPage) {
    m_host.openPasswordPage();
  }
  return true;
}

bool CLastLoginDlg::PreTranslateMessage(const InputMessage& msg) {
  return RouteAndSwallowEnterEscape(*this, msg) || CExDialog::PreTranslateMessage(msg);
}

void CLastLoginDlg::LoadSkin() {
  m_pFormImage = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  for (Element id : {kGreeting, kTerminalTitle})
    m_elements[id].m_clrText = m_elements[id].m_clrHover = g_skinColors.qcolor[5];
  // Loaded once and kept across skin changes, since its path lies outside the chosen skin; the
  // other pictures are loaded again each time.
  if (!m_pHintImage) {
    m_pHintImage = LoadSkinImage(AppPaths::ProgramPath(QStringLiteral("skin/other/code_hint.png")),
                                 false, true);
  }
  m_pCircleImage = LoadSkinImage(QStringLiteral("V4_4_CircleBack_2.png"));
  FillLine(kThisLine, m_notice.thisLine);
  update();
}

void CLastLoginDlg::DrawDialog(QPainter* dc) {
  const int w = kWidth;
  const int h = kHeight;
  DrawSkinStrip(dc, m_pFormImage, 490, 310, 55, 160, 10, 50);
  // Both corner points are inclusive, so the band covers the bottom 35 rows, from h - 35 to h - 1.
  dc->fillRect(QRect(QPoint(1, h - 35), QPoint(w - 1, h - 1)),
               ColorFromRef(g_skinColors.qcolor[20]));
  DrawCardBand(*this, dc, m_pFormImage);
  if (m_pHintImage) {
    const bool passed = m_notice.CheckPassed();
    // The picture holds two 24-pixel frames side by side: the left one for a passed check, the
    // right one, from x 24, otherwise.
    dc->drawImage(QRect(20, h - 29, 24, 24), *m_pHintImage, QRect(passed ? 0 : 24, 0, 24, 24));
  }
  DrawControls(dc);
  m_elements[kAvatar].Draw(dc);
  // Drawn last so that it lies over the avatar; its origin is 2 pixels left of and 3 above the
  // avatar's corner at (22, 15).
  if (m_pCircleImage) dc->drawImage(QPoint(20, 12), *m_pCircleImage);
}
