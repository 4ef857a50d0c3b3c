// The tray icon: its tables, what it asks of the notification area, and the mouse on it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <optional>
#include <vector>

#include "AppPaths.h"
#include "BCMenu.h"
#include "GeneratedSkin.h"
#include "RecordingTrayBackend.h"
#include "SkinTestSupport.h"
#include "SystemTrayBackend.h"
#include "TestSupport.h"
#include "TrayIcon.h"
#include "TrayIconMainWindowCalls.h"
#include "Wnd.h"

namespace {

// The main window as the tray sees it: a pending list and a record of every call.
class RecordingMainWindow : public TrayIconMainWindowCalls {
 public:
  // Registers itself for its own lifetime, so the scope of the object decides when the tray has a
  // main window to call. The destructor clears the registration, which keeps the tray from calling
  // a dead object.
  RecordingMainWindow() { Register(this); }
  ~RecordingMainWindow() override { Register(nullptr); }

  std::optional<TrayPendingNotice> FirstPendingNotice() override { return pending; }
  void ShowMainWindow() override { calls.push_back(QStringLiteral("show")); }
  void OpenMessageBox(int mode) override { calls.push_back(QStringLiteral("msgbox %1").arg(mode)); }
  // The returned kind is set by the test and steers the tray: a broadcast window also leads to the
  // removal of its message box entry.
  OpenWindowKind ActivateOpenWindow(const QString& key) override {
    calls.push_back(QStringLiteral("activate ") + key);
    return openWindow;
  }
  void RemoveMessageBoxEntry(int mode, std::int32_t sender, std::int64_t time) override {
    calls.push_back(QStringLiteral("remove entry %1 %2 %3").arg(mode).arg(sender).arg(time));
  }
  void RemoveUnreadSessionKey(const QString& key) override {
    calls.push_back(QStringLiteral("unread ") + key);
  }
  void HideMessageBoxTip() override { calls.push_back(QStringLiteral("hide tip")); }
  bool HasMessageBoxTrayTip() override { return tipExists; }
  void SetTrayCursorPos(const QPoint& pos) override {
    calls.push_back(QStringLiteral("cursor %1,%2").arg(pos.x()).arg(pos.y()));
  }
  void ShowMessageBoxTip() override { calls.push_back(QStringLiteral("show tip")); }
  void HideFileTipOf(const QString& key) override {
    calls.push_back(QStringLiteral("hide file tip ") + key);
  }

  // Empty means that nothing waits. The tests fill this and the two settings below before they
  // send a mouse message, then compare calls, whose order matters.
  std::optional<TrayPendingNotice> pending;
  OpenWindowKind openWindow = OpenWindowKind::None;
  bool tipExists = true;
  QStringList calls;
};

// The main window's handle: records what is posted to it.
class PostSink : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  std::vector<std::pair<UINT, WPARAM>> posted;
  // Stores the message number with its wParam, so that one list shows which message arrived and
  // with what value.
  LRESULT OnVerify(WPARAM wParam, LPARAM) {
    posted.emplace_back(WM_OPEN_VERIFY_LIST, wParam);
    return 0;
  }
  LRESULT OnCommand(WPARAM wParam, LPARAM) {
    posted.emplace_back(WM_COMMAND, wParam);
    return 0;
  }
};

BEGIN_MESSAGE_MAP(PostSink, CWnd)
ON_MESSAGE(WM_OPEN_VERIFY_LIST, OnVerify)
ON_MESSAGE(WM_COMMAND, OnCommand)
END_MESSAGE_MAP()

QString IconPack(const QString& file) {
  // The program folder is looked up at each call, so the path is right just when the skin's folder
  // has been set up before.
  return AppPaths::ProgramFolder() + QStringLiteral("/skin/ico/") + file;
}

