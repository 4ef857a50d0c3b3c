// A sample fixed-size dialog with an element of every kind, driven like a user would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include "Colorref.h"
#include "ExDialog.h"
#include "SkinGlobals.h"
#include "SkinTestSupport.h"
#include "SkinWindows.h"
#include "TestSupport.h"

namespace {

const QColor kNormal(200, 0, 0), kHover(0, 200, 0), kPressed(0, 0, 200), kDisabled(90, 90, 90);
const QColor kLeftEdge(255, 255, 0), kRightEdge(0, 255, 255);
const QColor kChecked(255, 0, 255), kBitmap(255, 140, 0), kRound(120, 0, 160);

class CSampleDlg : public CExDialog {
 public:
  CSampleDlg() {
    m_buttonStrip =
        MakeFrameStrip({kNormal, kHover, kPressed, kDisabled}, 20, 24, 3, kLeftEdge, kRightEdge);
    m_checkStrip = MakeFrameStrip(
        {kNormal, kHover, kPressed, kDisabled, kChecked, kChecked, kChecked, kChecked}, 16, 16);
    resize(300, 200);
  }

  // One tick of the hover timer, as the window's timer runs it.
  void TickHoverTimer() { OnTimer(kHoverTimer); }

  std::vector<int> m_clicks;
  int m_routing = 0;  // > 0 while a message is being routed
  bool m_clickDuringRouting = false;
  int m_activateCalls = 0;

  CExControl m_label, m_button, m_menu, m_check, m_radio, m_link, m_picture, m_bitmap, m_round,
      m_disabled, m_multiLabel;
  QLineEdit* m_edit = nullptr;
  QImage m_buttonStrip, m_checkStrip;

  CExControl* Element(int id) { return m_mapControls.at(id); }
  void FireHoverTimer() { OnTimer(kHoverTimer); }
  QPoint Centre(int id) { return Element(id)->ClientRect().center(); }

 protected:
  bool OnInitDialog() override {
    CExDialog::OnInitDialog();
    auto add = [this](int id, CExControl& c, int kind, QRect rect, const QString& text) {
      c.m_nID = id;
      c.m_nKind = kind;
      c.m_nX = rect.x();
      c.m_nY = rect.y();
      c.m_nWidth = rect.width();
      c.m_nHeight = rect.height();
      c.m_strText = text;
      AddControl(id, &c);
    };
    add(1, m_label, CExControl::kLabel, QRect(10, 10, 120, 16), QStringLiteral("标签：单行文字"));
    add(2, m_button, CExControl::kPushButton, QRect(10, 40, 60, 24), QStringLiteral("确定(&O)"));
    add(3, m_menu, CExControl::kMenuButton, QRect(80, 40, 40, 24), QStringLiteral("菜单"));
    add(4, m_check, CExControl::kCheckBox, QRect(130, 40, 16, 16), QStringLiteral("记住"));
    add(5, m_radio, CExControl::kRadioButton, QRect(130, 70, 16, 16), QStringLiteral("单选"));
    add(6, m_link, CExControl::kLink, QRect(10, 80, 0, 16), QStringLiteral("链接"));
    add(7, m_picture, CExControl::kPicture, QRect(10, 110, 16, 16), QString());
    add(8, m_bitmap, CExControl::kPushButton, QRect(60, 110, 32, 32), QString());
    add(9, m_round, CExControl::kPushButton, QRect(110, 110, 40, 40), QString());
    add(10, m_disabled, CExControl::kPushButton, QRect(200, 110, 60, 24), QStringLiteral("停用"));
    add(11, m_multiLabel, CExControl::kLabel, QRect(10, 160, 150, 32),
        QStringLiteral("多行标签可以点击"));
    m_multiLabel.m_bMultiLine = true;
    m_link.m_clrText = RGB(46, 42, 41);
    m_label.m_clrText = RGB(20, 20, 20);
    m_disabled.m_bEnabled = false;
    QImage bitmap(32, 32, QImage::Format_RGB32);
    bitmap.fill(kBitmap);
    m_bitmap.SetGdiObject(bitmap);
    QImage round(40, 40, QImage::Format_RGB32);
    round.fill(kRound);
    m_round.SetGdiObject(round);
    m_round.m_bRound = true;
    m_button.m_strTip = QStringLiteral("同一提示");
    m_menu.m_strTip = QStringLiteral("同一提示");

    m_edit = new QLineEdit(this);
    m_edit->setGeometry(200, 150, 80, 20);
    for (CExControl* c : {&m_button, &m_menu, &m_check, &m_radio})
      AddTabStopControl(c);
    AddTabStopWindow(m_edit);
    BuildTabOrder();
    m_mapAccel[Qt::Key_O] = &m_button;
    m_mapAccel[Qt::Key_M] = &m_menu;
    LoadSkin();
    return true;
  }

