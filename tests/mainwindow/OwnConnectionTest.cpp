/*
 * Drives COwnConnection through a lost connection, the automatic logins after it, their success or
 * refusal, and forced sign-offs. A test calls a handler and advances a fake clock, which hands the
 * due timers back to the connection. The connection asks the restarter for a login, and the test
 * plays its outcome by calling OnLoginSucceeded or OnLoginFailed. Results are read from the
 * recorders, the tray and the global ConnectionState, which the tests also set by hand.
 */
#include <gtest/gtest.h>

#include <QPixmap>
#include <QRegularExpression>

#include <set>

#include "ConnectionValues.h"
#include "FakeTimerClock.h"
#include "MainWindowTimerIds.h"
#include "OwnConnection.h"
#include "RecordingConnectionCalls.h"
#include "RecordingContactModel.h"
#include "RecordingRestarter.h"
#include "SignInValues.h"
#include "TestTray.h"
#include "TrayIcon.h"

namespace {

const QString kElsewhere = QStringLiteral(
    "您的帐号在另一地点登录，您被迫下线。\r\n\r\n"
    "如果这不是您本人的操作，那么您的密码很有可能已经泄露，建议您修改密码。");
const QString kPasswordChanged = QStringLiteral("密码修改成功，请重新登录！");
const QString kPasswordReset = QStringLiteral(
    "很抱歉，由于您的密码已被修改等原因，出于安全考虑，您需要关闭并重新启动Pelquardo。");
const QString kModeSwitched =
    QStringLiteral("由于管理员切换了组织模式，您需要关闭并重新启动Pelquardo。");

class OwnConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SignInValues::SetProductDisplayName(QStringLiteral("Pelquardo"));
    ConnectionState = 3;
    tray.Add(nullptr);
    // Passes a due timer to the handler of its id. Without this callback time would pass but no
    // automatic login would start.
    clock.onTimer = [this](UINT_PTR id) {
      if (id == MainTimer::kRelogin) connection.OnReloginTimer();
      if (id == MainTimer::kConnecting) connection.OnConnectingTimer();
    };
  }
  // ConnectionState and SendQueue outlive the fixture, so what one test leaves in them would reach
  // the next.
  void TearDown() override {
    ConnectionState = 0;
    SendQueue.Clear();
  }

  FakeTimerClock clock;
  RecordingConnectionCalls calls;
  TestTray testTray;
  CTrayIcon& tray = testTray.icon;
  RecordingTrayBackend& backend = testTray.backend;
  RecordingRestarter restarter;
  RecordingContactModel contacts;
  // Built last and destroyed first, because it works on the calls, clock, tray and restarter
  // declared above it.
  COwnConnection connection{calls, clock, tray, restarter};
};

}  // namespace

TEST_F(OwnConnectionTest, LostConnectionShowsOfflineAndSignsInAgainOnTheReloginTimer) {
  tray.SetIconIndex(2);
  // The loss has to store the presence before it shows offline: calls.presence is 0 right
  // afterwards, yet the login 30000 ms later asks for 2.
  connection.OnConnectionLost();
  EXPECT_EQ(calls.presence, 0);
  EXPECT_EQ(calls.statusColumn, 6);
  EXPECT_EQ(calls.statusText, QStringLiteral("[离线]"));
  EXPECT_EQ(testTray.Shows(), kTrayOffline);
  EXPECT_EQ(tray.statusIndex, 0);
  EXPECT_EQ(contacts.markedOffline, 1);
  EXPECT_EQ(calls.Calls("HideLoginCountElements").size(), 1);
  EXPECT_EQ(calls.Calls("DisableLoginManagerRows").size(), 1);
  // The visitors' transfers asked for before the loss are answered by no one.
  EXPECT_EQ(calls.Calls("ForgetPendingTransfers").size(), 1);
  EXPECT_EQ(clock.Period(MainTimer::kRelogin), 30000u);

  clock.Advance(29999);
  EXPECT_TRUE(restarter.presences.empty());
  clock.Advance(1);
  EXPECT_EQ(restarter.presences, std::vector<int>{2});
  EXPECT_EQ(ConnectionState, 1);
  EXPECT_FALSE(clock.Armed(MainTimer::kRelogin));
  EXPECT_EQ(clock.Period(MainTimer::kConnecting), 300u);
  EXPECT_TRUE(connection.ReloginRunning());
  EXPECT_EQ(calls.Calls("ClearServerOfflineNotice").size(), 1);

  // While the login runs the tray alternates its offline and online icons.
  clock.Advance(300);
  // Which icon comes first is left open: the sets are equal only if two successive icons differ
  // and are these two, in either order.
  const int first = testTray.Shows();
  clock.Advance(300);
  EXPECT_EQ((std::set<int>{first, testTray.Shows()}), (std::set<int>{kTrayOffline, kTrayOnline}));

  ConnectionState = 3;
  connection.OnLoginSucceeded();
  EXPECT_EQ(calls.presence, 2);
  EXPECT_EQ(calls.statusColumn, 0);
  EXPECT_EQ(calls.statusText, QStringLiteral("[在线]"));
  EXPECT_EQ(calls.Calls("AnnounceOwnPresence"), QStringList{"AnnounceOwnPresence 2"});
  EXPECT_EQ(testTray.Shows(), kTrayOnline);
  EXPECT_FALSE(clock.Armed(MainTimer::kConnecting));
  EXPECT_FALSE(connection.ReloginRunning());
  EXPECT_EQ(connection.AttemptCount(), 0);
  EXPECT_EQ(contacts.fullListCleared, 1);
  for (const char* step : {"ReloadReceivedIds", "CollectSyncSince", "RefreshVisitorsAfterRelogin",
                           "SendVisitorSessionList", "EnableLoginManagerRows", "RefillLoginManager",
                           "ShowLastLoginNoticeAfterRelogin", "RefreshPublicGroupItems"}) {
    EXPECT_EQ(calls.Calls(QLatin1String(step)).size(), 1) << step;
  }
  clock.Advance(120000);
  EXPECT_EQ(restarter.presences.size(), 1u);
}

