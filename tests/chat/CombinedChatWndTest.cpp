// The tabbed container of conversation windows: its tab widths and the tab selected after a
// close as tables; with gathering on (it is off by default), a second window forms a
// container, closing one of two tabs leaves the other a window of its own just below where the
// tab strip was, a window closed from elsewhere (a group that is gone) leaves the container
// consistent, and a message for a hidden tab makes that tab flash until it is selected.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <optional>
#include <utility>
#include <vector>

#include "ChatAttention.h"
#include "ChatDlg.h"
#include "ChatFrame.h"
#include "ChatTabHost.h"
#include "ChatViewHost.h"
#include "ChatWindowsForMainWindow.h"
#include "CombinedChatWnd.h"
#include "GeneratedSkin.h"
#include "GroupChatWindowCalls.h"
#include "GroupWindowCalls.h"
#include "KnownPeople.h"
#include "PublicGroupInfo.h"
#include "SkinTestSupport.h"

namespace {

TEST(CombinedChatWndTabs, TabWidthsFollowTheirTitles) {
  struct Case {
    const char* what;
    int available;
    std::vector<int> texts;
    std::vector<int> widths;
  };
  const Case cases[] = {
      // A tab is its title and 44 pixels: the icon, the margins and the close mark.
      {"a 76-pixel title", 1000, {76}, {120}},
      {"a 77-pixel title before widening", 121, {77}, {121}},
      {"a 77-pixel title never wider than it needs", 1000, {77}, {121}},
      {"no spare width: the wide tabs stay at 121", 270, {200, 300, 40}, {121, 121, 84}},
      // Share (488 - 363) / 3 = 41: the 77 title needs no more, its 41 carry to the next.
      {"the carry goes to the longer titles", 488, {300, 77, 200}, {162, 121, 203}},
      {"equal titles keep their order", 330, {150, 150}, {165, 165}},
      {"narrow tabs take nothing", 1000, {10, 300}, {54, 344}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CCombinedChatWnd::ComputeTabWidths(c.available, c.texts), c.widths);
  }
}

TEST(CombinedChatWndTabs, TheTabSelectedAfterAClose) {
  struct Case {
    const char* what;
    int count;
    int visible;
    int closing;
    int selected;  // index among the tabs that remain
  };
  const Case cases[] = {
      {"the selected last of three: its left neighbour", 3, 2, 2, 1},
      {"the selected first of three: the second", 3, 0, 0, 0},
      {"the selected middle: the one to its right", 4, 1, 1, 1},
      {"another tab left of the visible one", 3, 2, 0, 1},
      {"another tab right of the visible one", 3, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CCombinedChatWnd::TabAfterClose(c.count, c.visible, c.closing), c.selected);
  }
}

class CombinedChatWndTest : public ::testing::Test {
 protected:
  void SetUp() override { CCombinedChatWnd::GatherEnabled() = true; }
  void TearDown() override {
    CCombinedChatWnd::GatherEnabled() = false;
    // The windows go, and with them the containers they leave, before the next test.
    m_windows.reset();
    Settle();
    EXPECT_TRUE(CCombinedChatWnd::Containers().empty());
  }
  CChatDlg* OpenWith(std::int32_t peer) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = peer;
    return m_windows->Window(m_windows->CreateChatDlg(setup));
  }
  CChatDlg* OpenGroup(std::uint32_t sid) {
    PublicGroupInfo group;
    group.id = 3;
    group.sid = sid;
    group.name = QStringLiteral("All hands");
    group.master = kBob;
    group.member = QStringLiteral("1,5,6");
    return m_windows->Window(GroupWindowCalls::Current().CreateGroupChatDlg(group));
  }
  static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  GeneratedSkin m_skin;
  KnownPeople m_people;
  std::optional<ChatWindowsForMainWindow> m_windows{std::in_place};
};

TEST_F(CombinedChatWndTest, WithoutGatheringEveryWindowStandsAlone) {
  CCombinedChatWnd::GatherEnabled() = false;
  CChatDlg* bob = OpenWith(kBob);
  CChatDlg* carol = OpenWith(kCarol);
  ASSERT_TRUE(bob && carol);
  EXPECT_TRUE(CCombinedChatWnd::Containers().empty());
  EXPECT_TRUE(bob->isWindow());
  EXPECT_TRUE(carol->isWindow());
}