  void LoadSkin() override {
    for (CExControl* c : {&m_button, &m_menu, &m_disabled})
      c->SetImage(&m_buttonStrip, 4);
    for (CExControl* c : {&m_check, &m_radio})
      c->SetImage(&m_checkStrip, 8);
    m_picture.SetImage(&m_checkStrip, 8);
  }

  void DrawDialog(QPainter* dc) override {
    CExDialog::DrawDialog(dc);
    DrawControls(dc);
    m_round.Draw(dc);  // round elements are the dialog's to draw
  }

  bool PreTranslateMessage(const InputMessage& msg) override {
    ++m_routing;
    const bool consumed = RouteInputToControls(msg) != 0;
    --m_routing;
    return consumed || CExDialog::PreTranslateMessage(msg);
  }

  bool OnControlClick(int id) override {
    if (m_routing > 0) m_clickDuringRouting = true;
    m_clicks.push_back(id);
    return true;
  }

  void OnChildActivate(bool) override { ++m_activateCalls; }
};

class SampleDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nLiveMenuCount = 0;
    dlg.Create();
    ShowActive(&dlg);
  }
  void TearDown() override { g_nLiveMenuCount = 0; }

  QColor Pixel(int x, int y) { return Grab(&dlg).pixelColor(x, y); }
  void Click(int id) {
    const QPoint p = dlg.Centre(id);
    MoveMouse(&dlg, p);
    PressMouse(&dlg, p);
    ReleaseMouse(&dlg, p);
    ProcessEvents();
  }

  CSampleDlg dlg;
};

TEST_F(SampleDialog, PaintsEveryKind) {
  const QImage image = Grab(&dlg);
  SaveScreenshot(image, QStringLiteral("skin-sample-dialog"));
  // Push button: sliced stretch keeps its 3-pixel edges.
  EXPECT_EQ(image.pixelColor(11, 41), kLeftEdge);
  EXPECT_EQ(image.pixelColor(40, 41), kNormal);
  EXPECT_EQ(image.pixelColor(68, 41), kRightEdge);
  // Check box and radio button unchecked, picture frame 0, bitmap stretched.
  EXPECT_EQ(image.pixelColor(131, 41), kNormal);
  EXPECT_EQ(image.pixelColor(131, 71), kNormal);
  EXPECT_EQ(image.pixelColor(15, 115), kNormal);
  EXPECT_EQ(image.pixelColor(75, 125), kBitmap);
  // The round element is clipped to its ellipse.
  EXPECT_EQ(image.pixelColor(130, 130), kRound);
  EXPECT_EQ(image.pixelColor(111, 111), QColor(Qt::white));
  // Disabled button: the disabled frame.
  EXPECT_EQ(image.pixelColor(230, 111), kDisabled);
  // The link is drawn in the link blue.
  EXPECT_TRUE(HasInk(image, QRect(10, 80, 60, 16), QColor(22, 112, 235)));
  EXPECT_FALSE(HasInk(image, QRect(10, 80, 60, 16), QColor(46, 42, 41)));
}