TEST_F(OwnConnectionTest, AwayIsRequestedAgainAndShownWhenEnoughIconsAreLoaded) {
  struct Case {
    int iconCount;
    bool pendingEmpty;
    bool trayShowsAway;
  };
  // Two loaded icons are enough for the away icon, one is not, and eight do not help while the
  // pending list is not empty. The presence and statusIndex become 1 in all three cases.
  for (const Case c : {Case{1, true, false}, Case{2, true, true}, Case{8, false, false}}) {
    calls.presence = 1;
    connection.OnConnectionLost();
    clock.Advance(30000);
    ASSERT_EQ(restarter.presences.back(), 1);
    tray.iconCount = c.iconCount;
    calls.pendingEmpty = c.pendingEmpty;
    // Emptied so that icons shown before the login succeeded do not count. The check below tests
    // for an empty list first, as a case may show none.
    backend.calls.clear();
    calls.calls.clear();
    ConnectionState = 2;
    connection.OnLoginSucceeded();
    EXPECT_EQ(calls.presence, 1);
    EXPECT_EQ(calls.Calls("AnnounceOwnPresence"), QStringList{"AnnounceOwnPresence 1"});
    EXPECT_EQ(calls.statusColumn, 3);
    EXPECT_EQ(calls.statusText, QStringLiteral("[离开]"));
    EXPECT_EQ(tray.statusIndex, 1);
    EXPECT_EQ(!backend.calls.empty() && testTray.Shows() == kTrayAway, c.trayShowsAway)
        << c.iconCount << " icons";
    tray.iconCount = kTrayIconCount;
    calls.pendingEmpty = true;
  }
}

TEST_F(OwnConnectionTest, RefusedAutomaticLoginsRetryLaterAndLaterUpToFiveMinutes) {
  connection.OnConnectionLost();
  // The wait grows by 30000 ms with each refusal up to 300000: the first gives 60000, the eighth
  // 270000, the ninth 300000, and the tenth would give 330000 but stays at the limit.
  const UINT expected[] = {60000,  90000,  120000, 150000, 180000, 210000,
                           240000, 270000, 300000, 300000, 300000, 300000};
  UINT delay = 30000;
  for (std::size_t attempt = 0; attempt < std::size(expected); ++attempt) {
    clock.Advance(delay);
    ASSERT_EQ(restarter.presences.size(), attempt + 1);
    ASSERT_TRUE(connection.AutomaticAttemptRunning());
    connection.OnLoginFailed(0, QStringLiteral("登录失败"));
    EXPECT_EQ(clock.Period(MainTimer::kRelogin), expected[attempt]) << "attempt " << attempt + 1;
    EXPECT_FALSE(clock.Armed(MainTimer::kConnecting));
    EXPECT_EQ(ConnectionState, 0);
    delay = expected[attempt];
  }
  // Each refusal carried a text, but no box appears for a login the user did not start.
  EXPECT_TRUE(calls.Calls("MessageBox").isEmpty());
  // 100000 steps of 30000 ms exceed a signed 32-bit number, so the limit must hold for large
  // counts too.
  EXPECT_EQ(COwnConnection::RetryDelayMs(100000), 300000u);
}

