// The tab strip above a chat window's right panel as pure functions: which tabs show for the
// kind and the pages the panel holds, which one looks chosen, and where the tabs and their
// close marks stand for each combination the window can show.

#include <gtest/gtest.h>

#include "ChatElementIds.h"
#include "ChatTabStrip.h"

namespace {

using namespace ChatTabStrip;

// The shown tab numbers, in number order.
std::vector<int> Numbers(const Shown& shown) {
  // The result comes out in ascending number order whatever order the strip draws the tabs in, so
  // it can be compared directly with the lists in the cases.
  std::vector<int> numbers;
  for (int tab = kFirst; tab <= kQuickReplies; ++tab)
    if (shown[tab]) numbers.push_back(tab);
  return numbers;
}

// Works the other way round from Numbers: each number is used directly as the index of its flag,
// so the order of the list doesn't matter and a repeated number changes nothing.
Shown Tabs(std::initializer_list<int> numbers) {
  // The empty braces set every flag to false; without them the tabs not named in the list would
  // hold indeterminate values.
  Shown shown{};
  for (int tab : numbers)
    shown[tab] = true;
  return shown;
}

// The panel flag gates everything: without a panel the result is empty even when files, pane and
// voice are all set. With a panel, tab 1 shows by itself, files adds 2, the pane 3 and voice 4,
// while a visitor window also gets 6 without any page flag.
TEST(ChatTabStripTest, TheTabsShowWhileTheirPagesExist) {
  const struct {
    ChatKind kind;
    bool panel, files, pane, voice;
    std::vector<int> tabs;
  } cases[] = {
      {ChatKind::OneToOne, true, false, false, false, {}},
      {ChatKind::OneToOne, true, true, false, false, {1, 2}},
      {ChatKind::OneToOne, true, false, true, false, {1, 3}},
      {ChatKind::OneToOne, true, false, false, true, {1, 4}},
      {ChatKind::OneToOne, true, true, true, true, {1, 2, 3, 4}},
      {ChatKind::OneToOne, false, true, true, true, {}},
      {ChatKind::MultiPerson, true, false, false, false, {}},
      {ChatKind::MultiPerson, true, true, true, false, {1, 2, 3}},
      {ChatKind::PublicGroup, true, false, true, false, {1, 3}},
      {ChatKind::Visitor, true, false, false, false, {1, 6}},
      {ChatKind::Visitor, true, true, false, false, {1, 2, 6}},
      {ChatKind::Visitor, true, true, true, false, {1, 2, 3, 6}},
      {ChatKind::Visitor, false, false, false, false, {}},
  };
  for (const auto& c : cases) {
    // The cases carry no names, so a failure is identified by its kind number followed by the four
    // flags.
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.kind) << c.panel << c.files << c.pane
                                      << c.voice);
    EXPECT_EQ(Numbers(ShownTabs({c.kind, c.panel, c.files, c.pane, c.voice})), c.tabs);
  }
}

// Numbers 1 to 6 are kept as the chosen tab, and anything outside that range falls back to the
// history tab instead of leaving no tab chosen.
TEST(ChatTabStripTest, TheChosenLookAndTheElementsOfEachTab) {
  for (int tab = 1; tab <= 6; ++tab)
    EXPECT_EQ(CheckedTab(tab), tab);
  for (int odd : {0, -1, 7, 100})
    EXPECT_EQ(CheckedTab(odd), ChatTabStrip::kHistory) << odd;
  using namespace ChatElement;
  namespace Strip = ChatTabStrip;
  // A closeMark of 0 means that the tab has none, which holds for 1, 5 and 6.
  const struct {
    int tab, element, closeMark;
  } elements[] = {{1, kTabParticipants, 0},       {2, kTabFiles, kCloseFilesTab},
                  {3, kTabHistory, kCloseHistoryTab}, {4, kTabVoice, kCloseVoiceTab},
                  {5, kTabRemote, 0},              {6, kTabQuickReply, 0}};
  for (const auto& e : elements) {
    EXPECT_EQ(TabElement(e.tab), e.element);
    EXPECT_EQ(CloseMarkElement(e.tab), e.closeMark);
    EXPECT_EQ(TabOfElement(e.element), e.tab);
  }
  // Both namespaces have a kHistory, so it must be qualified here. The one in ChatElement is not a
  // tab's element, and 0 is the answer for such an element.
  EXPECT_EQ(Strip::TabOfElement(ChatElement::kHistory), 0);
  // A close mark does not map back to the tab it stands on; only the tab's own element does.
  EXPECT_EQ(TabOfElement(kCloseFilesTab), 0);
}