TEST_F(SampleDialog, HoverPressClickIsPostedAfterRouting) {
  const QPoint p = dlg.Centre(2);
  MoveMouse(&dlg, p);
  EXPECT_TRUE(dlg.m_button.m_bHover);
  EXPECT_EQ(Pixel(40, 41), kHover);
  PressMouse(&dlg, p);
  EXPECT_EQ(Pixel(40, 41), kPressed);
  ReleaseMouse(&dlg, p);
  EXPECT_TRUE(dlg.m_clicks.empty());  // posted, not yet handled
  ProcessEvents();
  EXPECT_EQ(dlg.m_clicks, std::vector<int>{2});
  EXPECT_FALSE(dlg.m_clickDuringRouting);
  EXPECT_EQ(Pixel(40, 41), kHover);
  // Clicks arrive in order.
  Click(4);
  Click(2);
  EXPECT_EQ(dlg.m_clicks, (std::vector<int>{2, 4, 2}));
}

TEST_F(SampleDialog, PressMoveOffReleaseGivesNoClick) {
  PressMouse(&dlg, dlg.Centre(2));
  MoveMouse(&dlg, dlg.Centre(2) + QPoint(0, 60));
  ReleaseMouse(&dlg, dlg.Centre(8));
  ProcessEvents();
  EXPECT_TRUE(dlg.m_clicks.empty());
  // The hover mark follows the element under the cursor.
  EXPECT_TRUE(dlg.m_bitmap.m_bHover);
  EXPECT_FALSE(dlg.m_button.m_bHover);
  EXPECT_FALSE(dlg.m_button.m_bPressed);
  // Not the pressed frame: the hover frame that its focus mark (a tab stop) shows.
  EXPECT_TRUE(dlg.m_button.m_bFocusMark);
  EXPECT_EQ(Pixel(40, 41), kHover);
}

TEST_F(SampleDialog, MenuButtonFiresOnPressAndStaysDownWhileAMenuLives) {
  g_nLiveMenuCount = 1;
  const QPoint p = dlg.Centre(3);
  MoveMouse(&dlg, p);
  PressMouse(&dlg, p);
  ProcessEvents();
  EXPECT_EQ(dlg.m_clicks, std::vector<int>{3});
  EXPECT_TRUE(dlg.m_menu.m_bSelected);
  ReleaseMouse(&dlg, p);
  ProcessEvents();
  EXPECT_EQ(dlg.m_clicks, std::vector<int>{3});  // no second click on release
  EXPECT_EQ(Pixel(85, 41), kPressed);
  // The hover timer runs while the menu is alive.
  dlg.TickHoverTimer();
  dlg.TickHoverTimer();
  EXPECT_TRUE(dlg.m_menu.m_bSelected);
  g_nLiveMenuCount = 0;
  EXPECT_TRUE(WaitUntil([this] { return !dlg.m_menu.m_bSelected; }, 2000));
}

TEST_F(SampleDialog, CheckBoxAndRadioToggle) {
  Click(4);
  EXPECT_EQ(dlg.m_check.m_nCheck, 1);
  MoveMouse(&dlg, QPoint(250, 20));
  EXPECT_EQ(Pixel(131, 41), kChecked);
  Click(4);
  EXPECT_EQ(dlg.m_check.m_nCheck, 0);
  Click(5);
  EXPECT_EQ(dlg.m_radio.m_nCheck, 1);
  EXPECT_EQ(dlg.m_clicks, (std::vector<int>{4, 4, 5}));
}

TEST_F(SampleDialog, DisabledAndSingleLineLabelsAreNotHitButMultiLineLabelsAre) {
  Click(10);
  Click(1);
  EXPECT_TRUE(dlg.m_clicks.empty());
  Click(11);
  EXPECT_EQ(dlg.m_clicks, std::vector<int>{11});
}