TEST_F(CombinedChatWndTest, ASecondWindowFormsAContainerAndClosingOneOfTwoLeavesAWindow) {
  CChatDlg* bob = OpenWith(kBob);
  ASSERT_NE(bob, nullptr);
  bob->move(200, 150);
  EXPECT_TRUE(CCombinedChatWnd::Containers().empty());
  CChatDlg* carol = OpenWith(kCarol);
  ASSERT_NE(carol, nullptr);
  ASSERT_EQ(CCombinedChatWnd::Containers().size(), 1u);
  CCombinedChatWnd* container = CCombinedChatWnd::Containers().front();
  EXPECT_EQ(container->Count(), 2);
  EXPECT_EQ(container->TabWindow(0), bob);
  EXPECT_EQ(container->SelectedIndex(), 1);
  EXPECT_EQ(bob->parentWidget(), container);
  EXPECT_FALSE(bob->isVisible());
  EXPECT_TRUE(carol->isVisible());
  EXPECT_EQ(carol->geometry().top(), CCombinedChatWnd::kStripHeight);
  EXPECT_EQ(carol->width(), container->width());
  EXPECT_EQ(container->windowTitle(), carol->Frame().Caption().title + QStringLiteral("等2个会话"));

  const QRect outer = container->geometry();
  container->CloseTab(1);
  Settle();
  EXPECT_TRUE(CCombinedChatWnd::Containers().empty());
  EXPECT_TRUE(bob->isWindow());
  EXPECT_TRUE(bob->isVisible());
  EXPECT_EQ(bob->geometry(), QRect(outer.x(), outer.y() + CCombinedChatWnd::kStripHeight,
                                   outer.width(), outer.height() - CCombinedChatWnd::kStripHeight));
  EXPECT_FALSE(bob->Conversation().State().docked);
}

TEST_F(CombinedChatWndTest, AGroupGoneLeavesTheContainerConsistent) {
  CChatDlg* bob = OpenWith(kBob);
  CChatDlg* group = OpenGroup(4242);
  CChatDlg* carol = OpenWith(kCarol);
  ASSERT_TRUE(bob && group && carol);
  ASSERT_EQ(CCombinedChatWnd::Containers().size(), 1u);
  CCombinedChatWnd* container = CCombinedChatWnd::Containers().front();
  ASSERT_EQ(container->Count(), 3);
  container->SelectTabByIndex(1);  // the group's tab is the visible one
  GroupChatWindowCalls::Current().CloseForGroupGone(4242);
  Settle();
  ASSERT_EQ(CCombinedChatWnd::Containers().size(), 1u);
  EXPECT_EQ(container->Count(), 2);
  // The tab to the right (carol) took the place and shows; the layout has no gap.
  ASSERT_EQ(container->SelectedIndex(), 1);
  EXPECT_EQ(container->TabWindow(1), carol);
  EXPECT_TRUE(carol->isVisible());
  EXPECT_FALSE(bob->isVisible());
  EXPECT_EQ(container->TabRect(1).left(), container->TabRect(0).right() + 1 + 7);
  // The window of the second tab closed from elsewhere: the container dissolves.
  carol->CloseChatWindow(true);
  Settle();
  EXPECT_TRUE(CCombinedChatWnd::Containers().empty());
  EXPECT_TRUE(bob->isWindow());
  EXPECT_TRUE(bob->isVisible());
}

// A docked window reaches its container through its parent: the user's close of the window
// hands over to its tab, which closes it without questions, and a docked window deleted
// outright loses its tab.
TEST_F(CombinedChatWndTest, ADockedWindowReachesItsContainerThroughItsParent) {
  QPointer<CChatDlg> bob = OpenWith(kBob);
  QPointer<CChatDlg> carol = OpenWith(kCarol);
  QPointer<CChatDlg> group = OpenGroup(4243);
  ASSERT_TRUE(bob && carol && group);
  ASSERT_EQ(CCombinedChatWnd::Containers().size(), 1u);
  CCombinedChatWnd* container = CCombinedChatWnd::Containers().front();
  ASSERT_EQ(container->Count(), 3);
  EXPECT_EQ(ChatTabHost::Of(*bob), container);

  group->CloseChatWindow(false);
  Settle();
  EXPECT_TRUE(group.isNull());
  ASSERT_EQ(container->Count(), 2);

  delete carol.data();
  ASSERT_EQ(CCombinedChatWnd::Containers().size(), 1u);
  EXPECT_EQ(container->Count(), 1);
  EXPECT_EQ(container->TabWindow(0), bob);

  // Showing the last tab brings the container to the front with its title.
  bob->ShowAndActivate();
  EXPECT_TRUE(container->isVisible());
  EXPECT_EQ(container->SelectedIndex(), 0);
  container->CloseAll();
  Settle();
  EXPECT_TRUE(CCombinedChatWnd::Containers().empty());
  EXPECT_TRUE(bob.isNull());
}

