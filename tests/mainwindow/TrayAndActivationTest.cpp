// The main window's tray icon (its tip, putting it in again, its callback) and the requests of
// other processes: a second start for the account and a request to quit.

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <thread>

#include "AccountInstance.h"
#include "AppGlobals.h"
#include "AppPaths.h"
#include "ContactInfo.h"
#include "GeneratedSkin.h"
#include "InstanceChannel.h"
#include "InstanceRequests.h"
#include "MainTray.h"
#include "NamedMutex.h"
#include "RecordingMainWindowCalls.h"
#include "RecordingTrayBackend.h"
#include "RecordingWindow.h"
#include "Sqlite.h"
#include "TestSupport.h"

namespace {

TEST(MainTray, TheTipFollowsTheAccountKind) {
  struct Case {
    const char* name;
    bool mailStyle;
    const char* extraText;
    const char* tip;
  };
  const Case cases[] = {
      {"mail-style account", true, "销售部 爱丽丝", "alice@demo.pelquardo"},
      {"extra text", false, "销售部 爱丽丝", "销售部 爱丽丝"},
      {"no extra text", false, "", "alice"},
  };
  for (const Case& c : cases) {
    ContactInfo own;
    own.m_strAccount = QStringLiteral("alice@demo.pelquardo");
    own.EditDetails().m_strReserved = QString::fromUtf8(c.extraText);
    EXPECT_EQ(CMainTray::TipText(own, c.mailStyle, QStringLiteral("alice")),
              QString::fromUtf8(c.tip))
        << c.name;
  }
}

class MainTrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_strIconIndexPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicoindex.ini"));
    g_strIconDataPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicodata"));
    auto backend = std::make_unique<RecordingTrayBackend>();
    recorder = backend.get();
    tray = std::make_unique<CMainTray>(std::move(backend));
  }

  GeneratedSkin skin;
  CRecordingWindow window;
  RecordingTrayBackend* recorder = nullptr;
  std::unique_ptr<CMainTray> tray;
};

TEST_F(MainTrayTest, AnIconTheDesktopRefusedIsPutInAgainWithThePresenceAndTip) {
  recorder->accept = false;
  tray->Start(&window, 0);
  EXPECT_EQ(tray->Icon().addResult, 0);
  EXPECT_TRUE(tray->Icon().added);

  // Refused again: the presence icon is not asked for, the tip is kept for later.
  recorder->calls.clear();
  tray->ReAdd(&window, 2, QStringLiteral("alice"));
  QString ops;
  for (const auto& call : recorder->calls)
    ops += QLatin1Char(call.op);
  EXPECT_EQ(ops, QStringLiteral("DAM"));

  recorder->accept = true;
  recorder->calls.clear();
  tray->ReAdd(&window, 1, QStringLiteral("alice"));
  ops.clear();
  for (const auto& call : recorder->calls)
    ops += QLatin1Char(call.op);
  EXPECT_EQ(ops, QStringLiteral("DAMM"));
  EXPECT_EQ(tray->Icon().addResult, 1);
  EXPECT_EQ(recorder->calls.back().icon, tray->Icon().icons[1].cacheKey());
  EXPECT_EQ(recorder->calls.back().tip, QStringLiteral("alice"));

  // The window's callback reaches the icon: another icon's id is not ours.
  RecordingMainWindowCalls mainWindow;
  EXPECT_EQ(tray->OnTrayNotify(7, 0x203), 1);
  EXPECT_TRUE(mainWindow.calls.isEmpty());
  EXPECT_EQ(tray->OnTrayNotify(kTrayIconId, 0x203), 0);
  EXPECT_EQ(mainWindow.calls, QStringList{QStringLiteral("show")});
}

class InstanceRequestsTest : public ::testing::Test {
 protected:
  // Runs the sending side as another process would, on a thread of its own.
  template <typename Send>
  bool FromAnotherStart(Send send) {
    std::atomic<int> result{-1};
    std::thread sender([&] { result = send() ? 1 : 0; });
    const bool finished = WaitUntil([&] { return result >= 0; }, 10000);
    sender.join();
    return finished && result == 1;
  }

  ScopedDataFolder data;
  CRecordingWindow window;
  const QString account = QStringLiteral("alice@demo.pelquardo");
};

TEST_F(InstanceRequestsTest, ASecondStartForTheAccountAsksTheWindowToShowItselfWithTheOwnId) {
  for (const UINT message : {WM_ACTIVATE_REQUEST, WM_QUIT_REQUEST, WM_RELOAD_SKIN_REQUEST})
    window.Accept(message, [](RecordedMessage&, WPARAM, LPARAM) {});
  // The signed-in instance: the account's lock, its user folder with the own row, the channel.
  const auto lock = NamedMutex::TryAcquire(AccountLockName(account));
  ASSERT_TRUE(lock);
  ASSERT_TRUE(QDir().mkpath(AppPaths::DataPath(QStringLiteral("kivuser/") + account)));
  {
    CSqlite db;
    ASSERT_EQ(db.Open(AppPaths::DataPath(QStringLiteral("kivuser/%1/kiv_new.db").arg(account))), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE contact (id INTEGER, account TEXT, "
                                        "type INTEGER)")),
              0);
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO contact VALUES (?, ?, 2)"), {1001, account}),
              0);
  }
  CInstanceRequests requests(window.GetSafeHwnd());
  ASSERT_TRUE(requests.Listen(account));

  ASSERT_TRUE(FromAnotherStart([&] { return HandOverToRunningInstance(account); }));
  const auto shown = window.WaitFor(WM_ACTIVATE_REQUEST);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->wParam, 1001u);

  ASSERT_TRUE(FromAnotherStart(
      [&] { return InstanceChannel::Send(account, InstanceCommand::ReloadSkin); }));
  EXPECT_TRUE(window.WaitFor(WM_RELOAD_SKIN_REQUEST));
  ASSERT_TRUE(
      FromAnotherStart([&] { return InstanceChannel::Send(account, InstanceCommand::Quit); }));
  EXPECT_TRUE(window.WaitFor(WM_QUIT_REQUEST));

  // A second listener for the same account is refused.
  CInstanceRequests other(window.GetSafeHwnd());
  EXPECT_FALSE(other.Listen(account));
}

}  // namespace