TEST_F(SampleDialog, TabAndShiftTabWalkTheRing) {
  Click(2);  // a tab stop takes the focus mark when clicked
  EXPECT_TRUE(dlg.m_button.m_bFocusMark);
  EXPECT_EQ(QApplication::focusWidget(), dlg.FocusButton());
  MoveMouse(&dlg, QPoint(250, 20));
  EXPECT_EQ(Pixel(40, 41), kHover);  // focus style 2 draws the hover frame
  dlg.m_clicks.clear();

  PressKey(&dlg, Qt::Key_Tab);
  EXPECT_TRUE(dlg.m_menu.m_bFocusMark);
  EXPECT_FALSE(dlg.m_button.m_bFocusMark);
  EXPECT_EQ(Pixel(40, 41), kNormal);
  PressKey(&dlg, Qt::Key_Tab);
  PressKey(&dlg, Qt::Key_Tab);
  EXPECT_TRUE(dlg.m_radio.m_bFocusMark);
  PressKey(&dlg, Qt::Key_Tab);  // the child window of the ring
  EXPECT_EQ(QApplication::focusWidget(), dlg.m_edit);
  EXPECT_EQ(dlg.GetFocusedControl(), nullptr);
  PressKey(&dlg, Qt::Key_Tab);  // last stop wraps to the first
  EXPECT_TRUE(dlg.m_button.m_bFocusMark);
  EXPECT_EQ(QApplication::focusWidget(), dlg.FocusButton());
  PressKey(&dlg, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), dlg.m_edit);
  PressKey(&dlg, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(dlg.m_radio.m_bFocusMark);
  PressKey(&dlg, Qt::Key_Up);
  EXPECT_TRUE(dlg.m_check.m_bFocusMark);

  // Disabled and hidden stops are skipped.
  dlg.m_menu.m_bEnabled = false;
  PressKey(&dlg, Qt::Key_Left);
  EXPECT_TRUE(dlg.m_button.m_bFocusMark);
  dlg.m_check.m_bVisible = false;
  PressKey(&dlg, Qt::Key_Right);
  EXPECT_TRUE(dlg.m_radio.m_bFocusMark);
  EXPECT_TRUE(dlg.m_clicks.empty());
}

