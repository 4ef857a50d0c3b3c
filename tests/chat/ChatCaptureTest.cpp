// The conversation window's screen capture as the user starts it: the capture button (its
// arrow opens the capture menu), the menu's capture item one timer later, hiding the window
// while the capture window runs and restoring it after, the hide setting written by the menu,
// and one capture at a time across windows. The capture window itself is a fake here.

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>

#include <functional>
#include <vector>

#include "AnsweringPrompts.h"
#include "CaptureWindowCalls.h"
#include "ChatComposer.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatWindowsForMainWindow.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "ProfileIni.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "UserSetup.h"
#include "WindowClicks.h"

namespace {

using ChatElement::kScreenCapture;

constexpr std::int32_t kCarol = 6;

// A capture window that finishes with a small picture; it writes down, for each run, the
// window it ran over and whether that window was minimised then, and runs the hook while
// "open".
class FakeCapture : public CaptureWindowCalls {
 public:
  struct Run {
    QWidget* parent;
    bool parentMinimised;
  };
  FakeCapture() { CaptureWindowCalls::Register(this); }
  ~FakeCapture() override { CaptureWindowCalls::Register(nullptr); }
  QImage RunCapture(QWidget* parent) override {
    runs.push_back({parent, parent && parent->window()->isMinimized()});
    if (whileOpen) whileOpen();
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    return picture;
  }
  std::vector<Run> runs;
  std::function<void()> whileOpen;
};

class ChatCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    m_keptSetup = UserSetup::Instance();
    UserSetup& setup = UserSetup::Instance();
    setup.SetFilePath(SetupPath());
    setup.nHideKey = 0;
    setup.useKey = 1;
    setup.isMapDef = 1;
  }
  void TearDown() override { UserSetup::Instance() = m_keptSetup; }

  static QString SetupPath() { return SessionPaths::UserFolder() + QStringLiteral("/setup.ini"); }
  static int WrittenHideSetting() {
    return ProfileIni::GetInt(SetupPath(), QStringLiteral("ChatRule"), QStringLiteral("nhidekey"),
                              -1);
  }

  CChatDlg* Open(std::int32_t peer) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = peer;
    CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
    if (window) ShowActive(window);
    return window;
  }
  // Clicks the capture button's arrow; the menu's texts and checks are noted and the item at
  // index chosen (-1: the menu is closed with Escape).
  struct ShownMenu {
    QStringList texts;
    std::vector<bool> checked;
    QPoint at;
  };
  static ShownMenu ClickArrow(CChatDlg* window, int index) {
    ShownMenu shown;
    WhenMenuOpens([&shown, index](QMenu* menu) {
      shown.texts = MenuTexts(*menu);
      shown.at = menu->pos();
      for (const QAction* action : menu->actions())
        shown.checked.push_back(action->isChecked());
      if (index < 0) {
        MenuKey(menu, Qt::Key_Escape);
        return;
      }
      for (int i = 0; i <= index; ++i)
        MenuKey(menu, Qt::Key_Down);
      MenuKey(menu, Qt::Key_Return);
    });
    const QRect button = window->Element(kScreenCapture)->ClientRect();
    ClickElement(window, kScreenCapture, QPoint(button.width() - 4, button.height() / 2));
    return shown;
  }
  static std::size_t ScreenShots(const CChatDlg* window) {
    std::size_t count = 0;
    for (const auto& [id, item] : window->Composer().InputItems())
      if (item.kind == InputItem::kScreenShot) ++count;
    return count;
  }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  AnsweringPrompts m_prompts;
  FakeCapture m_capture;
  ChatWindowsForMainWindow m_windows;
  UserSetup m_keptSetup;
};

TEST_F(ChatCaptureTest, TheArrowOpensTheMenuAndTheRestOfTheButtonCapturesAtOnce) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* what;
    int useKey;
    int isMapDef;
    QString userKey;
    int hide;
    QStringList texts;
    std::vector<bool> checked;
  };
  const QString hideText = QStringLiteral("截图时隐藏当前窗口");
  const Case cases[] = {
      {"default key", 1, 1, {}, 0, {QStringLiteral("截图 Ctrl+Alt+M"), hideText}, {false, false}},
      {"the user's key, hiding",
       1,
       0,
       QStringLiteral("Ctrl+Shift+P"),
       1,
       {QStringLiteral("截图 Ctrl+Shift+P"), hideText},
       {false, true}},
      {"hot keys off", 0, 1, {}, 0, {QStringLiteral("截图"), hideText}, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserSetup& setup = UserSetup::Instance();
    setup.useKey = c.useKey;
    setup.isMapDef = c.isMapDef;
    setup.mapKey = c.userKey;
    setup.nHideKey = c.hide;
    const ShownMenu shown = ClickArrow(window, -1);
    EXPECT_EQ(shown.texts, c.texts);
    EXPECT_EQ(shown.checked, c.checked);
  }
  EXPECT_TRUE(m_capture.runs.empty());
  // The menu shows at the button's left end, two pixels below it.
  const QRect button = window->Element(kScreenCapture)->ClientRect();
  EXPECT_EQ(ClickArrow(window, -1).at,
            window->mapToGlobal(QPoint(button.left(), button.bottom() + 3)));
  UserSetup::Instance().nHideKey = 0;
  ClickElement(window, kScreenCapture, QPoint(6, 10));
  ASSERT_EQ(m_capture.runs.size(), 1u);
  EXPECT_EQ(m_capture.runs[0].parent, window);
  EXPECT_FALSE(m_capture.runs[0].parentMinimised);
  EXPECT_EQ(ScreenShots(window), 1u);
  EXPECT_EQ(window->focusWidget(), window->InputBox());
}