TEST(ChatTabStripTest, TabsStandSideBySideAndNarrowWhereFewShareThePanel) {
  // x and width of each shown tab, in strip order; the panel's left edge is W - R - 4.
  struct At {
    int tab, x, width;
  };
  // W - R - 4 comes to 445 in each case, for example 639 - 190 - 4, so the first tab's x stays
  // fixed while the widths vary. Two one-to-one tabs in a panel of 190 take 93 each (445 + 93 =
  // 538), and three take 63. A group's files tab starts at 535, two pixels after 445 + 88. In a
  // visitor window tab 6 stands second, before 2 and 3, so strip order is not number order.
  const struct {
    const char* what;
    ChatKind kind;
    int W, R;
    Shown shown;
    std::vector<At> placed;
  } cases[] = {
      {"one-to-one, files", ChatKind::OneToOne, 639, 190, Tabs({1, 2}), {{1, 445, 93}, {2, 538, 93}}},
      {"one-to-one, voice", ChatKind::OneToOne, 639, 190, Tabs({1, 4}), {{1, 445, 93}, {4, 538, 93}}},
      {"one-to-one, history pane",
       ChatKind::OneToOne, 824, 375, Tabs({1, 3}), {{1, 445, 90}, {3, 535, 90}}},
      {"one-to-one, files and history",
       ChatKind::OneToOne, 824, 375, Tabs({1, 2, 3}), {{1, 445, 90}, {2, 535, 90}, {3, 625, 90}}},
      {"files and voice in a narrow panel",
       ChatKind::OneToOne, 639, 190, Tabs({1, 2, 4}), {{1, 445, 63}, {2, 508, 63}, {4, 571, 63}}},
      {"files and voice in a wide panel",
       ChatKind::OneToOne, 739, 290, Tabs({1, 2, 4}), {{1, 445, 90}, {2, 535, 90}, {4, 625, 90}}},
      {"group, files",
       ChatKind::MultiPerson, 639, 190, Tabs({1, 2}), {{1, 445, 88}, {2, 535, 88}}},
      {"visitor", ChatKind::Visitor, 739, 290, Tabs({1, 6}), {{1, 445, 143}, {6, 588, 143}}},
      {"visitor, files",
       ChatKind::Visitor, 739, 290, Tabs({1, 2, 6}), {{1, 445, 88}, {6, 533, 88}, {2, 621, 88}}},
      {"visitor, files and history",
       ChatKind::Visitor, 924, 475, Tabs({1, 2, 3, 6}),
       {{1, 445, 88}, {6, 533, 88}, {2, 621, 88}, {3, 709, 90}}},
      {"visitor, history",
       ChatKind::Visitor, 924, 475, Tabs({1, 3, 6}), {{1, 445, 88}, {6, 533, 88}, {3, 621, 90}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Placed> placed = Place(c.kind, c.shown, c.W, c.R);
    // This has to stop the test on a mismatch, because the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(placed.size(), c.placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(placed[i].tab, c.placed[i].tab);
      EXPECT_EQ(placed[i].rect, QRect(c.placed[i].x, kTop, c.placed[i].width, kHeight));
      // Close marks stand inside their tab, centred in its height; other tabs have none.
      if (CloseMarkElement(placed[i].tab) == 0) {
        // A tab without a close mark must carry a null rectangle, one of zero width and height.
        EXPECT_TRUE(placed[i].closeMark.isNull());
      } else {
        EXPECT_TRUE(placed[i].rect.contains(placed[i].closeMark));
        EXPECT_EQ(placed[i].closeMark.center().y(), placed[i].rect.center().y());
        // Together with the containment check, this keeps the mark in the right half of its tab.
        EXPECT_GE(placed[i].closeMark.left(), placed[i].rect.center().x());
      }
    }
    // The tabs never overlap.
    for (std::size_t i = 1; i < placed.size(); ++i)
      EXPECT_LE(placed[i - 1].rect.right(), placed[i].rect.left());
  }
  // With no flag set there is nothing to place, even though the panel has room.
  EXPECT_TRUE(Place(ChatKind::OneToOne, Shown{}, 639, 190).empty());
}

}  // namespace