class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tray.LoadIcons(IconPack(QStringLiteral("kivicoindex.ini")),
                   IconPack(QStringLiteral("kivicodata")), 0);
  }
  // An icon's cache key identifies its contents without comparing pixels, so a recorded call can
  // be matched to the slot it came from.
  qint64 Icon(int slot) const { return tray.icons[static_cast<std::size_t>(slot)].cacheKey(); }

  // Member order matters: the skin comes first so that SetUp finds its files, and the backend
  // precedes the tray, which is constructed with it and destroyed before it.
  GeneratedSkin skin;
  RecordingTrayBackend backend;
  CTrayIcon tray{backend};
  PostSink owner;
};

}  // namespace

TEST(TrayIconTable, IconNamesMenuLinesAndTipCut) {
  struct NameCase {
    int slot;
    int style;
    const char* name;
  } names[] = {
      {0, 0, "status_trayoffline.ico"},
      {0, 1, "status_trayoffline.ico"},
      {1, 0, "status_trayleave.ico"},
      {1, 1, "tray_boyleave.ico"},
      {1, 2, "tray_girlleave.ico"},
      {1, 5, "status_trayleave.ico"},
      {2, 0, "status_trayonline.ico"},
      {2, 1, "tray_boy.ico"},
      {2, 2, "tray_girl.ico"},
      {3, 0, ""},
      {4, 2, "kiv_traynull.ico"},
      {5, 0, "kiv_offmessage.ico"},
      {6, 0, "friend_check.ico"},
      {7, 1, "group_check.ico"},
      {8, 0, ""},
      {-1, 0, ""},
  };
  for (const NameCase& c : names)
    EXPECT_EQ(TrayIconName(c.slot, c.style), QString::fromUtf8(c.name)) << c.slot << "/" << c.style;

  const std::vector<TrayMenuLine>& lines = TrayMenuLines();
  ASSERT_EQ(lines.size(), 7u);
  const struct {
    const char* text;
    UINT command;
    int cell;
  } expected[] = {{"在线", 32777, 2},        {"离开", 32975, 1}, {"离线", 32998, 3}, {"", 0, -1},
                  {"显示主面板", 32997, -1}, {"", 0, -1},        {"退出", 32996, -1}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].text, QString::fromUtf8(expected[i].text)) << i;
    EXPECT_EQ(lines[i].command, expected[i].command) << i;
    EXPECT_EQ(lines[i].iconCell, expected[i].cell) << i;
  }

  const QString a127(127, u'a');
  EXPECT_EQ(CutTrayTip(QString()), QString());
  EXPECT_EQ(CutTrayTip(a127), a127);
  // The limit is 127 UTF-16 units, so the 128th character is dropped. It counts units and not
  // bytes, as the line below shows with Chinese characters.
  EXPECT_EQ(CutTrayTip(a127 + u'b'), a127);
  EXPECT_EQ(CutTrayTip(QString(300, u'在')), QString(127, u'在'));
  // A character outside the basic plane across the limit is not cut in half.
  const QString split = QString(126, u'a') + QString::fromUtf8("😀") + u'z';
  // The emoji takes units 127 and 128, so a plain cut at 127 would leave its first half. The whole
  // character goes, and 126 units remain.
  EXPECT_EQ(CutTrayTip(split), QString(126, u'a'));
}

TEST(TrayIconTable, ActivationReasonsBecomeMouseMessages) {
  // The desktop reports reasons rather than buttons; turning them into mouse messages lets one
  // handler serve both. A reason without a counterpart gives 0.
  EXPECT_EQ(TrayMouseMessage(QSystemTrayIcon::DoubleClick), WM_LBUTTONDBLCLK);
  EXPECT_EQ(TrayMouseMessage(QSystemTrayIcon::Context), WM_RBUTTONDOWN);
  EXPECT_EQ(TrayMouseMessage(QSystemTrayIcon::Trigger), WM_LBUTTONDOWN);
  EXPECT_EQ(TrayMouseMessage(QSystemTrayIcon::MiddleClick), WM_MBUTTONDOWN);
  EXPECT_EQ(TrayMouseMessage(QSystemTrayIcon::Unknown), 0u);
}

