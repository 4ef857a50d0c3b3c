// The message box's tray pop-up offscreen over a fake main window: its size and list for 1, 3
// and 11 notices on each side of the screen, the frame around a full list, growth while it
// shows, the title and rows of its tick, what each row, link and the title open, and a
// screenshot of each state.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "GeneratedSkin.h"
#include "MessageBoxTipDlg.h"
#include "MessageBoxTipHost.h"
#include "MsgBoxList.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TipRows.h"

namespace {

// Lets a test act as the timer: Start() points the caller's pointer at the stored callback and
// Stop() sets it to null. The same pointer thus fires a tick and tells whether the pop-up has its
// tick running. It points into this object, so it must not be used once the tick is destroyed.
class ManualTick final : public RepeatingTick {
 public:
  explicit ManualTick(std::function<void()>*& fire) : m_fire(fire) {}
  void Start(int intervalMs, std::function<void()> tick) override {
    interval = intervalMs;
    m_tick = std::move(tick);
    // Taken from the member after the move, since the parameter is gone when Start() returns.
    m_fire = &m_tick;
  }
  void Stop() override { m_fire = nullptr; }
  int interval = 0;

 private:
  std::function<void()>*& m_fire;
  std::function<void()> m_tick;
};

// The main window as the pop-up sees it: notices, names "名<id>", conversation windows by key
// and a record of every call.
class RecordingTipHost final : public MessageBoxTipHost {
 public:
  // The live deque, by reference: a test changes notices and the pop-up meets the change the next
  // time it asks, with no signal from the host.
  const std::deque<PendingNotice>& Notices() override { return notices; }
  void ClearNotices() override {
    notices.clear();
    calls << QStringLiteral("clear notices");
  }
  // The own id 1000 differs from the sender ids used here (41 to 45 and 100 upwards), so no notice
  // comes from the user himself. Names are built from the id, so 42 reads "名42" and a row's text
  // tells which sender it belongs to.
  MsgBoxNaming Naming() override {
    MsgBoxNaming naming;
    naming.ownId = 1000;
    naming.displayName = [](std::int32_t id) { return QStringLiteral("名%1").arg(id); };
    naming.avatarIndex = [](std::int32_t) { return 1; };
    naming.groupName = [](std::int32_t) { return QString(); };
    return naming;
  }
  bool OnlyOnPhone(std::int32_t) override { return false; }
  bool ShownOffline(std::int32_t) override { return false; }
  ScreenAreas TrayScreen() override { return {screen, work}; }
  void OpenMessageBox(int mode) override { calls << QStringLiteral("message box %1").arg(mode); }
  void OpenFriendVerifyList() override { calls << QStringLiteral("friend list"); }
  void OpenGroupVerifyList() override { calls << QStringLiteral("group list"); }
  // Answers from the same table as OpenWindowKindOf(), but leaves a record because it acts on a
  // window.
  OpenWindowKind ActivateOpenWindow(const QString& key) override {
    calls << QStringLiteral("activate ") + key;
    return OpenWindowKindOf(key);
  }
  // A mere question, so it is not recorded and the expected call lists hold only actions. A key
  // that the test did not enter gives None.
  OpenWindowKind OpenWindowKindOf(const QString& key) override {
    return windows.value(key, OpenWindowKind::None);
  }
  void DestroyBroadcastWindow(const QString& key) override {
    calls << QStringLiteral("destroy ") + key;
  }
  void RemoveMessageBoxEntry(std::int32_t type, std::int32_t sender, std::int32_t creator,
                             std::int32_t chat, std::int64_t time) override {
    calls << QStringLiteral("remove entry %1 %2 %3 %4 %5")
                 .arg(type)
                 .arg(sender)
                 .arg(creator)
                 .arg(chat)
                 .arg(time);
  }
  // The four flags are written as digits in parameter order, so "unread chat 1000" means contacts
  // only and "1110" means contacts, sessions and notices but not windows.
  void RemoveUnreadSessionKey(const QString& key, bool contacts, bool sessions, bool notices_,
                              bool windows_) override {
    calls << QStringLiteral("unread %1 %2%3%4%5")
                 .arg(key)
                 .arg(int(contacts))
                 .arg(int(sessions))
                 .arg(int(notices_))
                 .arg(int(windows_));
  }
  void ClearUnreadSessions() override { calls << QStringLiteral("clear sessions"); }
  void HideFileTipOf(const QString& key) override {
    calls << QStringLiteral("hide file tip ") + key;
  }