TEST_F(ChatCaptureTest, TheMenusCaptureItemCapturesOnTheWindowsNextTimer) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  ClickArrow(window, 0);
  // The item starts a 50 ms timer: the menu has closed before the capture window opens.
  EXPECT_TRUE(m_capture.runs.empty());
  ASSERT_TRUE(WaitUntil([&] { return !m_capture.runs.empty(); }, 10000));
  EXPECT_EQ(m_capture.runs[0].parent, window);
  EXPECT_TRUE(WaitUntil([&] { return ScreenShots(window) == 1; }, 10000));
  // One-shot: no second capture follows.
  ProcessEvents();
  EXPECT_EQ(m_capture.runs.size(), 1u);
}

TEST_F(ChatCaptureTest, HidingWhileCapturingMinimisesTheWindowAndRestoresItAfter) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  // The menu's second item turns the setting on and writes it.
  ClickArrow(window, 1);
  EXPECT_EQ(UserSetup::Instance().nHideKey, 1);
  EXPECT_EQ(WrittenHideSetting(), 1);
  // The rest of the button: the window goes first, the capture runs once it is gone.
  ClickElement(window, kScreenCapture, QPoint(6, 10));
  // Until the capture has run (its timer may already have fired while the click's events were
  // handled on a busy machine), the window stays minimised.
  EXPECT_TRUE(!m_capture.runs.empty() || window->isMinimized());
  ASSERT_TRUE(WaitUntil([&] { return !m_capture.runs.empty(); }, 10000));
  EXPECT_TRUE(m_capture.runs[0].parentMinimised);
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(ScreenShots(window), 1u);
  // The restored window is the foreground window again once the platform has activated it
  // (activation arrives as an event of its own, after the capture's).
  ASSERT_TRUE(WaitUntil([&] { return window->isActiveWindow(); }, 10000));
  // The hot key's capture hides the window too.
  ASSERT_TRUE(m_windows.StartCaptureInForegroundWindow());
  EXPECT_TRUE(window->isMinimized());
  ASSERT_TRUE(WaitUntil([&] { return m_capture.runs.size() == 2; }, 10000));
  EXPECT_TRUE(m_capture.runs[1].parentMinimised);
  EXPECT_FALSE(window->isMinimized());
  EXPECT_EQ(ScreenShots(window), 2u);
  // Chosen again, the item turns the setting off.
  ClickArrow(window, 1);
  EXPECT_EQ(UserSetup::Instance().nHideKey, 0);
  EXPECT_EQ(WrittenHideSetting(), 0);
}

TEST_F(ChatCaptureTest, AWindowWaitingToCaptureWhileAnotherCapturesComesBackWithoutACapture) {
  CChatDlg* bobs = Open(kBob);
  CChatDlg* carols = Open(kCarol);
  ASSERT_NE(bobs, nullptr);
  ASSERT_NE(carols, nullptr);
  // Carol's window hides for its capture; before its timer runs, bob's window captures
  // without hiding and keeps the capture window open until carol's window is back.
  UserSetup::Instance().nHideKey = 1;
  carols->Composer().StartScreenCapture(1);
  ASSERT_TRUE(carols->isMinimized());
  UserSetup::Instance().nHideKey = 0;
  bool carolBack = false;
  m_capture.whileOpen = [&] {
    carolBack = WaitUntil([&] { return !carols->isMinimized(); }, 10000);
  };
  bobs->Composer().StartScreenCapture(1);
  EXPECT_TRUE(carolBack);
  ASSERT_EQ(m_capture.runs.size(), 1u);
  EXPECT_EQ(m_capture.runs[0].parent, bobs);
  EXPECT_EQ(ScreenShots(bobs), 1u);
  EXPECT_EQ(ScreenShots(carols), 0u);
  // The timer was one-shot: carol's window starts no capture later.
  m_capture.whileOpen = nullptr;
  ProcessEvents();
  EXPECT_EQ(m_capture.runs.size(), 1u);
}

TEST_F(ChatCaptureTest, AWindowClosedWhileTheCaptureWindowRunsIsLeftAlone) {
  QPointer<CChatDlg> window = Open(kBob);
  ASSERT_FALSE(window.isNull());
  // Closed (say, by its container) while the capture window's own loop runs.
  m_capture.whileOpen = [&] {
    window->CloseChatWindow(true);
    WaitUntil([&] { return window.isNull(); }, 10000);
  };
  window->Composer().StartScreenCapture(1);
  EXPECT_TRUE(window.isNull());
  ASSERT_EQ(m_capture.runs.size(), 1u);
  // The next capture is not refused as if one still ran.
  m_capture.whileOpen = nullptr;
  CChatDlg* again = Open(kCarol);
  ASSERT_NE(again, nullptr);
  again->Composer().StartScreenCapture(1);
  EXPECT_EQ(m_capture.runs.size(), 2u);
  EXPECT_EQ(ScreenShots(again), 1u);
}

}  // namespace