TEST_F(TrayIconTest, AddsWithTheOfflineIconAndChangesOnlyWhileAdded) {
  for (int slot : {0, 1, 2, 4, 5, 6, 7})
    EXPECT_FALSE(tray.icons[slot].isNull()) << slot;
  EXPECT_TRUE(tray.icons[kTraySender].isNull());
  EXPECT_EQ(tray.iconCount, 8);

  // Before Add, changes return 0 and neither they nor Delete reach the backend.
  EXPECT_EQ(tray.SetIconIndex(2), 0);
  EXPECT_EQ(tray.SetTip(QStringLiteral("tip")), 0);
  tray.Delete();
  EXPECT_TRUE(backend.calls.empty());

  // The first call to the backend is an add that carries the offline icon, the initial tip, the
  // icon id 129, the callback message and the owner's handle.
  tray.Add(&owner);
  EXPECT_TRUE(tray.added);
  EXPECT_EQ(tray.addResult, 1);
  ASSERT_EQ(backend.calls.size(), 1u);
  EXPECT_EQ(backend.calls[0].op, 'A');
  EXPECT_EQ(backend.calls[0].icon, Icon(kTrayOffline));
  EXPECT_EQ(backend.calls[0].tip, QStringLiteral("sdsd"));
  EXPECT_EQ(backend.last.uID, 129u);
  EXPECT_EQ(backend.last.callbackMessage, 3049u);
  EXPECT_EQ(backend.last.window, owner.GetSafeHwnd());

  // Indexes must lie in 0 to 7. Both neighbours of that range are refused, and the call count
  // stays at one.
  EXPECT_EQ(tray.SetIconIndex(8), 0);
  EXPECT_EQ(tray.SetIconIndex(-1), 0);
  EXPECT_EQ(backend.calls.size(), 1u);
  EXPECT_EQ(tray.SetIconIndex(2), 1);
  EXPECT_EQ(backend.calls.back().icon, Icon(kTrayOnline));
  EXPECT_EQ(tray.SetIconIndex(kTraySender), 1);  // a null icon goes to the shell as it is
  EXPECT_EQ(backend.calls.back().icon, QIcon().cacheKey());

  EXPECT_EQ(tray.SetTip(QString(200, u'x')), 1);
  // Tips are cut on their way out: 200 characters arrive as 127, in a modify call.
  EXPECT_EQ(backend.calls.back().tip, QString(127, u'x'));
  EXPECT_EQ(backend.calls.back().op, 'M');

  tray.Delete();
  // The second Delete finds nothing added and must not reach the backend, so exactly one removal
  // is recorded below.
  tray.Delete();
  EXPECT_FALSE(tray.added);
  EXPECT_EQ(backend.calls.back().op, 'D');
  EXPECT_EQ(std::count_if(backend.calls.begin(), backend.calls.end(),
                          [](const RecordingTrayBackend::Call& c) { return c.op == 'D'; }),
            1);
}

TEST_F(TrayIconTest, ARefusedAddIsRecordedAndTheDesktopTrayRefusesOffscreen) {
  backend.accept = false;
  tray.Add(&owner);
  // The icon counts as added even when the notification area refuses it; the refusal shows in
  // addResult alone.
  EXPECT_TRUE(tray.added);
  EXPECT_EQ(tray.addResult, 0);

  // The offscreen platform has no notification area.
  SystemTrayBackend desktop;
  CTrayIcon real(desktop);
  real.Add(&owner);
  EXPECT_EQ(real.addResult, 0);
  EXPECT_EQ(real.SetIconIndex(0), 0);
}