TEST_F(SampleDialog, SpaceAndEnterPressTheFocusedElement) {
  // Without a focused element Space is not consumed.
  InputMessage space;
  space.window = &dlg;
  space.message = WM_KEYDOWN;
  space.key = Qt::Key_Space;
  EXPECT_EQ(dlg.RouteInputToControls(space), 0);

  Click(4);
  dlg.m_clicks.clear();
  EXPECT_EQ(dlg.GetFocusedControl(), &dlg.m_check);
  PressKey(&dlg, Qt::Key_Space);
  ProcessEvents();
  EXPECT_EQ(dlg.m_check.m_nCheck, 0);  // the click set it, Space cleared it
  EXPECT_EQ(dlg.m_clicks, std::vector<int>{4});
  PressKey(&dlg, Qt::Key_Tab);
  PressKey(&dlg, Qt::Key_Backtab, Qt::ShiftModifier);
  PressKey(&dlg, Qt::Key_Backtab, Qt::ShiftModifier);
  PressKey(&dlg, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(dlg.GetFocusedControl(), &dlg.m_button);
  PressKey(&dlg, Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(dlg.m_clicks, (std::vector<int>{4, 2}));
  EXPECT_TRUE(dlg.isVisible());  // Enter does not close a skinned dialog
}

TEST_F(SampleDialog, AltAccessKeys) {
  PressKey(&dlg, Qt::Key_O, Qt::AltModifier);
  ProcessEvents();
  EXPECT_EQ(dlg.m_clicks, std::vector<int>{2});
  g_nLiveMenuCount = 1;
  PressKey(&dlg, Qt::Key_M, Qt::AltModifier);
  ProcessEvents();
  EXPECT_EQ(dlg.m_clicks, (std::vector<int>{2, 3}));
  EXPECT_TRUE(dlg.m_menu.m_bSelected);
  // A disabled element's key does nothing.
  dlg.m_button.m_bEnabled = false;
  PressKey(&dlg, Qt::Key_O, Qt::AltModifier);
  ProcessEvents();
  EXPECT_EQ(dlg.m_clicks.size(), 2u);
}

TEST_F(SampleDialog, FocusTakenByAChildWindowClearsTheFocusMarks) {
  Click(2);
  dlg.FireHoverTimer();
  EXPECT_TRUE(dlg.m_button.m_bFocusMark);      // the focus button holds the keyboard focus
  dlg.m_edit->setFocus(Qt::MouseFocusReason);  // as a click into the edit does
  dlg.FireHoverTimer();
  EXPECT_EQ(dlg.GetFocusedControl(), nullptr);
  PressKey(&dlg, Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(dlg.m_clicks, std::vector<int>{2});  // only the click itself
}

TEST_F(SampleDialog, HoverTimerRunsOnlyWhileThePointerIsOverTheWindow) {
  const QPoint away = dlg.mapToGlobal(QPoint(-100, -100));
  const QPoint inside = dlg.Centre(2);
  const auto enter = [&] {
    QCursor::setPos(dlg.mapToGlobal(inside));
    QEnterEvent event(inside, inside, dlg.mapToGlobal(inside));
    QApplication::sendEvent(&dlg, &event);
  };
  // Shown and untouched, the window runs no hover timer.
  QCursor::setPos(away);
  dlg.hide();
  ShowActive(&dlg);
  EXPECT_FALSE(dlg.HasTimer(kHoverTimer));
  // The pointer's entry starts it, and it runs while the pointer is over the window.
  enter();
  EXPECT_TRUE(dlg.HasTimer(kHoverTimer));
  MoveMouse(&dlg, inside);
  EXPECT_TRUE(dlg.m_button.m_bHover);
  dlg.TickHoverTimer();
  EXPECT_TRUE(dlg.HasTimer(kHoverTimer));
  // Once the pointer has left, one tick clears the looks and stops the timer.
  QCursor::setPos(away);
  dlg.TickHoverTimer();
  EXPECT_FALSE(dlg.m_button.m_bHover);
  EXPECT_FALSE(dlg.HasTimer(kHoverTimer));
  // A live menu keeps it running with the pointer away, so that its button closes with it.
  enter();
  QCursor::setPos(away);
  g_nLiveMenuCount = 1;
  dlg.TickHoverTimer();
  EXPECT_TRUE(dlg.HasTimer(kHoverTimer));
  // A hidden window stops it.
  dlg.hide();
  EXPECT_FALSE(dlg.HasTimer(kHoverTimer));
}

TEST_F(SampleDialog, APointerRestingOnTheWindowStopsTheHoverTimerUntilItMovesOrLeaves) {
  const QPoint inside = dlg.Centre(2);
  QCursor::setPos(dlg.mapToGlobal(QPoint(-100, -100)));
  dlg.hide();
  ShowActive(&dlg);
  QCursor::setPos(dlg.mapToGlobal(inside));
  QEnterEvent enter(inside, inside, dlg.mapToGlobal(inside));
  QApplication::sendEvent(&dlg, &enter);
  MoveMouse(&dlg, inside);
  ASSERT_TRUE(dlg.m_button.m_bHover);
  // The first tick sees the pointer arrive; two more with it at rest and the timer sleeps,
  // the look the pointer gave the button kept.
  dlg.TickHoverTimer();
  dlg.TickHoverTimer();
  EXPECT_TRUE(dlg.HasTimer(kHoverTimer));
  dlg.TickHoverTimer();
  EXPECT_FALSE(dlg.HasTimer(kHoverTimer));
  EXPECT_TRUE(dlg.m_button.m_bHover);
  // A move over the window starts it again.
  MoveMouse(&dlg, inside + QPoint(1, 0));
  EXPECT_TRUE(dlg.HasTimer(kHoverTimer));
  dlg.TickHoverTimer();
  dlg.TickHoverTimer();
  dlg.TickHoverTimer();
  ASSERT_FALSE(dlg.HasTimer(kHoverTimer));
  // So does its leaving, whose tick clears the look and stops.
  QCursor::setPos(dlg.mapToGlobal(QPoint(-100, -100)));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&dlg, &leave);
  EXPECT_TRUE(dlg.HasTimer(kHoverTimer));
  dlg.TickHoverTimer();
  EXPECT_FALSE(dlg.m_button.m_bHover);
  EXPECT_FALSE(dlg.HasTimer(kHoverTimer));
}

TEST_F(SampleDialog, EscapeDoesNotClose) {
  PressKey(&dlg, Qt::Key_Escape);
  ProcessEvents();
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(SampleDialog, TipsFollowTheElements) {
  MoveMouse(&dlg, dlg.Centre(2));
  EXPECT_EQ(dlg.m_strTip, QStringLiteral("同一提示"));
  EXPECT_EQ(dlg.m_rcTip, dlg.m_button.ClientRect());
  MoveMouse(&dlg, dlg.Centre(3));  // same text, another element: shown again for it
  EXPECT_EQ(dlg.m_rcTip, dlg.m_menu.ClientRect());
  MoveMouse(&dlg, dlg.Centre(4));  // no tip
  EXPECT_TRUE(dlg.m_strTip.isEmpty());
}

TEST_F(SampleDialog, ClickMessageWithWordInWParamIsIgnored) {
  dlg.SendMessage(WM_CONTROL_CLICK, 1, 2);
  dlg.SendMessage(WM_CONTROL_CLICK, 0x10000, 7);  // only the low word counts
  EXPECT_EQ(dlg.m_clicks, std::vector<int>{7});
}

TEST_F(SampleDialog, ChildActivateMessage) {
  dlg.SendMessage(WM_CHILD_ACTIVATE, 1, 0);
  EXPECT_EQ(dlg.m_activateCalls, 1);
  dlg.SendMessage(WM_CHILD_ACTIVATE, 1, 1);  // ends the dialog with 2 instead
  EXPECT_EQ(dlg.m_activateCalls, 1);
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(SampleDialog, RegistersForSkinChanges) {
  EXPECT_NE(std::find(g_skinWindows.begin(), g_skinWindows.end(), dlg.GetSafeHwnd()),
            g_skinWindows.end());
}

class CountingControl : public CExControl {
 public:
  explicit CountingControl(int* destroyed) : m_destroyed(destroyed) {}
  ~CountingControl() override { ++*m_destroyed; }
  int* m_destroyed;
};

TEST(SkinDialog, AddControlReplacesOwnedElements) {
  int destroyed = 0;
  {
    CSampleDlg dlg;
    CExControl member;
    dlg.AddControl(5, std::make_unique<CountingControl>(&destroyed));
    dlg.AddControl(5, std::make_unique<CountingControl>(&destroyed));
    EXPECT_EQ(destroyed, 1);
    dlg.AddControl(5, &member);  // a member element replaces the owned one
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(dlg.m_mapControls.at(5), &member);
    EXPECT_EQ(member.m_pOwner, &dlg);
    dlg.AddControl(6, nullptr);
    EXPECT_EQ(dlg.m_mapControls.count(6), 0u);
    dlg.AddControl(7, std::make_unique<CountingControl>(&destroyed));
  }
  EXPECT_EQ(destroyed, 3);
}

TEST(SkinDialog, DisableOthersEndsWhenHiddenAndEnablesAgain) {
  CSampleDlg other;
  other.Create();
  ShowActive(&other);
  CSampleDlg box;
  box.m_bDisableOthers = true;
  QTimer::singleShot(100, &box, [&] {
    EXPECT_FALSE(other.isEnabled());
    box.hide();
  });
  EXPECT_EQ(box.DoModal(), IDCANCEL);
  EXPECT_TRUE(other.isEnabled());
  EXPECT_EQ(std::find(g_skinWindows.begin(), g_skinWindows.end(), box.GetSafeHwnd()),
            g_skinWindows.end());
}

TEST(SkinDialog, EndDialogExGivesTheResultAndEnablesOthers) {
  CSampleDlg other;
  other.Create();
  ShowActive(&other);
  CSampleDlg box;
  box.m_bDisableOthers = true;
  QTimer::singleShot(50, &box, [&] {
    PressKey(&box, Qt::Key_Escape);  // Escape alone does not end it
    box.EndDialogEx(6);
  });
  EXPECT_EQ(box.DoModal(), 6);
  EXPECT_TRUE(other.isEnabled());
}

}  // namespace
