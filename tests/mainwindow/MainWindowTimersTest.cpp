#include <gtest/gtest.h>

#include <QPixmap>

#include <any>

#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "FakeDesktopProbe.h"
#include "FakeIdleTimeSource.h"
#include "FakeTimerClock.h"
#include "MainWindowTimerIds.h"
#include "MainWindowTimers.h"
#include "OwnConnection.h"
#include "ReceivedMessage.h"
#include "RecordingConnectionCalls.h"
#include "RecordingContactModel.h"
#include "RecordingRestarter.h"
#include "RecordingTimersHost.h"
#include "RecordingWindow.h"
#include "RestrictionState.h"
#include "SignInValues.h"
#include "TestTray.h"
#include "TrayIcon.h"
#include "UserSetup.h"

using namespace MainTimer;

namespace {

class MainWindowTimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.onTimer = [this](UINT_PTR id) { lastTickPassedOn = timers.OnTimer(id); };
  }
  void TearDown() override {
    UserSetup::Instance() = m_savedSetup;
    RestrictionState::SetTimeWindow(SignInTimeWindow{});
    ConnectionState = 0;
  }

  // Runs only this timer from now on.
  void RunOnly(UINT_PTR id) {
    for (const auto& [armed, period] : clock.ArmedTimers())
      clock.KillTimer(armed);
    clock.SetTimer(id, PeriodMs(id));
  }
  // One tick of timer 7 with the desktop reporting this idle time (seconds; -1 unknown).
  void TickIdle(int seconds) {
    idle.idleMs = seconds < 0 ? std::nullopt : std::optional<std::uint32_t>(seconds * 1000u);
    clock.Advance(1000);
  }

  UserSetup m_savedSetup = UserSetup::Instance();
  FakeTimerClock clock;
  RecordingTimersHost calls;
  FakeIdleTimeSource idle;
  FakeDesktopProbe desktop;
  TestTray testTray;
  CTrayIcon& tray = testTray.icon;
  RecordingTrayBackend& backend = testTray.backend;
  RecordingConnectionCalls connectionCalls;
  RecordingRestarter restarter;
  RecordingContactModel contacts;
  COwnConnection connection{connectionCalls, clock, tray, restarter};
  CMainWindowTimers timers{calls, clock, clock, idle, desktop, tray, connection};
  bool lastTickPassedOn = true;
};

}  // namespace

TEST_F(MainWindowTimersTest, InitialisationArmsItsTimersAndTheOneShotsFireOnce) {
  UserSetup::Instance().autoState = 0;
  UserSetup::Instance().useKey = 1;
  calls.initialised = false;
  // The updater check is armed on its own, first of all.
  timers.ArmUpdaterCheck();
  EXPECT_EQ(clock.ArmedTimers(), (std::map<UINT_PTR, UINT>{{20, 300000}}));
  timers.StartAtInitialisation(false);
  const std::map<UINT_PTR, UINT> expected{{1, 100},  {2, 500},     {7, 1000},
                                          {17, 800}, {20, 300000}, {28, 3600000},
                                          {31, 500}, {34, 2000},   {35, 1000}};
  EXPECT_EQ(clock.ArmedTimers(), expected);

  clock.Advance(5000);
  EXPECT_TRUE(calls.Calls("RegisterHotKeys").isEmpty());  // not initialised yet
  calls.initialised = true;
  clock.Advance(3600000);
  EXPECT_EQ(calls.Calls("RegisterHotKeys"), QStringList{"RegisterHotKeys warn"});
  EXPECT_EQ(calls.Calls("StartUpdater"), QStringList{"StartUpdater 528"});
  EXPECT_EQ(calls.Calls("CheckPersonalFolderSize").size(), 1);
  EXPECT_EQ(calls.Calls("ShowLastLoginNotice").size(), 1);
  for (const UINT_PTR once : {17, 20, 28, 34})
    EXPECT_FALSE(clock.Armed(once)) << once;
  for (const UINT_PTR always : {2, 7, 35})
    EXPECT_TRUE(clock.Armed(always)) << always;
  // The weather tip's timer sleeps until the pointer rests on the weather area, the message-box
  // pop-up's while no notice waits.
  EXPECT_FALSE(clock.Armed(kWeatherTip));
  EXPECT_FALSE(clock.Armed(kMessageBoxTip));
  // The docking timer sleeps while nothing can dock (the window is away from the top edge).
  EXPECT_FALSE(clock.Armed(1));

  FakeTimerClock other;
  CMainWindowTimers withShow(calls, other, other, idle, desktop, tray, connection);
  withShow.StartAtInitialisation(true);
  EXPECT_EQ(other.Period(kFeatureShow), 500u);
  EXPECT_EQ(PeriodMs(kRelogin), 30000u);
  EXPECT_EQ(PeriodMs(kConnecting), 300u);
  EXPECT_EQ(PeriodMs(kDockShown), 100u);
  EXPECT_EQ(PeriodMs(kWeatherHover), 300u);
  EXPECT_EQ(PeriodMs(kScreenCapture), 50u);
  EXPECT_EQ(PeriodMs(kRecordHandOver), 300u);
  EXPECT_EQ(PeriodMs(3), 0u);
}