TEST_F(OwnConnectionTest, SecondLossRestartsTheWaitAndKeepsTheEarlierPresence) {
  calls.presence = 1;
  connection.OnConnectionLost();
  clock.Advance(30000);
  connection.OnLoginFailed(0, QString());
  ASSERT_EQ(connection.AttemptCount(), 1);
  clock.Advance(20000);
  // The refusal had armed 60000 ms, of which 40000 are left. The new loss starts over with 30000
  // ms, but must not store the offline presence it now finds over the earlier 1.
  connection.OnConnectionLost();  // still offline
  EXPECT_EQ(connection.AttemptCount(), 0);
  EXPECT_EQ(connection.PresenceToRequest(), 1);
  clock.Advance(29999);
  EXPECT_EQ(restarter.presences.size(), 1u);
  clock.Advance(1);
  EXPECT_EQ(restarter.presences, (std::vector<int>{1, 1}));
}

TEST_F(OwnConnectionTest, NoLoginWhileOneRunsOrAfterTheUserChoseAPresence) {
  connection.OnConnectionLost();
  calls.presence = 2;  // the user went online meanwhile
  // The presence is looked at again when the timer fires: it is no longer 0, so no login starts.
  // State 1 holds the login back in the same way further down.
  clock.Advance(30000);
  EXPECT_TRUE(restarter.presences.empty());
  EXPECT_FALSE(connection.ReloginTimerArmed());

  calls.presence = 2;
  connection.OnConnectionLost();
  ConnectionState = 1;  // a login of the user's runs
  clock.Advance(30000);
  EXPECT_TRUE(restarter.presences.empty());

  ConnectionState = 3;
  connection.OnConnectionLost();
  // The request is still recorded but cannot be carried out, so the attempt ends at once with
  // state 0 and no connecting timer.
  restarter.available = false;
  clock.Advance(30000);
  EXPECT_EQ(restarter.presences.size(), 1u);
  EXPECT_EQ(ConnectionState, 0);
  EXPECT_FALSE(connection.AutomaticAttemptRunning());
  EXPECT_FALSE(clock.Armed(MainTimer::kConnecting));
}

TEST_F(OwnConnectionTest, RefusalOfTheUsersLoginShowsItsTextUnlessEmpty) {
  struct Case {
    WPARAM reason;
    QString text;
    int answer;
    QStringList shown;
  };
  // An empty text brings no box. With reason 8 the answer decides only about the updater: 1 starts
  // it, 2 does not, and the program quits after both. With reason 0 the user just stays offline.
  const Case cases[] = {
      {0, QString(), 1, {}},
      {0, QStringLiteral("密码错误"), 1, {QStringLiteral("MessageBox 提示|密码错误|2|0|3")}},
      {8,
       QStringLiteral("请更新"),
       1,
       {QStringLiteral("MessageBox 提示|请更新|2|1|3"), QStringLiteral("StartUpdater 513"),
        QStringLiteral("QuitApplication")}},
      {8,
       QStringLiteral("请更新"),
       2,
       {QStringLiteral("MessageBox 提示|请更新|2|1|3"), QStringLiteral("QuitApplication")}},
  };
  for (const Case& c : cases) {
    calls.calls.clear();
    calls.messageBoxAnswer = c.answer;
    ConnectionState = 1;
    connection.OnLoginFailed(c.reason, c.text);
    // Joined by kind and not by time, so a case lists the box, then the updater, then the
    // quitting, whatever order the calls came in.
    QStringList shown =
        calls.Calls("MessageBox") + calls.Calls("StartUpdater") + calls.Calls("QuitApplication");
    EXPECT_EQ(shown, c.shown) << c.reason << " " << c.text.toStdString();
    EXPECT_EQ(ConnectionState, 0);
    EXPECT_EQ(calls.statusText, QStringLiteral("[离线]"));
    EXPECT_FALSE(connection.ReloginTimerArmed());
  }
}

