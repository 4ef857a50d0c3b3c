// The two global hot keys: their texts, their registration with its warning, and what a press
// does.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "AppPaths.h"
#include "FakeHotKeyBackend.h"
#include "HotKeyText.h"
#include "HotKeys.h"
#include "ProfileIni.h"
#include "RecordingMainWindowCalls.h"
#include "RecordingWindow.h"
#include "ScreenCaptureCalls.h"
#include "SettingsCalls.h"
#include "SkinWindows.h"
#include "TestSupport.h"
#include "TrayIcon.h"
#include "UserSetup.h"
#include "XcbHotKeyBackend.h"

namespace {

using Combination = FakeHotKeyBackend::Combination;
// The combinations registered while isMainDef and isMapDef are 1, whatever the key texts hold. The
// first opens the newest notice, the second starts a screen capture.
constexpr Combination kCtrlAltY{MOD_CONTROL | MOD_ALT, 'Y'};
constexpr Combination kCtrlAltM{MOD_CONTROL | MOD_ALT, 'M'};

// Collects the warnings asked for while it lives. The kind names the key that failed: 1 the first,
// 2 the second, 0 both.
class RecordingWarning : public SettingsCalls {
 public:
  RecordingWarning() { Register(this); }
  ~RecordingWarning() override { Register(nullptr); }
  void ShowHotKeyWarning(int kind) override { kinds.push_back(kind); }
  std::vector<int> kinds;
};

// A text needs one or two modifiers and then one key, in either case of letters. Function keys
// count up from 112 for F1, so F5 is 116 and F12 is 123, while F0 and F13 are refused. Three
// modifiers are refused too, as is a text without a key.
TEST(HotKeyText, ReadsModifiersAndKeysAndRefusesWhatWouldTakeABareKey) {
  struct Case {
    const char* text;
    std::optional<HotKeyCombination> expected;
  };
  const Case cases[] = {
      {"Ctrl+Alt+Y", HotKeyCombination{MOD_CONTROL | MOD_ALT, 'Y'}},
      {"Ctrl+Alt+F12", HotKeyCombination{MOD_CONTROL | MOD_ALT, 123}},
      {"Shift+F1", HotKeyCombination{MOD_SHIFT, 112}},
      {"Ctrl+Shift+7", HotKeyCombination{MOD_CONTROL | MOD_SHIFT, '7'}},
      {"Shift+Alt+Q", HotKeyCombination{MOD_SHIFT | MOD_ALT, 'Q'}},
      {"alt+f5", HotKeyCombination{MOD_ALT, 116}},
      // A lower-case letter is the same key as its capital.
      {"shift+a", HotKeyCombination{MOD_SHIFT, 'A'}},
      // An unknown modifier would register the bare key for the whole desktop.
      {"Win+Q", std::nullopt},
      {"Q", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"Ctrl+F13", std::nullopt},
      {"Ctrl+F0", std::nullopt},
      {"Ctrl+Alt+Shift+Y", std::nullopt},
      {"Ctrl+%", std::nullopt},
      {"Ctrl+Fx", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseHotKeyText(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Runs the hot keys against a fake backend that holds the registrations in memory. The hot keys
// are built from the backend, so it has to be declared before them.
class HotKeyRegistration : public ::testing::Test {
 protected:
  UserSetup setup;
  FakeHotKeyBackend backend;
  CHotKeys hotKeys{backend};
  RecordingWarning warning;
  ScopedDataFolder data;
  // Any number will do here, since these tests only compare it with the window the backend was
  // given.
  const HWND window = HWND{42};
};

// The result adds 1 for a failed first key and 2 for a failed second, so both taken gives 3. Quiet
// registration and warn = 1 silence the warning but leave the result as it is. A key with its
// default off and an empty text is not wanted, which is no failure; a text that cannot be read is
// one.
TEST_F(HotKeyRegistration, ResultAndWarningFollowWhichKeysFailed) {
  struct Case {
    const char* name;
    int isMainDef;
    const char* mainKey;
    int isMapDef;
    const char* mapKey;
    // Combinations the backend refuses, as if another program held them.
    std::set<Combination> taken;
    bool quiet;
    int warn;  // startset.ini [HotKey] warn
    int result;
    std::vector<int> warnings;
    std::set<Combination> registered;
  };
  const Case cases[] = {
      {"defaults", 1, "", 1, "", {}, false, 0, 0, {}, {kCtrlAltY, kCtrlAltM}},
      {"first taken", 1, "", 1, "", {kCtrlAltY}, false, 0, 1, {1}, {kCtrlAltM}},
      {"second taken", 1, "", 1, "", {kCtrlAltM}, false, 0, 2, {2}, {kCtrlAltY}},
      {"both taken", 1, "", 1, "", {kCtrlAltY, kCtrlAltM}, false, 0, 3, {0}, {}},
      {"both taken quietly", 1, "", 1, "", {kCtrlAltY, kCtrlAltM}, true, 0, 3, {}, {}},
      {"warning turned off", 1, "", 1, "", {kCtrlAltY, kCtrlAltM}, false, 1, 3, {}, {}},
      {"first not configured", 0, "", 1, "", {}, false, 0, 0, {}, {kCtrlAltM}},
      {"custom keys",
       0,
       "Shift+F5",
       0,
       "ctrl+shift+p",
       {},
       false,
       0,
       0,
       {},
       {{MOD_SHIFT, 116}, {MOD_CONTROL | MOD_SHIFT, 'P'}}},
      {"unknown modifier", 0, "Win+Q", 1, "", {}, false, 0, 1, {1}, {kCtrlAltM}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture serves all the rows, so what the row before left in the backend and the warnings
    // has to go first.
    backend.registered.clear();
    backend.taken = c.taken;
    warning.kinds.clear();
    setup.isMainDef = c.isMainDef;
    setup.mainKey = QString::fromUtf8(c.mainKey);
    setup.isMapDef = c.isMapDef;
    setup.mapKey = QString::fromUtf8(c.mapKey);
    ProfileIni::WriteString(AppPaths::DataPath(QStringLiteral("startset.ini")),
                            QStringLiteral("HotKey"), QStringLiteral("warn"),
                            QString::number(c.warn));

    EXPECT_EQ(hotKeys.RegisterHotKeys(window, setup, c.quiet), c.result);
    EXPECT_EQ(warning.kinds, c.warnings);
    // Gathered into a set, so the order in which the two keys were registered does not matter.
    std::set<Combination> registered;
    for (const auto& [key, combination] : backend.registered) {
      EXPECT_EQ(key.first, window);
      registered.insert(combination);
    }
    EXPECT_EQ(registered, c.registered);
  }
}

TEST_F(HotKeyRegistration, ChangedSettingsReplaceTheKeysRegisteredBefore) {
  ASSERT_EQ(hotKeys.RegisterHotKeys(window, setup, true), 0);
  setup.isMainDef = 0;
  setup.mainKey = QStringLiteral("Ctrl+Alt+K");
  setup.isMapDef = 0;  // the second key is no longer wanted
  ASSERT_EQ(hotKeys.RegisterHotKeys(window, setup, true), 0);
  // Both earlier combinations must be gone although the test never unregisters them: registering
  // again does that itself.
  ASSERT_EQ(backend.registered.size(), 1u);
  EXPECT_EQ(backend.registered.begin()->second, (Combination{MOD_CONTROL | MOD_ALT, 'K'}));
}

TEST_F(HotKeyRegistration, QuittingReleasesBothKeysOnlyWhenHotKeysAreOn) {
  ASSERT_EQ(hotKeys.RegisterHotKeys(window, setup, true), 0);
  // With useKey at 0 the call returns without reaching the backend, so both registrations stay.
  // The same call releases them once useKey is 1.
  setup.useKey = 0;
  hotKeys.UnregisterHotKeys(setup);
  EXPECT_EQ(backend.registered.size(), 2u);
  EXPECT_EQ(backend.unregisterCalls, 0);
  setup.useKey = 1;
  hotKeys.UnregisterHotKeys(setup);
  EXPECT_TRUE(backend.registered.empty());
}

TEST_F(HotKeyRegistration, WithoutAnX11DesktopBothKeysFailAndTheWarningShows) {
  // The tests run on the offscreen platform: no display grabs keys for anybody.
  XcbHotKeyBackend desktop;
  CHotKeys desktopKeys(desktop);
  EXPECT_EQ(desktopKeys.RegisterHotKeys(window, setup, false), 3);
  EXPECT_EQ(warning.kinds, std::vector<int>{0});
}

// Plays the screen capture. chatInFront is the answer to whether a chat window took the capture;
// whileOpen runs inside RunCaptureWindow and so acts while the capture window counts as open.
class RecordingCapture : public ScreenCaptureCalls {
 public:
  RecordingCapture() { Register(this); }
  ~RecordingCapture() override { Register(nullptr); }
  bool StartCaptureInForegroundWindow() override {
    ++foregroundAsked;
    return chatInFront;
  }
  void RunCaptureWindow() override {
    ++captureWindows;
    if (whileOpen) whileOpen();
  }
  bool chatInFront = false;
  int foregroundAsked = 0;
  int captureWindows = 0;
  std::function<void()> whileOpen;
};

// Takes a press the whole way: the backend sends WM_HOTKEY to the main window, and the test passes
// the recorded message on to OnHotKey.
class HotKeyPress : public HotKeyRegistration {
 protected:
  void SetUp() override {
    // The handler is empty because Press hands the message to the hot keys itself.
    main.Accept(WM_HOTKEY, [](RecordedMessage&, WPARAM, LPARAM) {});
    ASSERT_EQ(hotKeys.RegisterHotKeys(main.GetSafeHwnd(), setup, true), 0);
  }
  // Presses the combination and hands the message that arrives to the hot keys.
  void Press(Combination combination) {
    // Without this, WaitFor could return the message of an earlier press.
    main.Clear();
    ASSERT_TRUE(backend.Press(combination.modifiers, combination.virtualKey));
    const auto message = main.WaitFor(WM_HOTKEY);
    ASSERT_TRUE(message);
    // OnHotKey returns 1 even when the press has no effect, as with hot keys off.
    EXPECT_EQ(hotKeys.OnHotKey(message->wParam, setup), 1);
  }

  CRecordingWindow main;
  RecordingMainWindowCalls mainWindow;
  RecordingCapture capture;
};

// The pending notice's key picks the action. The named notices open the message box or a
// verification list; other keys name a window, which is activated before its unread entry is dealt
// with. A broadcast window adds a removal in between, whose 9 is the second field of the notice
// built below. With nothing pending, the main window is shown.
TEST_F(HotKeyPress, TheOpenKeyOpensTheNewestNoticeByItsKind) {
  struct Case {
    const char* key;  // empty: nothing pending
    OpenWindowKind openWindow;
    QStringList calls;
    std::optional<WPARAM> verifyList;  // the list posted to the main window
  };
  const Case cases[] = {
      {"", OpenWindowKind::None, {"show"}, std::nullopt},
      {"离线消息管理器", OpenWindowKind::None, {"msgbox 0"}, std::nullopt},
      {"好友验证消息", OpenWindowKind::None, {}, 21},
      {"群验证消息", OpenWindowKind::None, {}, 26},
      {"绑定提醒", OpenWindowKind::None, {"msgbox 2"}, std::nullopt},
      {"7_100_3", OpenWindowKind::Chat, {"activate 7_100_3", "unread 7_100_3"}, std::nullopt},
      {"7_100_4",
       OpenWindowKind::Broadcast,
       {"activate 7_100_4", "remove 3 9", "unread 7_100_4"},
       std::nullopt},
      {"7_100_5", OpenWindowKind::None, {"activate 7_100_5", "unread 7_100_5"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    mainWindow.calls.clear();
    mainWindow.pending.reset();
    if (*c.key) mainWindow.pending = TrayPendingNotice{QString::fromUtf8(c.key), 9, 1000};
    mainWindow.openWindow = c.openWindow;
    Press(kCtrlAltY);
    EXPECT_EQ(mainWindow.calls, c.calls);
    // The verification list is opened by a posted message, so the queue is emptied first;
    // otherwise a row expecting none could pass too early.
    ASSERT_TRUE(DrainPostedMessages());
    const auto posted = main.Find(WM_OPEN_VERIFY_LIST);
    EXPECT_EQ(posted.has_value(), c.verifyList.has_value());
    if (posted && c.verifyList) {
      EXPECT_EQ(posted->wParam, *c.verifyList);
    }
  }
  EXPECT_EQ(capture.foregroundAsked, 0);
}

TEST_F(HotKeyPress, TheCaptureKeyStartsInTheChatInFrontOrOpensTheCaptureWindowOnce) {
  capture.chatInFront = true;
  Press(kCtrlAltM);
  EXPECT_EQ(capture.foregroundAsked, 1);
  EXPECT_EQ(capture.captureWindows, 0);

  capture.chatInFront = false;
  // A second press while the capture window is open does nothing.
  capture.whileOpen = [&] {
    EXPECT_TRUE(hotKeys.CaptureRunning());
    EXPECT_EQ(hotKeys.OnHotKey(CHotKeys::kCaptureKeyId, setup), 1);
  };
  Press(kCtrlAltM);
  // One from each outer press: the press made while the window was open did not even ask for the
  // chat in front.
  EXPECT_EQ(capture.foregroundAsked, 2);
  EXPECT_EQ(capture.captureWindows, 1);
  EXPECT_FALSE(hotKeys.CaptureRunning());
  EXPECT_TRUE(mainWindow.calls.isEmpty());
}

// With another of the program's skinned windows in front, the capture waits for the main
// window to take the focus (timer 36) instead of opening at once; a window of no skin opens the
// capture window directly.
TEST_F(HotKeyPress, TheCaptureKeyOverASkinnedWindowStartsTheCaptureLater) {
  CRecordingWindow skinned;
  // The list is global, so the handle is taken out again at the end, before the window it belongs
  // to is destroyed.
  g_skinWindows.push_back(skinned.GetSafeHwnd());
  int later = 0;
  hotKeys.SetCaptureLater([&] { ++later; });
  HWND front = skinned.GetSafeHwnd();
  // The probe reads front by reference, so the test can change the foreground window between
  // presses without setting a new probe.
  hotKeys.SetForegroundProbe([&] { return front; });
  Press(kCtrlAltM);
  EXPECT_EQ(later, 1);
  EXPECT_EQ(capture.captureWindows, 0);
  front = main.GetSafeHwnd();  // not a skinned window
  Press(kCtrlAltM);
  EXPECT_EQ(later, 1);
  EXPECT_EQ(capture.captureWindows, 1);
  g_skinWindows.pop_back();
}

// The keys were registered in SetUp, so both messages still arrive; it is OnHotKey that checks
// useKey and drops them.
TEST_F(HotKeyPress, WithHotKeysOffAPressDoesNothing) {
  setup.useKey = 0;
  Press(kCtrlAltY);
  Press(kCtrlAltM);
  EXPECT_TRUE(mainWindow.calls.isEmpty());
  EXPECT_EQ(capture.foregroundAsked, 0);
}

}  // namespace