TEST_F(MainWindowTimersTest, AutomaticAwayFollowsIdleTimeAndTheSettings) {
  struct Case {
    const char* what;
    int autoState, leaveState, nCancel;
    std::vector<int> idleSeconds;  // one reading per tick; -1: the desktop does not tell
    QStringList calls;
  };
  const QStringList away{"SetStatusAway", "UpdateOwnAvatar"};
  const QStringList offline{"SetStatusOffline", "UpdateOwnAvatar"};
  const QStringList back{"SetStatusOnline", "UpdateOwnAvatar"};
  const Case cases[] = {
      {"idle exactly the limit", 1, 1, 1, {299, 300}, {}},
      {"one second more: away", 1, 1, 1, {300, 301}, away},
      {"away stays while idle", 1, 1, 1, {301, 302, 303, 304}, away},
      {"back on input", 1, 1, 1, {301, 302, 0}, away + back},
      {"offline instead of away", 1, 0, 1, {301, 0}, offline + back},
      {"stays away with ncancel 0", 1, 1, 0, {301, 0, 0, 5}, away},
      {"automatic away off", 0, 1, 1, {5000, 5001}, {}},
      {"desktop silent, no input in the program", 1, 1, 1, {-1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTimerClock clock2;
    RecordingTimersHost calls2;
    CMainWindowTimers model(calls2, clock2, clock2, idle, desktop, tray, connection);
    clock2.onTimer = [&](UINT_PTR id) { model.OnTimer(id); };
    clock2.SetTimer(kLoginLimits, 1000);
    UserSetup::Instance().autoState = c.autoState;
    UserSetup::Instance().leaveState = c.leaveState;
    UserSetup::Instance().nCancel = c.nCancel;
    UserSetup::Instance().replayTime = 5;
    for (const int seconds : c.idleSeconds) {
      idle.idleMs = seconds < 0 ? std::nullopt : std::optional<std::uint32_t>(seconds * 1000u);
      clock2.Advance(1000);
    }
    EXPECT_EQ(calls2.calls, c.calls);
  }
}

TEST_F(MainWindowTimersTest, WithoutTheDesktopsIdleTimeTheProgramsOwnInputCounts) {
  UserSetup::Instance().replayTime = 1;
  RunOnly(kLoginLimits);
  idle.idleMs.reset();
  clock.Advance(60000);
  EXPECT_TRUE(calls.calls.isEmpty());
  clock.Advance(1000);  // 61 s without input
  EXPECT_EQ(calls.calls, (QStringList{"SetStatusAway", "UpdateOwnAvatar"}));
  EXPECT_TRUE(timers.AutoAway());
  clock.Advance(5000);
  timers.NoteProgramInput();
  clock.Advance(1000);
  EXPECT_EQ(calls.Calls("SetStatusOnline").size(), 1);
  EXPECT_FALSE(timers.AutoAway());
}

TEST_F(MainWindowTimersTest, LoginTimeWindowTakesTheAccountOffline) {
  struct Case {
    const char* what;
    SignInTimeWindow window;
    QDateTime now;
    int presence;
    bool offline;
  };
  const QDate monday(2026, 12, 14);
  const Case cases[] = {
      {"Monday only, on Monday",
       {true, 1, 1, 0, 0},
       QDateTime(monday, QTime(23, 59, 59)),
       2,
       false},
      {"Monday only, on Tuesday",
       {true, 1, 1, 0, 0},
       QDateTime(monday.addDays(1), QTime(0, 0)),
       2,
       true},
      {"Saturday to Monday, on Sunday",
       {true, 6, 1, 0, 0},
       QDateTime(monday.addDays(6), QTime(9, 0)),
       1,
       false},
      {"Saturday to Monday, on Wednesday",
       {true, 6, 1, 0, 0},
       QDateTime(monday.addDays(2), QTime(9, 0)),
       1,
       true},
      {"night shift at 23:00",
       {true, 1, 7, 79200, 21600},
       QDateTime(monday, QTime(23, 0)),
       2,
       false},
      {"night shift at noon", {true, 1, 7, 79200, 21600}, QDateTime(monday, QTime(12, 0)), 2, true},
      {"already offline", {true, 1, 1, 0, 0}, QDateTime(monday.addDays(1), QTime(0, 0)), 0, false},
  };
  UserSetup::Instance().autoState = 0;
  for (const Case& c : cases) {
    RunOnly(kLoginLimits);
    calls.calls.clear();
    calls.presence = c.presence;
    RestrictionState::SetTimeWindow(c.window);
    clock.SetLocalNow(c.now.addMSecs(-1000));  // the tick comes at c.now
    clock.Advance(1000);
    EXPECT_EQ(calls.Calls("SetStatusOffline").size(), c.offline ? 1 : 0) << c.what;
    EXPECT_EQ(calls.Calls("UpdateOwnAvatar").size(), c.offline ? 1 : 0) << c.what;
    EXPECT_EQ(lastTickPassedOn, !c.offline) << c.what;
  }
}

// After each look the login-time rule sleeps until something can fall due, at most a minute.
TEST_F(MainWindowTimersTest, LoginTimeRuleLooksAgainWhenSomethingFallsDue) {
  struct Case {
    const char* what;
    int autoState;
    int presence;
    SignInTimeWindow window;
    QTime now;
    int idleSeconds;
    UINT nextLookMs;
  };
  const SignInTimeWindow none{};
  const SignInTimeWindow office{true, 1, 7, 9 * 3600, 18 * 3600};
  const SignInTimeWindow night{true, 1, 7, 22 * 3600, 6 * 3600};
  const Case cases[] = {
      {"nothing to watch", 0, 2, none, QTime(10, 0), 0, 60000},
      {"automatic away due in 11 s", 1, 2, none, QTime(10, 0), 290, 11000},
      {"automatic away far off", 1, 2, none, QTime(10, 0), 10, 60000},
      {"away already: no automatic away", 1, 1, none, QTime(10, 0), 290, 60000},
      {"the window ends in 1.75 s", 0, 2, office, QTime(17, 59, 58, 250), 0, 1750},
      {"a window over midnight: the new day", 0, 2, night, QTime(23, 59, 30), 0, 30000},
      {"the window's edge before the away", 1, 2, office, QTime(17, 59, 40), 260, 20000},
      {"the away before the window's edge", 1, 2, office, QTime(17, 59, 40), 295, 6000},
      {"far from the window's edges", 0, 2, office, QTime(10, 0), 0, 60000},
      {"offline outside the window: every second", 0, 0, office, QTime(20, 0), 0, 1000},
  };
  UserSetup::Instance().replayTime = 5;
  const QDate monday(2026, 12, 14);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOnly(kLoginLimits);
    UserSetup::Instance().autoState = c.autoState;
    calls.presence = c.presence;
    RestrictionState::SetTimeWindow(c.window);
    idle.idleMs = c.idleSeconds * 1000u;
    clock.SetLocalNow(QDateTime(monday, c.now).addMSecs(-1000));  // the look comes at c.now
    clock.Advance(1000);
    EXPECT_EQ(clock.Period(kLoginLimits), c.nextLookMs);
  }
}

// Without input the automatic away comes at its second after a look a minute, not one a
// second; away, each second is looked at so that input brings the account back at once.
TEST_F(MainWindowTimersTest, AutomaticAwayComesAtItsMomentWithoutLookingEverySecond) {
  UserSetup::Instance().autoState = 1;
  UserSetup::Instance().replayTime = 5;
  idle.idleMs.reset();
  int looks = 0;
  clock.onTimer = [&](UINT_PTR id) {
    if (id == kLoginLimits) ++looks;
    timers.OnTimer(id);
  };
  RunOnly(kLoginLimits);
  clock.Advance(300000);
  EXPECT_TRUE(calls.calls.isEmpty());
  clock.Advance(1000);  // 301 s without input
  EXPECT_EQ(calls.calls, (QStringList{"SetStatusAway", "UpdateOwnAvatar"}));
  EXPECT_EQ(looks, 6);  // the first second, then once a minute until the away falls due
  looks = 0;
  clock.Advance(5000);
  EXPECT_EQ(looks, 5);
  timers.NoteProgramInput();
  clock.Advance(1000);
  EXPECT_EQ(calls.Calls("SetStatusOnline").size(), 1);
}

// A wall clock set forward past the window's end (or a machine resumed from sleep, whose timers
// stood still) is noticed at the next look, within a minute.
TEST_F(MainWindowTimersTest, AClockSetForwardPastTheWindowIsNoticedWithinAMinute) {
  UserSetup::Instance().autoState = 0;
  RestrictionState::SetTimeWindow(SignInTimeWindow{true, 1, 7, 9 * 3600, 18 * 3600});
  RunOnly(kLoginLimits);
  clock.SetLocalNow(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
  clock.Advance(1000);
  EXPECT_EQ(clock.Period(kLoginLimits), 60000u);
  clock.SetLocalNow(QDateTime(QDate(2026, 12, 14), QTime(18, 30)));
  clock.Advance(59000);
  EXPECT_TRUE(calls.Calls("SetStatusOffline").isEmpty());
  clock.Advance(1000);
  EXPECT_EQ(calls.Calls("SetStatusOffline").size(), 1);
  EXPECT_FALSE(lastTickPassedOn);
}

TEST_F(MainWindowTimersTest, FileIdCounterIsSavedWholeOnlyWhenItChanged) {
  RunOnly(kTrayHealth);
  calls.fileId = 5;
  clock.Advance(500);
  clock.Advance(500);
  calls.fileId = 0x100000007ULL;  // above 2^32
  clock.Advance(1500);
  EXPECT_EQ(calls.Calls("SaveFileIdCounter"),
            (QStringList{"SaveFileIdCounter 5", "SaveFileIdCounter 4294967303"}));
}

// A refused icon is added again at the looks at the notification area (once in 5 s), only
// while the area is there.
TEST_F(MainWindowTimersTest, RefusedTrayIconIsAddedAgainUntilTheDesktopTakesIt) {
  RunOnly(kTrayHealth);
  calls.presence = 2;
  clock.Advance(500);
  EXPECT_TRUE(backend.calls.empty());  // never added: nothing to repeat
  backend.accept = false;
  tray.Add(nullptr);
  backend.calls.clear();
  clock.Advance(5000);
  EXPECT_EQ(backend.Ops(), QStringLiteral("DAMM"));
  clock.Advance(5000);
  EXPECT_EQ(backend.Ops(), QStringLiteral("DAMMDAMM"));
  backend.accept = true;
  clock.Advance(4500);
  EXPECT_EQ(backend.Ops(), QStringLiteral("DAMMDAMM"));  // not between the looks
  clock.Advance(500);
  EXPECT_EQ(tray.addResult, 1);
  EXPECT_EQ(testTray.Shows(), kTrayOnline);
  EXPECT_EQ(backend.last.tip, QStringLiteral("alice"));
  clock.Advance(10000);
  EXPECT_EQ(backend.Ops(), QStringLiteral("DAMMDAMMDAMM"));
}

// Without a notification area (a desktop without a tray) a refused icon waits for one: it is
// not added again, nor logged, at every tick.
TEST_F(MainWindowTimersTest, RefusedTrayIconWaitsForTheNotificationArea) {
  RunOnly(kTrayHealth);
  backend.available = false;
  backend.accept = false;
  tray.Add(nullptr);
  backend.calls.clear();
  clock.Advance(30000);
  EXPECT_EQ(backend.Ops(), QString());
  backend.available = true;
  backend.accept = true;
  clock.Advance(5000);
  EXPECT_EQ(tray.addResult, 1);
  EXPECT_EQ(backend.Ops().left(2), QStringLiteral("DA"));
}

// The desktop's panel restarting takes the icon with it: once the notification area is there
// again the main window puts the icon in anew, once, and only an icon that was added.
// The area is asked at the first tick and then once in 5 s (a round trip to the display server),
// not at every frame of the tray's flashing.
TEST_F(MainWindowTimersTest, TrayIconIsPutInAgainWhenTheNotificationAreaComesBack) {
  RunOnly(kTrayHealth);
  backend.available = false;
  clock.Advance(500);
  backend.available = true;
  clock.Advance(5000);
  EXPECT_TRUE(calls.Calls("ReAddTrayIcon").isEmpty());  // never added

  tray.Add(nullptr);
  backend.available = false;
  clock.Advance(5000);
  clock.Advance(5000);
  EXPECT_TRUE(calls.Calls("ReAddTrayIcon").isEmpty());  // gone: nothing to put it into
  backend.available = true;
  clock.Advance(4500);
  EXPECT_TRUE(calls.Calls("ReAddTrayIcon").isEmpty());  // not asked again yet
  clock.Advance(500);
  EXPECT_EQ(calls.Calls("ReAddTrayIcon"), QStringList{"ReAddTrayIcon"});
  clock.Advance(10000);
  EXPECT_EQ(calls.Calls("ReAddTrayIcon"), QStringList{"ReAddTrayIcon"});
}

TEST_F(MainWindowTimersTest, TrayFlashesThePictureOfTheOldestPendingConversation) {
  QPixmap senderPicture(16, 16);
  senderPicture.fill(Qt::black);
  const QIcon sender(senderPicture);
  struct Case {
    const char* what;
    PendingHead head;
    bool havePicture;
    int blinkMode;
  };
  const Case cases[] = {
      {"system notice", {"a", 4, 0, 1}, true, 6},
      {"verification", {"b", 12, 0, 1}, true, 7},
      {"special picture -1", {"c", 1, -1, 1}, true, 2},
      {"special picture -2", {"d", 1, -2, 1}, true, 5},
      {"sender's picture", {"e", 1, 10000, 1}, true, 3},
      {"no picture", {"f", 1, 3, 1}, false, 2},
  };
  tray.Add(nullptr);
  RunOnly(kTrayHealth);
  for (const Case& c : cases) {
    tray.blinking = 1;
    calls.pending = c.head;
    calls.senderIcon = c.havePicture ? sender : QIcon();
    clock.Advance(500);
    EXPECT_EQ(tray.blinkMode, c.blinkMode) << c.what;
    EXPECT_EQ(testTray.Shows(), kTrayBlank) << c.what;
    clock.Advance(500);
    EXPECT_EQ(testTray.Shows(), c.blinkMode) << c.what;
  }
  EXPECT_EQ(tray.icons[kTraySender].cacheKey(), sender.cacheKey());

  // Nothing pending any more: the status icon returns.
  tray.statusIndex = 1;
  calls.pending.reset();
  clock.Advance(500);
  EXPECT_EQ(tray.blinking, 0);
  EXPECT_EQ(testTray.Shows(), kTrayAway);
  backend.calls.clear();
  clock.Advance(500);
  EXPECT_TRUE(backend.calls.empty());

  // While a re-login runs the tray shows the connecting animation alone.
  calls.pending = PendingHead{"g", 4, 0, 1};
  tray.blinking = 1;
  tray.blinkMode = 0;
  connection.SignInAgain(2);
  clock.KillTimer(kConnecting);
  clock.Advance(500);
  EXPECT_EQ(tray.blinkMode, 0);
}

TEST_F(MainWindowTimersTest, QueuedRecordsReachTheMainWindowOnePerTickOldestFirst) {
  ScopedMainWindow main;
  std::vector<QString> arrived;
  main.window().Accept(kMsgReceivedMessage, [&](RecordedMessage&, WPARAM, LPARAM lParam) {
    if (const auto record = kMsgReceivedMessage.Take(lParam)) arrived.push_back(record->content);
  });
  calls.mainWindow = main.handle();
  auto record = [](const char* content) {
    auto message = std::make_unique<ReceivedMessage>();
    message->content = QString::fromLatin1(content);
    return message;
  };
  timers.QueueIncoming(record("first"));
  clock.Advance(100);
  timers.QueueIncoming(nullptr);
  timers.QueueIncoming(record("second"));
  EXPECT_EQ(clock.Period(kRecordHandOver), 300u);
  clock.Advance(200);  // 300 ms after the first was queued
  ASSERT_TRUE(DrainPostQueue());
  EXPECT_EQ(arrived, std::vector<QString>{"first"});
  clock.Advance(300);  // the null entry goes without a message
  ASSERT_TRUE(DrainPostQueue());
  EXPECT_EQ(arrived.size(), 1u);
  clock.Advance(300);
  ASSERT_TRUE(DrainPostQueue());
  EXPECT_EQ(arrived, (std::vector<QString>{"first", "second"}));
  EXPECT_FALSE(clock.Armed(kRecordHandOver));
  EXPECT_EQ(timers.QueuedIncoming(), 0u);
}

TEST_F(MainWindowTimersTest, DockedWindowHidesAndReturnsWithThePointer) {
  UserSetup::Instance().autoHide = 1;
  UserSetup::Instance().front = 0;
  calls.window = DockRect{100, 0, 400, 300};
  RunOnly(kDock);
  desktop.cursor = QPoint(50, 50);
  clock.Advance(100);
  EXPECT_EQ(calls.calls, (QStringList{"MoveWindow -298 2", "Topmost"}));
  desktop.cursor = QPoint(150, 1);
  clock.Advance(100);
  EXPECT_EQ(calls.calls.mid(2), (QStringList{"MoveWindow 0 620", "NotTopmost"}));

  // Shown from the tray: waits for the pointer or another window in front.
  timers.WatchShownDockedWindow();
  EXPECT_FALSE(clock.Armed(kDock));
  desktop.cursor = QPoint(50, 700);
  desktop.foreground = calls.mainWindow;
  clock.Advance(500);
  EXPECT_TRUE(clock.Armed(kDockShown));
  desktop.foreground = HWND{};
  clock.Advance(100);
  EXPECT_FALSE(clock.Armed(kDockShown));
  EXPECT_EQ(clock.Period(kDock), 100u);

  UserSetup::Instance().autoHide = 0;
  calls.calls.clear();
  clock.Advance(1000);
  EXPECT_TRUE(calls.calls.isEmpty());
}

TEST_F(MainWindowTimersTest, DockingSleepsAwayFromTheEdgeAndWhileHiddenAtRest) {
  UserSetup::Instance().autoHide = 1;
  UserSetup::Instance().front = 0;
  // Away from the top edge nothing can dock: the timer sleeps until the window moves.
  calls.window = DockRect{100, 40, 400, 740};
  desktop.cursor = QPoint(800, 500);
  RunOnly(kDock);
  clock.Advance(100);
  EXPECT_FALSE(clock.Armed(kDock));
  // Moved to the edge: it hides, and hidden with the pointer away it sleeps again.
  calls.window = DockRect{100, 0, 400, 300};
  timers.WakeDock();
  clock.Advance(100);
  EXPECT_EQ(calls.calls, (QStringList{"MoveWindow -298 2", "Topmost"}));
  clock.Advance(100);
  EXPECT_FALSE(clock.Armed(kDock));
  // The pointer enters the edge it left on the screen: the window comes back.
  desktop.cursor = QPoint(150, 1);
  timers.WakeDock();
  clock.Advance(100);
  EXPECT_EQ(calls.calls.mid(2), (QStringList{"MoveWindow 0 620", "NotTopmost"}));
  EXPECT_TRUE(clock.Armed(kDock));
  UserSetup::Instance().autoHide = 0;
}

// A desktop that keeps a window's top part on the screen (as window managers do) leaves the
// hidden window lower than asked: it is asked once more, then left where the desktop holds it,
// until the pointer comes onto it.
TEST_F(MainWindowTimersTest, DockedWindowHeldByTheDesktopIsNotMovedAgain) {
  UserSetup::Instance().autoHide = 1;
  UserSetup::Instance().front = 0;
  calls.window = DockRect{0, 0, 309, 687};
  calls.desktopMinBottom = 69;
  RunOnly(kDock);
  desktop.cursor = QPoint(800, 500);
  clock.Advance(2000);
  EXPECT_EQ(calls.calls, (QStringList{"MoveWindow -685 2", "Topmost"}));
  EXPECT_EQ(calls.window, (DockRect{0, -618, 309, 69}));

  desktop.cursor = QPoint(150, 30);
  clock.Advance(1000);
  EXPECT_EQ(calls.calls.mid(2), (QStringList{"MoveWindow 0 687", "NotTopmost"}));
  desktop.cursor = QPoint(800, 500);
  clock.Advance(1000);
  EXPECT_EQ(calls.calls.mid(4), (QStringList{"MoveWindow -685 2", "Topmost"}));
  UserSetup::Instance().autoHide = 0;
}

TEST_F(MainWindowTimersTest, WeatherTipShowsOverItsAreaAndHidesAwayFromIt) {
  calls.window = DockRect{100, 40, 400, 740};
  desktop.underCursor = calls.mainWindow;
  // Before the pointer rested on the area there is no tip to hide.
  desktop.cursor = QPoint(0, 0);
  RunOnly(kWeatherTip);
  clock.Advance(1000);
  EXPECT_TRUE(calls.Calls("HideWeatherTip").isEmpty());
  EXPECT_FALSE(clock.Armed(kWeatherTip));  // it sleeps with nothing to hide
  struct Case {
    QPoint cursor;
    bool inside;
  };
  // The area spans x 342 ... 390 and y 75 ... 123, bounds included.
  const Case cases[] = {{{342, 75}, true},   {{390, 123}, true}, {{341, 100}, false},
                        {{391, 100}, false}, {{360, 74}, false}, {{360, 124}, false}};
  for (const Case& c : cases) {
    calls.calls.clear();
    desktop.cursor = c.cursor;
    timers.OnPointerRestsOnWeather();
    clock.Advance(300);
    EXPECT_EQ(calls.Calls("ShowWeatherTip").size(), c.inside ? 1 : 0)
        << c.cursor.x() << "," << c.cursor.y();
    EXPECT_FALSE(clock.Armed(kWeatherHover));
    // The rest on the area woke the timer that hides the tip.
    EXPECT_TRUE(clock.Armed(kWeatherTip));
    clock.Advance(500);
    EXPECT_EQ(calls.Calls("HideWeatherTip").size(), c.inside ? 0 : 1);
    EXPECT_EQ(timers.WeatherHover(), c.inside);
    // Once the tip hid, the timer sleeps again.
    EXPECT_EQ(clock.Armed(kWeatherTip), c.inside);
    clock.KillTimer(kWeatherTip);
  }
  // Over the tip itself it stays.
  calls.calls.clear();
  calls.weatherTipUnderCursor = true;
  desktop.cursor = QPoint(0, 0);
  RunOnly(kWeatherTip);
  clock.Advance(500);
  EXPECT_TRUE(calls.calls.isEmpty());
}

TEST_F(MainWindowTimersTest, MessageBoxPopupFollowsThePointerOnTheTray) {
  struct Case {
    const char* what;
    bool pending, shown;
    QPoint cursor;
    QStringList calls;
  };
  calls.trayCursor = QPoint(900, 990);
  calls.tipRect = DockRect{800, 800, 1000, 980};
  const Case cases[] = {
      {"hidden, pointer on the tray", true, false, {900, 990}, {"PlaceMessageBoxTip"}},
      {"hidden, pointer where the pop-up would be", true, false, {850, 850}, {}},
      {"hidden, pointer elsewhere", true, false, {10, 10}, {}},
      {"shown, pointer on the tray", true, true, {900, 990}, {"RefreshMessageBoxTip"}},
      {"shown, pointer in the pop-up", true, true, {850, 850}, {"RefreshMessageBoxTip"}},
      {"shown, pointer elsewhere", true, true, {10, 10}, {"HideMessageBoxTip"}},
      {"nothing pending", false, true, {900, 990}, {"HideMessageBoxTip"}},
  };
  RunOnly(kMessageBoxTip);
  for (const Case& c : cases) {
    calls.calls.clear();
    calls.pending =
        c.pending ? std::optional<PendingHead>(PendingHead{"k", 1, 0, 1}) : std::nullopt;
    calls.tipShown = c.shown;
    desktop.cursor = c.cursor;
    clock.Advance(500);
    EXPECT_EQ(calls.calls, c.calls) << c.what;
    // The timer runs while notices wait and sleeps once none does.
    EXPECT_EQ(clock.Armed(kMessageBoxTip), c.pending) << c.what;
  }
  // A notice wakes it.
  calls.pending = PendingHead{"k", 1, 0, 1};
  timers.WakeMessageBoxTip();
  EXPECT_EQ(clock.Period(kMessageBoxTip), 500u);
  calls.calls.clear();
  calls.tipExists = false;
  clock.Advance(500);
  EXPECT_TRUE(calls.calls.isEmpty());
}

// Where the tray's place is not known (no tray area, no pointer report from the tray), the
// pointer is never found on it: the hidden pop-up's timer sleeps without asking for the
// pointer, and the tray's health tick wakes it once the tray reports the pointer.
TEST_F(MainWindowTimersTest, MessageBoxPopupSleepsWhileTheTraysPlaceIsUnknown) {
  for (const auto& [armed, period] : clock.ArmedTimers())
    clock.KillTimer(armed);
  clock.SetTimer(kTrayHealth, PeriodMs(kTrayHealth));
  timers.WakeMessageBoxTip();
  calls.pending = PendingHead{"k", 1, 0, 1};
  desktop.cursor = QPoint(900, 990);
  const int asked = desktop.cursorAsks;
  clock.Advance(500);
  EXPECT_FALSE(clock.Armed(kMessageBoxTip));
  clock.Advance(5000);
  EXPECT_FALSE(clock.Armed(kMessageBoxTip));
  EXPECT_EQ(desktop.cursorAsks, asked);
  EXPECT_FALSE(calls.calls.contains(QStringLiteral("PlaceMessageBoxTip")));

  // The tray's place, a round trip to the display server, is asked once in 5 s.
  calls.trayCursor = QPoint(900, 990);
  clock.Advance(4500);
  EXPECT_FALSE(clock.Armed(kMessageBoxTip));
  clock.Advance(500);
  ASSERT_TRUE(clock.Armed(kMessageBoxTip));
  EXPECT_EQ(clock.Period(kMessageBoxTip), 500u);
  clock.Advance(500);
  EXPECT_TRUE(calls.calls.contains(QStringLiteral("PlaceMessageBoxTip")));

  // A pop-up shown (a click on the tray opens it) is followed with the place unknown, and
  // hides once the pointer leaves it.
  calls.trayCursor = QPoint(-1, -1);
  calls.tipShown = true;
  calls.tipRect = DockRect{800, 800, 1000, 980};
  desktop.cursor = QPoint(850, 850);
  calls.calls.clear();
  clock.Advance(500);
  EXPECT_TRUE(calls.calls.contains(QStringLiteral("RefreshMessageBoxTip")));
  EXPECT_TRUE(clock.Armed(kMessageBoxTip));
  desktop.cursor = QPoint(10, 10);
  clock.Advance(500);
  EXPECT_TRUE(calls.calls.contains(QStringLiteral("HideMessageBoxTip")));
}

TEST_F(MainWindowTimersTest, TheMessageBoxButtonFollowsTheBoxWithoutATimer) {
  // Initialisation shows what waits already; after that the box tells of its changes and no
  // timer of the window looks at it.
  calls.messageBoxEntries = true;
  timers.StartAtInitialisation(false);
  EXPECT_EQ(calls.Calls("MessageBoxButtonFrame"), QStringList{"MessageBoxButtonFrame 3"});
  calls.calls.clear();
  calls.messageBoxEntries = false;
  const std::map<UINT_PTR, UINT> armed = clock.ArmedTimers();
  for (const auto& [id, period] : armed) {
    RunOnly(id);
    clock.Advance(period);
  }
  EXPECT_TRUE(calls.Calls("MessageBoxButtonFrame").isEmpty());
  timers.ShowMessageBoxEntries();
  calls.messageBoxEntries = true;
  timers.ShowMessageBoxEntries();
  EXPECT_EQ(calls.Calls("MessageBoxButtonFrame"),
            (QStringList{"MessageBoxButtonFrame 0", "MessageBoxButtonFrame 3"}));
}

TEST_F(MainWindowTimersTest, SmallerTimersCallWhatTheyStand) {
  RunOnly(kVoiceEngine);
  calls.presence = 0;
  clock.Advance(1000);
  calls.presence = 1;
  clock.Advance(1000);
  calls.voiceReady = false;
  clock.Advance(1000);
  EXPECT_EQ(calls.Calls(".*VoiceEngine"), (QStringList{"ReleaseVoiceEngine", "PollVoiceEngine"}));
  // Without an engine the tick sleeps; the engine's start wakes it.
  EXPECT_FALSE(clock.Armed(kVoiceEngine));
  calls.voiceReady = true;
  timers.WakeVoiceEngine();
  EXPECT_EQ(clock.Period(kVoiceEngine), 1000u);
  clock.Advance(1000);
  EXPECT_EQ(calls.Calls(".*VoiceEngine").size(), 3);

  clock.KillTimer(kVoiceEngine);
  timers.StartScreenCaptureSoon();
  EXPECT_EQ(clock.Period(kScreenCapture), 50u);
  clock.Advance(500);
  EXPECT_EQ(calls.Calls("RunScreenCapture").size(), 1);

  RunOnly(kFeatureShow);
  calls.featureShow = HWND{9};
  calls.featureShowRect = DockRect{0, 0, 200, 200};
  desktop.cursor = QPoint(20, 20);
  desktop.underCursor = HWND{9};
  clock.Advance(500);
  desktop.underCursor = calls.mainWindow;  // another window covers the show there
  clock.Advance(500);
  calls.featureShow = HWND{};
  clock.Advance(500);
  EXPECT_EQ(calls.Calls(".*Slides"), (QStringList{"PauseSlides", "RunSlides"}));
  EXPECT_FALSE(clock.Armed(kFeatureShow));
}