TEST_F(TrayIconTest, BlinksStrictlyAndTogglesWhileConnecting) {
  tray.Add(&owner);
  // Drops the call made by Add, so that the list holds nothing but the blinking.
  backend.calls.clear();
  tray.Blink();  // not blinking: nothing
  EXPECT_TRUE(backend.calls.empty());

  tray.blinking = 1;
  // The mode is the slot that alternates with the blank icon.
  tray.blinkMode = kTrayFriendCheck;
  for (int i = 0; i < 5; ++i)
    tray.Blink();
  std::vector<qint64> shown;
  for (const auto& call : backend.calls)
    shown.push_back(call.icon);
  const qint64 blank = Icon(kTrayBlank), friendCheck = Icon(kTrayFriendCheck);
  // The blank icon comes first, then the two strictly take turns: five ticks give three blanks and
  // two pictures.
  EXPECT_EQ(shown, std::vector<qint64>({blank, friendCheck, blank, friendCheck, blank}));
  EXPECT_NE(blank, friendCheck);

  backend.calls.clear();
  // The connecting display alternates between the offline and online icons, beginning with
  // offline, and is not affected by the blinking still being on.
  for (int i = 0; i < 3; ++i)
    tray.ToggleConnecting();
  shown.clear();
  for (const auto& call : backend.calls)
    shown.push_back(call.icon);
  EXPECT_EQ(shown,
            std::vector<qint64>({Icon(kTrayOffline), Icon(kTrayOnline), Icon(kTrayOffline)}));
}

TEST_F(TrayIconTest, DoubleClickOpensTheNewestPendingNotice) {
  struct Case {
    std::optional<QString> key;
    OpenWindowKind window;
    QStringList calls;
    std::vector<std::pair<UINT, WPARAM>> posted;
  } cases[] = {
      {std::nullopt, OpenWindowKind::None, {"show"}, {}},
      {QStringLiteral("好友验证消息"), OpenWindowKind::Chat, {}, {{WM_OPEN_VERIFY_LIST, 21}}},
      {QStringLiteral("群验证消息"), OpenWindowKind::Chat, {}, {{WM_OPEN_VERIFY_LIST, 26}}},
      {QStringLiteral("绑定提醒"), OpenWindowKind::Chat, {"msgbox 2"}, {}},
      {QStringLiteral("7_100_5"),
       OpenWindowKind::Chat,
       {"activate 7_100_5", "unread 7_100_5", "hide tip", "hide file tip 7_100_5"},
       {}},
      {QStringLiteral("7_200_6"),
       OpenWindowKind::Broadcast,
       {"activate 7_200_6", "remove entry 3 42 1700000000123", "unread 7_200_6", "hide tip",
        "hide file tip 7_200_6"},
       {}},
      // No open window: the key still leaves the unread lists and the pop-up hides.
      {QStringLiteral("7_300_7"),
       OpenWindowKind::None,
       {"activate 7_300_7", "unread 7_300_7", "hide tip", "hide file tip 7_300_7"},
       {}},
  };
  tray.Add(&owner);
  for (const Case& c : cases) {
    // A new main window for each case starts with an empty call list and replaces the registration
    // of the one before.
    RecordingMainWindow mainWindow;
    if (c.key) mainWindow.pending = TrayPendingNotice{*c.key, 42, 1700000000123};
    mainWindow.openWindow = c.window;
    owner.posted.clear();
    EXPECT_EQ(tray.OnTrayNotify(129, WM_LBUTTONDBLCLK), 0);
    // The verification request is posted, not sent, so the owner receives it when the queue is
    // emptied. Comparing earlier would find an empty list.
    ASSERT_TRUE(DrainPostedMessages());
    const QString label = c.key.value_or(QStringLiteral("(none)"));
    EXPECT_EQ(mainWindow.calls, c.calls) << qPrintable(label);
    EXPECT_EQ(owner.posted, c.posted) << qPrintable(label);
  }
}