  std::deque<PendingNotice> notices;
  QHash<QString, OpenWindowKind> windows;
  // The tests leave the screen alone and change only the work area. The strip missing from it
  // stands for the taskbar: a work height of 984 out of 1024 leaves 40 pixels at the bottom.
  QRect screen{0, 0, 1280, 1024};
  QRect work{0, 0, 1280, 984};
  QStringList calls;
};

PendingNotice Notice(std::int32_t kind, std::int32_t sender, std::int64_t time, const QString& key,
                     std::int32_t count = 1) {
  PendingNotice notice;
  notice.kind = kind;
  notice.senderId = sender;
  notice.time = time;
  notice.key = key;
  notice.count = count;
  notice.avatarIndex = 1;
  return notice;
}

class MessageBoxTipDlgTest : public ::testing::Test {
 protected:
  // Builds a pop-up that has not been shown, so m_fire is still null when a test begins.
  void SetUp() override {
    m_tip = std::make_unique<CMessageBoxTipDlg>(m_host, std::make_unique<ManualTick>(m_fire));
    m_tip->CreateHidden();
  }
  // Replaces the notices with n new ones, newest first. For i = 2 that is sender 102, time
  // 1699999998, key "key2" and count 3. The pop-up is not told; a test must call UpdateAndPlace()
  // or Tick() afterwards.
  void Fill(int n) {
    m_host.notices.clear();
    for (int i = 0; i < n; ++i)
      m_host.notices.push_back(
          Notice(1, 100 + i, 1700000000 - i, QStringLiteral("key%1").arg(i), i + 1));
  }
  void Tick() {
    // A fatal assertion in a helper leaves only the helper. It keeps a stopped tick from being
    // called through null, but the test itself goes on.
    ASSERT_NE(m_fire, nullptr);
    (*m_fire)();
    ProcessEvents();
  }
  // A click on a row of the pop-up's list.
  void ClickRow(int row) {
    // The row must be laid out, as the point comes from its rectangle in viewport coordinates. The
    // events go to the viewport because an item view receives its mouse input there, and
    // sendEvent() returns after they are handled, so a caller can check the result at once.
    CMsgBoxList& list = m_tip->List();
    const QPoint at = list.visualRect(list.Model().index(row)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list.viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &press);
    // The left button is what changed, but none is held any more, hence NoButton as the state.
    QMouseEvent release(QEvent::MouseButtonRelease, at, list.viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &release);
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // pop-up goes while the host and the pointer that its tick refers to still exist.
  GeneratedSkin m_skin;
  RecordingTipHost m_host;
  std::function<void()>* m_fire = nullptr;
  std::unique_ptr<CMessageBoxTipDlg> m_tip;
};

}  // namespace

TEST_F(MessageBoxTipDlgTest, ElevenNoticesShowTenRowsInAFramedList) {
  EXPECT_TRUE(m_tip->IsHidden());
  EXPECT_FALSE(m_tip->isVisible());
  Fill(11);
  m_tip->UpdateAndPlace(false);
  ProcessEvents();
  EXPECT_FALSE(m_tip->IsHidden());
  // Ten rows of 24 pixels make the list 240 high, and 80 more make the window 320. It stands at
  // (965, 662), which leaves 5 pixels to the right edge and 2 to the lower edge of the work area.
  EXPECT_EQ(m_tip->geometry(), QRect(1280 - 315, 984 - 240 - 82, 310, 320));
  EXPECT_EQ(m_tip->List().geometry(), QRect(20, 40, 270, 240));
  // The cap of ten applies to the rows in view; the model and the title still count eleven.
  EXPECT_EQ(m_tip->RowsShown(), 10);
  EXPECT_EQ(m_tip->List().Model().Count(), 11);
  EXPECT_EQ(m_tip->Title(), QStringLiteral("消息盒子(11)"));
  // A bar in view or a range above zero will do: both mean that the eleventh row can be scrolled
  // to.
  EXPECT_TRUE(m_tip->List().verticalScrollBar()->isVisible() ||
              m_tip->List().verticalScrollBar()->maximum() > 0);
  // The pop-up must not take the keyboard focus from the window the user is typing in.
  EXPECT_TRUE(m_tip->testAttribute(Qt::WA_ShowWithoutActivating));
  const QImage picture = Grab(m_tip.get());
  SaveScreenshot(picture, QStringLiteral("MessageBoxTip-11-notices"));
  // The list covers x 20 to 289 and y 40 to 279, so its frame lies at 19, 290, 39 and 280. The
  // points one pixel further out must be white again, which proves the frame is a single pixel
  // wide. Colours are compared by name, which leaves out alpha and reads well in a failure.
  const QColor frame = ColorFromRef(g_skinColors.qcolor[8]);
  // A light one-pixel frame around the list on all four sides, the pop-up's white outside it.
  for (QPoint p : {QPoint(19, 100), QPoint(290, 100), QPoint(150, 39), QPoint(150, 280)})
    EXPECT_EQ(picture.pixelColor(p).name().toStdString(), frame.name().toStdString())
        << p.x() << "," << p.y();
  for (QPoint p : {QPoint(18, 100), QPoint(291, 100), QPoint(150, 38), QPoint(150, 281)})
    EXPECT_EQ(picture.pixelColor(p).name().toStdString(), "#ffffff") << p.x() << "," << p.y();
  // Keeps the test from passing with a dark skin colour that merely matches itself.
  EXPECT_GT(frame.lightness(), 160);
  // The title in its grey, the links in the link colour.
  EXPECT_TRUE(HasInk(picture, QRect(40, 15, 100, 15), ColorFromRef(CMessageBoxTipDlg::kTitleColour),
                     picture.pixelColor(39, 14)));
  EXPECT_TRUE(HasInk(picture, QRect(20, 288, 50, 15), ColorFromRef(CMessageBoxTipDlg::kLinkColour),
                     picture.pixelColor(19, 287)));
  EXPECT_TRUE(HasInk(picture, QRect(243, 288, 50, 15), ColorFromRef(CMessageBoxTipDlg::kLinkColour),
                     picture.pixelColor(242, 287)));
}

TEST_F(MessageBoxTipDlgTest, EachSideAndCountPlacesAndSizesThePopUp) {
  // Each window is 80 pixels higher than its rows: one row gives 24 + 80 = 104, three give 72 + 80
  // = 152. With the strip on the left, x is 60 + 5 = 65; on the right, 1220 - 315 = 905. With the
  // strip on top, y is 40 + 5 = 45 whatever the number of rows.
  struct Case {
    const char* name;
    QRect work;
    int notices;
    QRect window;
  } cases[] = {
      {"bottom-1", QRect(0, 0, 1280, 984), 1, QRect(965, 984 - 24 - 82, 310, 104)},
      {"bottom-3", QRect(0, 0, 1280, 984), 3, QRect(965, 984 - 72 - 82, 310, 152)},
      {"right-3", QRect(0, 0, 1220, 1024), 3, QRect(905, 1024 - 72 - 82, 310, 152)},
      {"left-3", QRect(60, 0, 1220, 1024), 3, QRect(65, 1024 - 72 - 82, 310, 152)},
      {"top-3", QRect(0, 40, 1280, 984), 3, QRect(965, 45, 310, 152)},
      {"top-11", QRect(0, 40, 1280, 984), 11, QRect(965, 45, 310, 320)},
  };
  for (const Case& c : cases) {
    // Each case has to be placed afresh, not grown from the one before. On the first pass the
    // pop-up is already hidden, so this call must also work then.
    m_tip->HideTip();
    m_host.work = c.work;
    Fill(c.notices);
    m_tip->UpdateAndPlace(false);
    ProcessEvents();
    EXPECT_EQ(m_tip->geometry(), c.window) << c.name;
    EXPECT_EQ(m_tip->List().Model().Count(), c.notices) << c.name;
    const QImage picture = Grab(m_tip.get());
    SaveScreenshot(picture, QStringLiteral("MessageBoxTip-%1").arg(QString::fromLatin1(c.name)));
    // Each row shows its text in black and its count.
    EXPECT_TRUE(HasInk(picture, QRect(44, 40, 200, 24), Qt::black, picture.pixelColor(44, 41)))
        << c.name;
  }
}

TEST_F(MessageBoxTipDlgTest, MoreNoticesGrowItUpwardsWhileItShows) {
  Fill(3);
  m_tip->UpdateAndPlace(false);
  // Three rows put the top at 984 - 72 - 82 = 830 with a height of 152, so the window ends at 982.
  // A fourth row moves the top to 806 and makes the height 176, which again ends at 982: the lower
  // edge stays put.
  const QRect three = m_tip->geometry();
  m_tip->UpdateAndPlace(true);  // nothing changed
  EXPECT_EQ(m_tip->geometry(), three);
  Fill(4);
  m_tip->UpdateAndPlace(true);
  EXPECT_EQ(m_tip->geometry(), QRect(three.x(), three.y() - 24, 310, three.height() + 24));
  // Twelve and thirteen are both past the ten-row cap, so one more notice must leave the window
  // where it is.
  Fill(12);
  m_tip->UpdateAndPlace(true);
  const QRect twelve = m_tip->geometry();
  Fill(13);
  m_tip->UpdateAndPlace(true);
  EXPECT_EQ(m_tip->geometry(), twelve);
  EXPECT_EQ(m_tip->RowsShown(), 10);
  // A hidden pop-up is placed only when asked to show.
  m_tip->HideTip();
  Fill(2);
  EXPECT_FALSE(m_tip->isVisible());
  m_tip->UpdateAndPlace(false);
  EXPECT_TRUE(m_tip->isVisible());
  // Two rows give 48 + 80 = 128, so the size follows the present notices and not the full height
  // reached before.
  EXPECT_EQ(m_tip->geometry().height(), 128);
}

// Hidden, nobody sees the rows: the tick sleeps, and the rows are brought up to date as the
// pop-up shows.
TEST_F(MessageBoxTipDlgTest, TheTickRunsOnlyWhileThePopUpShows) {
  // CreateHidden() alone must not start the tick.
  EXPECT_EQ(m_fire, nullptr);
  Fill(2);
  m_tip->UpdateAndPlace(false);
  ASSERT_NE(m_fire, nullptr);
  EXPECT_EQ(m_tip->Title(), QStringLiteral("消息盒子(2)"));
  EXPECT_EQ(m_tip->List().Model().Count(), 2);
  m_tip->HideTip();
  EXPECT_EQ(m_fire, nullptr);
  Fill(3);
  // The new count has to be there without a tick being fired: showing the pop-up brings the rows
  // up to date itself. Passing true shows a hidden pop-up as well.
  m_tip->UpdateAndPlace(true);
  ASSERT_NE(m_fire, nullptr);
  EXPECT_EQ(m_tip->Title(), QStringLiteral("消息盒子(3)"));
  EXPECT_EQ(m_tip->List().Model().Count(), 3);
  // Changed behind the pop-up's back with no UpdateAndPlace(), so only the tick can bring the
  // title down to two.
  m_host.notices.pop_back();
  Tick();
  EXPECT_EQ(m_tip->Title(), QStringLiteral("消息盒子(2)"));
}

TEST_F(MessageBoxTipDlgTest, TheTickFollowsTheNoticesReusingRowsByPosition) {
  // Before the first showing the title carries no number, whereas a pop-up that runs empty while
  // it shows says "(0)".
  EXPECT_EQ(m_tip->Title(), QStringLiteral("消息盒子"));
  m_host.notices = {Notice(1, 42, 100, QStringLiteral("a"))};
  m_tip->UpdateAndPlace(false);
  EXPECT_EQ(m_tip->Title(), QStringLiteral("消息盒子(1)"));
  m_host.notices.clear();
  Tick();
  EXPECT_EQ(m_tip->Title(), QStringLiteral("消息盒子(0)"));
  EXPECT_EQ(m_tip->List().Model().Count(), 0);
  // Given in the order of times 100, 300, 100 to check the sorting: the newest comes first, and
  // the two equal times keep the host's order. That the tick fires again here also shows that
  // running empty did not stop it.
  m_host.notices = {Notice(1, 42, 100, QStringLiteral("a")),
                    Notice(4, 43, 300, QStringLiteral("好友验证消息")),
                    Notice(1, 44, 100, QStringLiteral("c"), 5)};
  Tick();
  EXPECT_EQ(m_tip->Title(), QStringLiteral("消息盒子(3)"));
  QStringList texts;
  for (int row = 0; row < m_tip->List().Model().Count(); ++row)
    texts << std::get<PendingNotice>(m_tip->List().Model().Row(row)).title;
  EXPECT_EQ(texts, QStringList({"好友验证消息", "名42", "名44"}));
  // One notice read: the surplus row goes, the others are rewritten in place.
  m_host.notices.pop_front();
  Tick();
  ASSERT_EQ(m_tip->List().Model().Count(), 2);
  // Row 1 held "名42" with count 1 and now has to hold the notice of sender 44. Its count of 5
  // shows that the row took over the new notice's data.
  EXPECT_EQ(std::get<PendingNotice>(m_tip->List().Model().Row(1)).count, 5);
}

TEST_F(MessageBoxTipDlgTest, ARowClickOpensWhatItsKeyStandsFor) {
  // The binding reminder has the same kind as the chat, 1, yet opens the message box in mode 2, so
  // the key decides and not the kind. For the broadcast, "remove entry 3 42 0 0 5" gives type 3,
  // sender 42, zeros for creator and chat, and time 5.
  struct Case {
    const char* what;
    PendingNotice notice;
    OpenWindowKind window;
    QStringList calls;
  } cases[] = {
      {"friend verification",
       Notice(4, 42, 5, QStringLiteral("好友验证消息")),
       OpenWindowKind::None,
       {"friend list", "activate 好友验证消息", "unread 好友验证消息 1110",
        "hide file tip 好友验证消息"}},
      {"group verification",
       Notice(11, 42, 5, QStringLiteral("群验证消息")),
       OpenWindowKind::None,
       {"group list", "activate 群验证消息", "unread 群验证消息 1110", "hide file tip 群验证消息"}},
      {"binding reminder",
       Notice(1, 42, 5, QStringLiteral("绑定提醒")),
       OpenWindowKind::None,
       {"message box 2", "activate 绑定提醒", "unread 绑定提醒 1110", "hide file tip 绑定提醒"}},
      {"chat",
       Notice(1, 42, 5, QStringLiteral("7_1_2")),
       OpenWindowKind::Chat,
       {"activate 7_1_2", "unread 7_1_2 1110", "hide file tip 7_1_2"}},
      {"broadcast",
       Notice(3, 42, 5, QStringLiteral("7_3_4")),
       OpenWindowKind::Broadcast,
       {"activate 7_3_4", "remove entry 3 42 0 0 5", "unread 7_3_4 1110", "hide file tip 7_3_4"}},
  };
  for (const Case& c : cases) {
    m_host.notices = {c.notice};
    m_host.windows = {{c.notice.key, c.window}};
    m_tip->UpdateAndPlace(false);
    ASSERT_TRUE(m_tip->isVisible()) << c.what;
    // Drops what showing the pop-up may have recorded, so the list holds the click's calls alone.
    // The comparison covers their order too.
    m_host.calls.clear();
    ClickRow(0);
    EXPECT_EQ(m_host.calls, c.calls) << c.what;
    EXPECT_TRUE(m_tip->IsHidden()) << c.what;
    EXPECT_FALSE(m_tip->isVisible()) << c.what;
  }
  // Beside the rows nothing is selected: the pop-up only hides.
  m_tip->UpdateAndPlace(false);
  m_host.calls.clear();
  // An invalid index leaves the list without a current row, and calling the handler directly then
  // stands for a click below the last row.
  m_tip->List().setCurrentIndex({});
  m_tip->OnRowClicked();
  EXPECT_TRUE(m_host.calls.isEmpty());
  EXPECT_TRUE(m_tip->IsHidden());
}

TEST_F(MessageBoxTipDlgTest, StopFlashingDropsTheNoticesAndTheHiddenBroadcastWindows) {
  m_host.notices = {Notice(1, 42, 5, QStringLiteral("chat")),
                    Notice(3, 43, 6, QStringLiteral("cast")),
                    Notice(4, 44, 7, QStringLiteral("好友验证消息"))};
  m_host.windows = {{QStringLiteral("chat"), OpenWindowKind::Chat},
                    {QStringLiteral("cast"), OpenWindowKind::Broadcast}};
  m_tip->UpdateAndPlace(false);
  m_host.calls.clear();
  m_tip->OnControlClick(CMessageBoxTipDlg::kStopFlashing);
  // The notices are cleared first, yet their keys appear in the later calls, so the pop-up must
  // have kept them beforehand. The chat loses only its contacts mark, the broadcast window is
  // destroyed and its windows flag set as well, and the verification notice, which has no window,
  // gets no call of its own.
  EXPECT_EQ(m_host.calls,
            QStringList({"clear notices", "unread chat 1000", "destroy cast", "unread cast 1001"}));
  EXPECT_TRUE(m_host.notices.empty());
  EXPECT_TRUE(m_tip->IsHidden());
}

TEST_F(MessageBoxTipDlgTest, ViewAllOpensEveryNotice) {
  m_host.notices = {
      Notice(11, 41, 9, QStringLiteral("群验证消息")), Notice(1, 42, 8, QStringLiteral("chat")),
      Notice(3, 43, 7, QStringLiteral("cast")), Notice(4, 44, 6, QStringLiteral("好友验证消息")),
      Notice(1, 45, 5, QStringLiteral("绑定提醒"))};
  m_host.windows = {{QStringLiteral("chat"), OpenWindowKind::Chat},
                    {QStringLiteral("cast"), OpenWindowKind::Broadcast}};
  m_tip->UpdateAndPlace(false);
  m_host.calls.clear();
  m_tip->OnControlClick(CMessageBoxTipDlg::kViewAll);
  // The order is part of the check: the group list opens first, then the notices and unread marks
  // are cleared, and only then are the rest opened, from the newest at time 9 to the oldest at 5.
  // Unlike a click on their rows, the friend list and the binding reminder come without an
  // activate call.
  EXPECT_EQ(
      m_host.calls,
      QStringList({"group list", "clear notices", "unread 群验证消息 1000", "unread chat 1000",
                   "unread cast 1000", "unread 好友验证消息 1000", "unread 绑定提醒 1000",
                   "clear sessions", "activate 群验证消息", "activate chat", "activate cast",
                   "remove entry 3 43 0 0 7", "friend list", "message box 2"}));
  EXPECT_TRUE(m_tip->IsHidden());
}

TEST_F(MessageBoxTipDlgTest, TheTitleOpensTheMessageBoxWindowAndItsHoverUnderlines) {
  Fill(2);
  m_tip->UpdateAndPlace(false);
  ProcessEvents();
  const QImage plain = Grab(m_tip.get());
  // Sent straight to the pop-up, so no real pointer is needed. No button is held, which makes it a
  // hover; the plain picture has to be taken before it.
  QMouseEvent move(QEvent::MouseMove, QPointF(60, 20), m_tip->mapToGlobal(QPointF(60, 20)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(m_tip.get(), &move);
  ProcessEvents();
  EXPECT_EQ(m_tip->cursor().shape(), Qt::PointingHandCursor);
  const QImage hovered = Grab(m_tip.get());
  EXPECT_NE(plain.copy(40, 15, 160, 15), hovered.copy(40, 15, 160, 15));
  m_host.calls.clear();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 20), m_tip->mapToGlobal(QPointF(60, 20)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m_tip.get(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(60, 20),
                      m_tip->mapToGlobal(QPointF(60, 20)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(m_tip.get(), &release);
  ProcessEvents();
  // Stops the test before front() would read from an empty list.
  ASSERT_FALSE(m_host.calls.isEmpty());
  // Only the first call is fixed: the message box opens in mode 0 before anything else is done.
  // The clearing of the notices may come anywhere after it.
  EXPECT_EQ(m_host.calls.front(), QStringLiteral("message box 0"));
  EXPECT_TRUE(m_host.calls.contains(QStringLiteral("clear notices")));
  EXPECT_TRUE(m_tip->IsHidden());
}

namespace {

// The first column of the area that holds ink of the colour.
int FirstInkColumn(const QImage& picture, const QRect& area, const QColor& ink) {
  // QRect::right() and bottom() are the last pixels inside the area, hence the inclusive
  // comparisons.
  for (int x = area.left(); x <= area.right(); ++x) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      const QColor pixel = picture.pixelColor(x, y);
      // The three channel differences are added up, so slightly blended letter edges still count.
      // A grey 15 steps off in each channel differs by 45 and passes; one 20 steps off reaches 60
      // and does not.
      if (std::abs(pixel.red() - ink.red()) + std::abs(pixel.green() - ink.green()) +
              std::abs(pixel.blue() - ink.blue()) <
          60)
        return x;
    }
  }
  return -1;
}

}  // namespace

// The title stands after the message-box icon at (20, 13); with no icon in the icon pack it
// takes the icon's place, its first letter at the rows' and the links' left edge, not
// indented past an empty space.
TEST_F(MessageBoxTipDlgTest, TheTitleFollowsItsIconOrTakesItsPlace) {
  const QColor title = ColorFromRef(CMessageBoxTipDlg::kTitleColour);
  // Starts ten pixels left of the expected edge, so a title that stands too far left is found as
  // well.
  const QRect band(10, 12, 120, 18);
  Fill(3);
  m_tip->UpdateAndPlace(false);
  ProcessEvents();
  const QImage bare = Grab(m_tip.get());
  const int bareLeft = FirstInkColumn(bare, band, title);
  EXPECT_GE(bareLeft, 20);
  EXPECT_LE(bareLeft, 22);

  // The paths are globals shared with other tests, so they are changed only while the second
  // pop-up is built and put back before it is shown.
  const QString keptIndex = g_strIconIndexPath, keptData = g_strIconDataPath;
  g_strIconIndexPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicoindex.ini"));
  g_strIconDataPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicodata"));
  // The new pop-up is built before the assignment destroys the old one, which is still showing.
  // Both ticks share m_fire, but the new one sets it only in UpdateAndPlace() below, when the old
  // one is gone.
  m_tip = std::make_unique<CMessageBoxTipDlg>(m_host, std::make_unique<ManualTick>(m_fire));
  m_tip->CreateHidden();
  g_strIconIndexPath = keptIndex;
  g_strIconDataPath = keptData;
  m_tip->UpdateAndPlace(false);
  ProcessEvents();
  const QImage withIcon = Grab(m_tip.get());
  SaveScreenshot(withIcon, QStringLiteral("MessageBoxTip-title-icon"));
  EXPECT_NE(withIcon.copy(20, 13, 16, 16), bare.copy(20, 13, 16, 16));  // the icon is drawn
  // The icon fills x 20 to 35, so the search starts at 37 to keep its pixels from passing for the
  // title. The text is expected 20 pixels further right than without the icon, again with two
  // pixels of leeway.
  const int iconLeft = FirstInkColumn(withIcon, QRect(37, 12, 100, 18), title);
  EXPECT_GE(iconLeft, 40);
  EXPECT_LE(iconLeft, 42);
}
