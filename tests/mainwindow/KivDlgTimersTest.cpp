// The main window's timers as the window runs them: the updater check armed by the opening
// itself, the docked window kept in front while it hides, the tray flashing the sender's
// picture of the newest pending conversation, and flashing only once set to; the message-box
// button following the box without a timer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QWidget>

#include "ChatWindows.h"
#include "MainPanelElements.h"
#include "MainPanelFixture.h"
#include "MainWindowTimerIds.h"
#include "MainWindowTimers.h"
#include "PendingNotices.h"
#include "TrayIcon.h"
#include "TrayIconTable.h"

namespace {

class KivDlgTimersTest : public MainPanelFixture {
 protected:
  void SetUp() override {
    MainPanelFixture::SetUp();
    m_clock.onTimer = [this](UINT_PTR id) { m_window.ConnectionSide().Timers()->OnTimer(id); };
  }
};

TEST_F(KivDlgTimersTest, TheOpeningArmsTheUpdaterCheck) {
  // The timers started before the window opened: the updater check waits for the opening.
  EXPECT_FALSE(m_clock.Armed(MainTimer::kUpdater));
  EXPECT_TRUE(m_clock.Armed(MainTimer::kDock));
  Open();
  EXPECT_EQ(m_clock.Period(MainTimer::kUpdater), 300000u);
}

// Hidden at the top edge the window stays in front of the others, so that its last two pixel
// rows can be reached; back in view it no longer is (the "front" setting is off).
TEST_F(KivDlgTimersTest, TheDockedWindowIsKeptInFrontWhileItHides) {
  UserSetup::Instance().autoHide = 1;
  UserSetup::Instance().front = 0;
  Open();
  m_window.move(200, 0);
  ASSERT_EQ(m_window.frameGeometry().top(), 0);
  m_desktop.cursor = QPoint(5, 900);
  m_clock.Advance(100);
  EXPECT_EQ(m_window.frameGeometry().bottom() + 1, 2);
  EXPECT_TRUE(m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(m_window.isVisible());
  m_desktop.cursor = QPoint(300, 1);
  m_clock.Advance(100);
  EXPECT_EQ(m_window.frameGeometry().top(), 0);
  EXPECT_FALSE(m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  UserSetup::Instance().autoHide = 0;
}

// Counts the paint events of a window and everything in it.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& window) {
    window.installEventFilter(this);
    for (QWidget* child : window.findChildren<QWidget*>())
      child->installEventFilter(this);
  }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

// Hidden at the top edge, or shown there under the pointer, the window is not moved or drawn
// again at every tick of the docking timer.
TEST_F(KivDlgTimersTest, ADockedWindowAtRestIsNotRedrawn) {
  UserSetup::Instance().autoHide = 1;
  UserSetup::Instance().front = 0;
  Open();
  m_window.move(200, 0);
  m_desktop.cursor = QPoint(5, 900);
  m_clock.Advance(100);
  ASSERT_EQ(m_window.frameGeometry().bottom() + 1, 2);
  const PaintCounter hidden(m_window);
  m_clock.Advance(3000);
  EXPECT_EQ(hidden.count, 0);
  EXPECT_EQ(m_window.frameGeometry().bottom() + 1, 2);

  // The pointer enters the edge the hidden window leaves on the screen.
  m_desktop.cursor = QPoint(300, 1);
  QEnterEvent enter(QPointF(100, 1), QPointF(300, 1), QPointF(300, 1));
  QApplication::sendEvent(&m_window, &enter);
  m_clock.Advance(100);
  ASSERT_EQ(m_window.frameGeometry().top(), 0);
  const PaintCounter shown(m_window);
  m_clock.Advance(3000);
  EXPECT_EQ(shown.count, 0);
  UserSetup::Instance().autoHide = 0;
}

TEST_F(KivDlgTimersTest, TheTrayFlashesTheSendersPicture) {
  Open();
  CTrayIcon& tray = m_window.Desktop().Tray().Icon();
  const QString key = m_window.OpenChatWindows().Register(0, static_cast<HWND>(5));
  m_window.Pending().AddPendingNotice(1, 7, 1, 100, key, 0, 0, QStringLiteral("Li"));
  m_clock.Advance(500);
  EXPECT_EQ(tray.blinkMode, 3);
  ASSERT_FALSE(tray.icons[kTraySender].isNull());
  EXPECT_EQ(tray.icons[kTraySender].pixmap(16, 16).size(), QSize(16, 16));
}

// A message for a hidden conversation leaves its notice pending and sets the tray-flashing
// flag: the icon blinks on every tick until the notices are gone, which clears the flag.
TEST_F(KivDlgTimersTest, AMessageForAHiddenWindowSetsTheTrayFlashingUntilItIsRead) {
  Open();
  CTrayIcon& tray = m_window.Desktop().Tray().Icon();
  ChatWindows& windows = m_window.OpenChatWindows();
  const auto window = static_cast<HWND>(5);
  const QString key = windows.Register(0, window);
  m_window.Pending().QueueSingleChatNotice(7, 100, key, 1);
  m_clock.Advance(500);
  EXPECT_EQ(tray.blinking, 0);
  windows.PresentChatWindow({window, key}, false, {false, false});
  EXPECT_EQ(tray.blinking, 1);
  const int phase = tray.blinkPhase;
  m_clock.Advance(500);
  EXPECT_NE(tray.blinkPhase, phase);
  m_clock.Advance(500);
  EXPECT_EQ(tray.blinkPhase, phase);
  windows.RemoveUnreadSessionKey(key, true, true, true, false);
  m_clock.Advance(500);
  EXPECT_EQ(tray.blinking, 0);
}

}  // namespace

// The message-box pop-up's timer sleeps while no notice waits: the first notice wakes it, and
// it sleeps again at the tick after the last notice went.
TEST_F(KivDlgTimersTest, TheMessageBoxPopupTimerRunsOnlyWhileNoticesWait) {
  Open();
  m_window.Desktop().SetTrayCursorPos(QPoint(900, 990));
  m_clock.Advance(500);
  EXPECT_FALSE(m_clock.Armed(MainTimer::kMessageBoxTip));
  ChatWindows& windows = m_window.OpenChatWindows();
  const QString key = windows.Register(0, static_cast<HWND>(5));
  m_window.Pending().QueueSingleChatNotice(7, 100, key, 1);
  EXPECT_EQ(m_clock.Period(MainTimer::kMessageBoxTip), 500u);
  m_clock.Advance(500);
  EXPECT_TRUE(m_clock.Armed(MainTimer::kMessageBoxTip));
  windows.RemoveUnreadSessionKey(key, true, true, true, false);
  ASSERT_TRUE(m_window.Pending().Notices().empty());
  m_clock.Advance(500);
  EXPECT_FALSE(m_clock.Armed(MainTimer::kMessageBoxTip));
}

// The message-box button shows whether anything waits from the box's own reports: no timer of
// the window looks at the box, and a burst of reports redraws the button once, after it.
TEST_F(KivDlgTimersTest, TheMessageBoxButtonFollowsTheBoxsReportsAlone) {
  Open();
  ProcessEvents();
  const QRect button = m_window.Element(MainElement::kMessageBox).ClientRect();
  ASSERT_FALSE(button.isEmpty());
  const QImage empty = Grab(&m_window).copy(button);
  MessageBoxEntryStandIn& box = m_standIns.MessageBoxEntries();
  box.hasEntries = true;
  // Time alone changes nothing.
  m_clock.Advance(5000);
  ProcessEvents();
  EXPECT_EQ(Grab(&m_window).copy(button), empty);
  // Told, the button shows the waiting look once the posted turn has run.
  m_window.MessageBoxChanged();
  m_window.MessageBoxChanged();
  ASSERT_TRUE(DrainPostedMessages());
  const QImage waiting = Grab(&m_window).copy(button);
  EXPECT_NE(waiting, empty);
  SaveScreenshot(Grab(&m_window), QStringLiteral("main-window-message-box-waiting"));
  box.hasEntries = false;
  m_clock.Advance(5000);
  ProcessEvents();
  EXPECT_EQ(Grab(&m_window).copy(button), waiting);
  m_window.MessageBoxChanged();
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(Grab(&m_window).copy(button), empty);
}

// The program without a voice engine runs no voice tick after its first.
TEST_F(KivDlgTimersTest, WithoutAVoiceEngineItsTickSleeps) {
  Open();
  EXPECT_TRUE(m_clock.Armed(MainTimer::kVoiceEngine));
  m_clock.Advance(1000);
  EXPECT_FALSE(m_clock.Armed(MainTimer::kVoiceEngine));
}
