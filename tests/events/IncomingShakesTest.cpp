// Received window shakes: nothing at all from a muted contact; blocked (shakes off, no pop-up)
// a notice line in the log and, for a hidden window, the message box, in the shown window's
// history otherwise; allowed, the window comes forward and shakes.

#include <QTextDocument>

#include "ChatComposer.h"
#include "ChatDlg.h"
#include "ContactSettings.h"
#include "IncomingShakes.h"
#include "NoticeRecords.h"
#include "PresenterFixture.h"
#include "RichEditCtrlEx.h"

class IncomingShakesTest : public PresenterFixture {
 protected:
  void TearDown() override {
    NoHintList(0).clear();
    PresenterFixture::TearDown();
  }
  static std::unique_ptr<WindowShakeRecord> Shake(std::int32_t sender) {
    auto record = std::make_unique<WindowShakeRecord>();
    record->senderId = static_cast<std::uint32_t>(sender);
    record->receiverId = kAlice;
    return record;
  }
  // The blocked shake's own line (with its time line) that the handler logs.
  std::int64_t NoticeRows() {
    return MainRows(
        "select count(*) from singlelog where chat_type=2 and content like "
        "'%给您发送了一个窗口抖动，已为您屏蔽%' and instr(content, char(10)) > 0");
  }
  // The line a conversation window logs when it is told of the shake (name and text).
  std::int64_t WindowShakeRows() {
    return MainRows(
        "select count(*) from singlelog where chat_type=2 and content like "
        "'%给您发送了一个窗口抖动%' and instr(content, char(10)) = 0");
  }
  CChatDlg* WindowOf(std::int32_t peer) {
    const ChatWindowEntry* entry = m_host.windows.FindSingleChatWindow(peer);
    return entry ? m_chat.Window(entry->window) : nullptr;
  }

  CIncomingShakes m_shakes{m_box, m_host, m_store, [] { return kNow; }};
};

TEST_F(IncomingShakesTest, AShakeIsBlockedOrShownByTheShakeAndPopSwitchesAndMuting) {
  struct Case {
    const char* name;
    int shake;
    int pop;
    bool muted;
    bool windowShown;  // a window was on screen before the shake
    bool shaken;
    int loggedNotices;
    int boxed;
  };
  const Case cases[] = {
      {"allowed, hidden", 1, 0, false, false, true, 0, 0},
      {"allowed, shown", 1, 0, false, true, true, 0, 0},
      {"blocked, hidden", 0, 0, false, false, false, 1, 1},
      {"blocked, shown", 0, 0, false, true, false, 1, 0},
      {"shakes off but windows pop up", 0, 1, false, false, true, 0, 0},
      {"muted", 1, 0, true, false, false, 0, 0},
  };
  std::int32_t peer = 2000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++peer;
    const int shakesReceived = m_chat.shakesReceived;
    UserSetup::Instance().shake = c.shake;
    UserSetup::Instance().pop = c.pop;
    if (c.muted) NoHintList(0).push_back(static_cast<std::uint32_t>(peer));
    if (c.windowShown) ShownWindowOf(peer);
    const std::int64_t notices = NoticeRows();
    const std::int64_t windowRows = WindowShakeRows();
    const std::size_t items = m_store.Items().size();
    m_shakes.OnIncomingShake(Shake(peer));
    EXPECT_EQ(m_chat.shakesReceived - shakesReceived, c.shaken ? 1 : 0);
    EXPECT_EQ(WindowShakeRows() - windowRows, c.shaken ? 1 : 0);
    EXPECT_EQ(NoticeRows() - notices, c.loggedNotices);
    EXPECT_EQ(static_cast<int>(m_store.Items().size() - items), c.boxed);
    CChatDlg* window = WindowOf(peer);
    if (c.muted) {
      EXPECT_EQ(window, nullptr);
      continue;
    }
    ASSERT_NE(window, nullptr);
    // An allowed shake brings its window on screen; a blocked one leaves it as it was.
    EXPECT_EQ(window->Conversation().State().created, c.shaken || c.windowShown);
    // Only a window whose user shows shakes moves.
    EXPECT_EQ(window->Composer().Shaking(), c.shaken && c.shake == 1);
    if (c.windowShown && !c.shaken) {
      const QString history = window->History()->document()->toPlainText();
      EXPECT_TRUE(history.contains(QStringLiteral("给您发送了一个窗口抖动，已为您屏蔽")))
          << history.toStdString();
    }
  }
  EXPECT_TRUE(m_sound.played.empty());
}

TEST_F(IncomingShakesTest, ABlockedShakeForAHiddenWindowWaitsInTheBoxAsAnUnreadNotice) {
  UserSetup::Instance().shake = 0;
  m_box.windowOpen = false;
  m_shakes.OnIncomingShake(Shake(kBob));
  const MsgBoxEntry* entry = m_store.FindEntry(1, kBob, 0);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(m_store.Items().size(), 1u);
  EXPECT_TRUE(m_store.Items()[0].content.endsWith(
      QStringLiteral("bob 给您发送了一个窗口抖动，已为您屏蔽\r\n")));
  EXPECT_EQ(BoxRows("select count(*) from msgboxsingle"), 1);
  ASSERT_EQ(m_box.pending.Notices().size(), 1u);
  EXPECT_EQ(m_box.pending.Notices()[0].senderId, kBob);

  // The notice waits: the tray flashes for it.
  EXPECT_EQ(m_box.trayFlashes, 1);

  // No main window, or a null record: nothing happens.
  m_host.withWindows = false;
  m_shakes.OnIncomingShake(Shake(kCarol));
  m_shakes.OnIncomingShake(nullptr);
  EXPECT_EQ(m_store.Items().size(), 1u);
}

TEST_F(IncomingShakesTest, ABlockedShakeSetsTheTrayFlashingWhileNoticesArePending) {
  struct Case {
    const char* name;
    bool boxWindowOpen;  // no unread notice is queued for the shake then
    bool otherNotice;    // another notice was pending before
    bool flashes;
  };
  const Case cases[] = {
      {"its own notice waits", false, false, true},
      {"the box is open, nothing pending", true, false, false},
      {"the box is open, another notice pending", true, true, true},
  };
  UserSetup::Instance().shake = 0;
  std::int32_t peer = 3000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_box.pending = PendingNotices();
    m_box.windowOpen = c.boxWindowOpen;
    if (c.otherNotice) m_box.pending.QueueSingleChatNotice(kCarol, kNow, QStringLiteral("k"), -1);
    const int before = m_box.trayFlashes;
    m_shakes.OnIncomingShake(Shake(++peer));
    EXPECT_EQ(m_box.trayFlashes - before, c.flashes ? 1 : 0);
  }
  // An allowed shake brings its window forward instead.
  UserSetup::Instance().shake = 1;
  m_box.windowOpen = false;
  const int before = m_box.trayFlashes;
  m_shakes.OnIncomingShake(Shake(++peer));
  EXPECT_EQ(m_box.trayFlashes, before);
}