TEST_F(OwnConnectionTest, SignOffShowsItsReasonWithTheChoicesItOffers) {
  struct Case {
    QString text;
    int answer;
    bool relogin;
    QStringList calls;  // of the kinds below, in order
  };
  // The text selects the dialog. For a login elsewhere, choosing relogin sets the status online. A
  // changed password goes offline before its notice and restarts only on answer 1. A reset
  // password needs answer 1 and the relogin choice together, as its two cases show. The last text
  // matches none of these and is shown as it came.
  const Case cases[] = {
      {kElsewhere,
       1,
       true,
       {"SignOffNotice relogin|" + kElsewhere, QStringLiteral("SetStatusOnline")}},
      {kElsewhere, 2, false, {"SignOffNotice relogin|" + kElsewhere}},
      {kPasswordChanged,
       1,
       false,
       {QStringLiteral("SetStatusOffline"), "SignOffNotice plain|" + kPasswordChanged,
        QStringLiteral("RestartProgram changeuser"), QStringLiteral("QuitApplication")}},
      {kPasswordChanged,
       2,
       false,
       {QStringLiteral("SetStatusOffline"), "SignOffNotice plain|" + kPasswordChanged}},
      {kPasswordReset,
       1,
       true,
       {"SignOffNotice relogin|" + kPasswordReset, QStringLiteral("RestartProgram changeuser"),
        QStringLiteral("QuitApplication")}},
      {kPasswordReset, 1, false, {"SignOffNotice relogin|" + kPasswordReset}},
      {QStringLiteral("您的帐号已被禁用"),
       1,
       false,
       {QStringLiteral("SignOffMessage 您的帐号已被禁用")}},
  };
  for (const Case& c : cases) {
    calls.calls.clear();
    calls.signOffAnswer = c.answer;
    calls.signOffRelogin = c.relogin;
    calls.presence = 2;
    ConnectionState = 3;
    connection.OnForcedOffline(c.text);
    // Keeps the calls in the order they came. A kind missing from this pattern goes unnoticed, so
    // a newly expected one must be added.
    const QStringList kinds =
        calls.calls.filter(QRegularExpression("^(SignOffNotice|SignOffMessage|MessageBox|SetStatus|"
                                              "RestartProgram|QuitApplication|MarkQuitting)"));
    EXPECT_EQ(kinds, c.calls) << c.text.toStdString() << " answer " << c.answer;
    EXPECT_EQ(calls.Calls("HideLoginPlaceRow").size(), 1);
    EXPECT_EQ(calls.statusText, QStringLiteral("[离线]"));
    EXPECT_FALSE(connection.ReloginTimerArmed());
  }
}

TEST_F(OwnConnectionTest, ModeSwitchIsToldOnceAndEndsAutomaticLogins) {
  calls.messageBoxAnswer = 2;
  connection.OnForcedOffline(kModeSwitched);
  EXPECT_EQ(calls.Calls("MessageBox"), QStringList{"MessageBox 提示|" + kModeSwitched + "|0|1|1"});
  ConnectionState = 3;
  connection.OnForcedOffline(kModeSwitched);
  EXPECT_EQ(calls.Calls("MessageBox").size(), 1);
  // A different notice after it still reaches the user.
  ConnectionState = 3;
  calls.signOffAnswer = 2;
  connection.OnForcedOffline(kElsewhere);
  EXPECT_EQ(calls.Calls("SignOffNotice").size(), 1);
  // No automatic login any more: the program must be restarted.
  ConnectionState = 3;
  connection.OnConnectionLost();
  // Twice the longest retry wait, so a timer armed in spite of the mode switch would have fired.
  clock.Advance(600000);
  EXPECT_TRUE(restarter.presences.empty());

  calls.calls.clear();
  calls.messageBoxAnswer = 1;
  // The first connection has told this notice already and would stay silent, so answer 1 needs a
  // new one. The clock's callback still leads to the fixture's connection.
  COwnConnection fresh(calls, clock, tray, restarter);
  ConnectionState = 3;
  fresh.OnForcedOffline(kModeSwitched);
  EXPECT_EQ(
      calls.calls.filter(QRegularExpression("^(MarkQuitting|RestartProgram|QuitApplication)")),
      (QStringList{"MarkQuitting", "RestartProgram changeuser", "QuitApplication"}));
}

TEST_F(OwnConnectionTest, SignOffDuringAnAutomaticAttemptEndsItQuietly) {
  connection.OnConnectionLost();
  clock.Advance(30000);
  ASSERT_TRUE(connection.AutomaticAttemptRunning());
  // In state 3 this text brings a notice, but during an automatic attempt it only ends the
  // attempt, clears the count and stops further retries.
  connection.OnForcedOffline(kElsewhere);
  EXPECT_FALSE(connection.AutomaticAttemptRunning());
  EXPECT_EQ(connection.AttemptCount(), 0);
  EXPECT_TRUE(calls.Calls("SignOffNotice").isEmpty());
  EXPECT_EQ(ConnectionState, 0);
  clock.Advance(600000);
  EXPECT_EQ(restarter.presences.size(), 1u);
}