TEST_F(TrayIconTest, AClickShowsThePopUpWhileNoticesWait) {
  struct Case {
    const char* what;
    bool pending;
    bool tipExists;
    QStringList calls;
  } cases[] = {
      {"nothing waits", false, true, {"show"}},
      {"no pop-up", true, false, {"show"}},
      {"notices wait", true, true, {"cursor 640,500", "show tip"}},
  };
  tray.Add(&owner);
  QCursor::setPos(640, 500);
  // The handler passes the pointer's position on, so the expected coordinates hold only if the
  // platform really moved the cursor.
  ASSERT_EQ(QCursor::pos(), QPoint(640, 500));
  for (const Case& c : cases) {
    RecordingMainWindow mainWindow;
    if (c.pending) mainWindow.pending = TrayPendingNotice{QStringLiteral("7_100_5"), 42, 1};
    // Both conditions are needed for the pop-up: a waiting notice and an existing tip window.
    // Missing either, the click shows the main window.
    mainWindow.tipExists = c.tipExists;
    EXPECT_EQ(tray.OnTrayNotify(129, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(mainWindow.calls, c.calls) << c.what;
  }
  // The pointer moving over the icon is recorded only while the pop-up exists.
  RecordingMainWindow mainWindow;
  mainWindow.tipExists = false;
  EXPECT_EQ(tray.OnTrayNotify(129, WM_MOUSEMOVE), 0);
  EXPECT_TRUE(mainWindow.calls.isEmpty());
  mainWindow.tipExists = true;
  EXPECT_EQ(tray.OnTrayNotify(129, WM_MOUSEMOVE), 0);
  EXPECT_EQ(mainWindow.calls, QStringList({"cursor 640,500"}));
}

TEST_F(TrayIconTest, OtherIconsAndOtherMessagesDoNothing) {
  RecordingMainWindow mainWindow;
  tray.Add(&owner);
  // An id other than 129 belongs to another icon and gives 1, while a message for this icon gives
  // 0 even if nothing is done with it, as with the middle button.
  EXPECT_EQ(tray.OnTrayNotify(130, WM_LBUTTONDBLCLK), 1);
  EXPECT_EQ(tray.OnTrayNotify(130, WM_RBUTTONDOWN), 1);
  EXPECT_EQ(tray.OnTrayNotify(129, WM_MBUTTONDOWN), 0);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(mainWindow.calls.isEmpty());
  EXPECT_TRUE(owner.posted.empty());
}

TEST_F(TrayIconTest, TheRightButtonTracksTheStatusMenu) {
  tray.Add(&owner);
  ShowActive(&owner);
  QStringList texts;
  std::vector<UINT> commands;
  // Showing the menu blocks OnTrayNotify until a choice is made, so this code is queued first and
  // runs from the menu's own event loop. The popup may not be open yet when it starts, hence the
  // wait.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      // Texts and commands are copied out while the menu exists and compared after the handler has
      // returned.
      texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
      commands.push_back(action->data().toUInt());
    }
    ProcessEvents();
    SaveScreenshot(menu->grab().toImage(), QStringLiteral("tray_menu"));
    // Down to "显示主面板" (past the separator) and Enter.
    for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(menu, &press);
    }
  });
  EXPECT_EQ(tray.OnTrayNotify(129, WM_RBUTTONDOWN), 0);
  EXPECT_EQ(texts, QStringList({"在线", "离开", "离线", "-", "显示主面板", "-", "退出"}));
  EXPECT_EQ(commands, std::vector<UINT>({32777, 32975, 32998, 0, 32997, 0, 32996}));
  // The chosen command is posted to the owner as WM_COMMAND, so it arrives once the queue is
  // drained and not during the menu's loop.
  ASSERT_TRUE(DrainPostedMessages());
  ASSERT_EQ(owner.posted.size(), 1u);
  EXPECT_EQ(owner.posted[0], std::make_pair(UINT{WM_COMMAND}, WPARAM{32997}));

  BCMenu built;
  CTrayIcon::BuildStatusMenu(built);
  // Just the three status lines have a picture, so the entries with cell -1 must not appear in the
  // map.
  EXPECT_EQ(built.MenuIconMap, (std::map<std::uintptr_t, int>{{32777, 2}, {32975, 1}, {32998, 3}}));
}