TEST_F(CombinedChatWndTest, AMessageForAHiddenTabMakesItFlashUntilSelected) {
  CChatDlg* bob = OpenWith(kBob);
  CChatDlg* carol = OpenWith(kCarol);
  ASSERT_TRUE(bob && carol);
  CCombinedChatWnd* container = CCombinedChatWnd::Containers().front();
  ShowActive(container, QPoint(100, 60));
  bob->ViewHost().Attention().FlashForMessage(1);
  EXPECT_TRUE(container->TabFlashing(0));
  carol->ViewHost().Attention().FlashForMessage(
      1);  // the selected tab never shows the flashing look
  EXPECT_FALSE(container->TabFlashing(1));
  const QImage shot = Grab(container);
  SaveScreenshot(shot, QStringLiteral("CombinedChatWnd-flashing-tab"));
  const QRect tab = container->TabRect(0);
  EXPECT_EQ(shot.pixelColor(tab.x() + 3, tab.bottom() - 3), QColor(0xFF, 0xB3, 0x47));
  EXPECT_EQ(shot.pixelColor(container->TabRect(1).x() + 3, tab.bottom() - 3), QColor(Qt::white));
  EXPECT_TRUE(HasInk(shot, QRect(tab.x() + 25, 10, tab.width() - 30, 16), Qt::black,
                     QColor(0xFF, 0xB3, 0x47)));
  // Each tab's close mark lies inside the tab, apart from its title: the columns beside the
  // title hold the title's ink, then a gap of bare face, then the mark's ink, then the face to
  // the tab's end; the gap to the next tab is bare strip.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const QRect placed = container->TabRect(i);
    const QColor face = shot.pixelColor(placed.x() + 3, placed.bottom() - 3);
    std::vector<bool> inked;
    for (int x = placed.x() + 25; x <= placed.right() + 7; ++x)
      inked.push_back(HasInk(shot, QRect(x, 10, 1, 16), Qt::black, face) ||
                      HasInk(shot, QRect(x, 10, 1, 16), QColor(0x55, 0x55, 0x55), face));
    std::vector<std::pair<int, int>> runs;  // [first, last] inked columns from the title's left
    for (int x = 0; x < static_cast<int>(inked.size()); ++x) {
      if (!inked[static_cast<std::size_t>(x)]) continue;
      if (!runs.empty() && runs.back().second >= x - 2)
        runs.back().second = x;
      else
        runs.emplace_back(x, x);
    }
    ASSERT_GE(runs.size(), 2u);
    const int markLeft = runs.back().first, markRight = runs.back().second;
    const int titleRight = runs[runs.size() - 2].second;
    EXPECT_GE(markLeft - titleRight - 1, 4) << "title and close mark touch";
    EXPECT_LE(placed.x() + 25 + markRight, placed.right() - 3) << "the mark leaves the tab";
    EXPECT_TRUE(container->TabCloseRect(i).contains(placed.x() + 25 + markLeft, 18));
    EXPECT_TRUE(placed.contains(container->TabCloseRect(i)));
    // The conversation's picture is round: the corners of its square show the tab's face,
    // its middle the picture.
    const QRect picture(placed.x() + 6, 10, 16, 16);
    for (const QPoint corner :
         {picture.topLeft(), picture.topRight(), picture.bottomLeft(), picture.bottomRight()})
      EXPECT_EQ(shot.pixelColor(corner).name().toStdString(), face.name().toStdString())
          << corner.x() << "," << corner.y();
    EXPECT_NE(shot.pixelColor(picture.center()), face);
  }
  container->SelectTabByIndex(0);
  EXPECT_FALSE(container->TabFlashing(0));
  EXPECT_TRUE(bob->isVisible());
  EXPECT_FALSE(carol->isVisible());
}

}  // namespace
