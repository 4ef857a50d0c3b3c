// The message manager's pure rules: the view modes' and the chooser's time spans at fixed
// instants in a time zone with a daylight-saving change, the paged view's state, the two
// context menus and the window's layout limits.

#include <gtest/gtest.h>

#include "HistoryMenus.h"
#include "HistoryPageState.h"
#include "HistoryViewModes.h"
#include "MsgRecordLayout.h"
#include "TimeRangeChoice.h"

namespace {

// Berlin: standard time (+1) until 2024-03-31 02:00, summer time (+2) after.
const QTimeZone kZone("Europe/Berlin");

std::int64_t At(int y, int m, int d, int h, int min, int s) {
  return QDateTime(QDate(y, m, d), QTime(h, min, s), kZone).toSecsSinceEpoch();
}

HistoryTimeRange Span(std::int64_t from, std::int64_t to) {
  return {from, to};
}

TEST(HistoryViewModesTest, EachModeCoversItsLocalDays) {
  ASSERT_TRUE(kZone.isValid());
  const QDate none;
  struct Case {
    const char* what;
    int index;
    std::int64_t now;
    QDate start, end;
    HistoryTimeRange expected;
  };
  const Case cases[] = {
      {"全部", 0, At(2024, 3, 13, 10, 0, 0), none, none, {}},
      {"今天", 1, At(2024, 3, 13, 10, 0, 0), none, none,
       Span(At(2024, 3, 13, 0, 0, 0), At(2024, 3, 13, 23, 59, 59))},
      {"昨天", 2, At(2024, 3, 13, 0, 0, 5), none, none,
       Span(At(2024, 3, 12, 0, 0, 0), At(2024, 3, 12, 23, 59, 59))},
      {"前天", 3, At(2024, 3, 13, 23, 59, 59), none, none,
       Span(At(2024, 3, 11, 0, 0, 0), At(2024, 3, 11, 23, 59, 59))},
      // A Wednesday at 10:00: eight calendar days, from the previous Wednesday.
      {"最近一周", 4, At(2024, 3, 13, 10, 0, 0), none, none,
       Span(At(2024, 3, 6, 0, 0, 0), At(2024, 3, 13, 23, 59, 59))},
      // Across the change to summer time: the days are still local days.
      {"最近一周 across the change", 4, At(2024, 4, 2, 10, 0, 0), none, none,
       Span(At(2024, 3, 26, 0, 0, 0), At(2024, 4, 2, 23, 59, 59))},
      // The 23-hour day: 86400 seconds before 00:30 on April 1st is still March 30th.
      {"昨天 after the short day", 2, At(2024, 4, 1, 0, 30, 0), none, none,
       Span(At(2024, 3, 30, 0, 0, 0), At(2024, 3, 30, 23, 59, 59))},
      {"最近一个月 is 30 days", 5, At(2024, 3, 1, 12, 0, 0), none, none,
       Span(At(2024, 1, 31, 0, 0, 0), At(2024, 3, 1, 23, 59, 59))},
      {"某一天", 6, At(2024, 3, 13, 10, 0, 0), QDate(2024, 3, 31), QDate(2020, 1, 1),
       Span(At(2024, 3, 31, 0, 0, 0), At(2024, 3, 31, 23, 59, 59))},
      {"一段时间", 7, At(2024, 3, 13, 10, 0, 0), QDate(2024, 3, 1), QDate(2024, 3, 2),
       Span(At(2024, 3, 1, 0, 0, 0), At(2024, 3, 2, 23, 59, 59))},
      {"unknown mode", 8, At(2024, 3, 13, 10, 0, 0), none, none, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HistoryViewModes::TimeRangeFor(c.index, c.now, c.start, c.end, kZone), c.expected)
        << c.what;
  // The short day itself runs 23 hours.
  EXPECT_EQ(HistoryViewModes::EndOfDay(QDate(2024, 3, 31), kZone) -
                HistoryViewModes::StartOfDay(QDate(2024, 3, 31), kZone),
            23 * 3600 - 1);
  // A reversed span selects nothing.
  const HistoryTimeRange reversed = HistoryViewModes::TimeRangeFor(
      7, At(2024, 3, 13, 10, 0, 0), QDate(2024, 3, 5), QDate(2024, 3, 4), kZone);
  EXPECT_GT(*reversed.from, *reversed.to);
  EXPECT_EQ(HistoryViewModes::ItemTexts().at(HistoryViewModes::kInitialIndex), "最近一周");
}

TEST(TimeRangeChoiceTest, TheChooserGivesEverythingBeforeAPeriodOrASpan) {
  using namespace TimeRangeChoice;
  const std::int64_t sunday = At(2024, 3, 10, 14, 0, 0);
  const QDate none;
  struct Case {
    const char* what;
    Option option;
    int period;
    std::int64_t now;
    QDate from, to;
    HistoryTimeRange expected;
  };
  const Case cases[] = {
      {"全部", kAll, 2, sunday, none, none, {}},
      // "今天" keeps today's records out: everything up to the end of yesterday.
      {"今天", kBefore, 0, sunday, none, none, {std::nullopt, At(2024, 3, 9, 23, 59, 59)}},
      {"一周", kBefore, 1, sunday, none, none, {std::nullopt, At(2024, 3, 3, 23, 59, 59)}},
      {"一个月 across the change", kBefore, 2, At(2024, 4, 20, 1, 30, 0), none, none,
       {std::nullopt, At(2024, 3, 21, 23, 59, 59)}},
      {"一年", kBefore, 3, sunday, none, none, {std::nullopt, At(2023, 3, 11, 23, 59, 59)}},
      {"one day", kSpan, 0, sunday, QDate(2024, 3, 31), QDate(2024, 3, 31),
       Span(At(2024, 3, 31, 0, 0, 0), At(2024, 3, 31, 23, 59, 59))},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RangeFor(c.option, c.period, c.now, c.from, c.to, kZone), c.expected) << c.what;
  const HistoryTimeRange reversed =
      RangeFor(kSpan, 0, sunday, QDate(2024, 3, 9), QDate(2024, 3, 8), kZone);
  EXPECT_GT(*reversed.from, *reversed.to);
}

TEST(HistoryPageStateTest, PagesLabelAndButtonsFollowTheCount) {
  using Buttons = HistoryPageState::Buttons;
  struct Case {
    int count;
    int lastPage;
    Buttons onLast;
    const char* label;
  };
  const Case cases[] = {
      {0, 0, {}, "总条数： 0 条  当前第 1 页/共 1 页"},
      {12, 0, {}, "总条数： 12 条  当前第 1 页/共 1 页"},
      {13, 1, {false, true, true, false}, "总条数： 13 条  当前第 2 页/共 2 页"},
      {25, 2, {false, true, true, false}, "总条数： 25 条  当前第 3 页/共 3 页"},
  };
  for (const Case& c : cases) {
    HistoryPageState pages;
    pages.SetCount(c.count);
    pages.Last();
    EXPECT_EQ(pages.LastPage(), c.lastPage) << c.count;
    EXPECT_EQ(pages.ButtonStates(), c.onLast) << c.count;
    EXPECT_EQ(pages.LabelText(), c.label) << c.count;
  }
  HistoryPageState pages;
  pages.SetCount(25);
  pages.First();
  EXPECT_EQ(pages.ButtonStates(), (Buttons{true, false, false, true}));
  pages.Previous();
  EXPECT_EQ(pages.CurrentPage(), 0);
  pages.Next();
  EXPECT_EQ(pages.ButtonStates(), (Buttons{true, true, true, true}));
  // A smaller count keeps the page within the pages left.
  pages.Last();
  pages.SetCount(13);
  EXPECT_EQ(pages.CurrentPage(), 1);
  pages.Reset();
  EXPECT_EQ(pages.LabelText(), "总条数： 0 条  当前第 1 页/共 1 页");
  EXPECT_EQ(HistoryPageState::PageOfPosition(12), 0);
  EXPECT_EQ(HistoryPageState::PageOfPosition(13), 1);
  // The counts are bold, the words not.
  pages.SetCount(7);
  const auto parts = pages.LabelParts();
  ASSERT_EQ(parts.size(), 8u);
  EXPECT_TRUE(parts[1].number && parts[4].number && parts[6].number);
  EXPECT_FALSE(parts[0].number || parts[2].number || parts[7].number);
}

QStringList Commands(const std::vector<HistoryMenus::Item>& items) {
  QStringList commands;
  for (const HistoryMenus::Item& item : items)
    commands << QStringLiteral("%1%2").arg(item.command).arg(item.enabled ? "" : "(off)");
  return commands;
}

TEST(HistoryMenusTest, TheListMenuOffersWhatTheRowAllows) {
  struct Case {
    const char* what;
    HistoryMenus::ListFacts facts;
    QStringList commands;
  };
  const Case cases[] = {
      {"one conversation", {1, 1, 1, false}, {"42002", "43008", "43006"}},
      {"two rows", {1, 2, 1, false}, {"42002", "43008"}},
      {"sending disabled", {1, 1, 1, true}, {"42002", "43008"}},
      {"a file row: no export", {3, 1, 3, false}, {"42002", "43006"}},
      {"a broadcast row starts nothing", {5, 1, 5, false}, {"42002", "43008"}},
      {"a multi-person row", {2, 1, 2, false}, {"42002", "43008", "43006"}},
      {"a visitor row", {9, 1, 9, false}, {"42002", "43008", "43006"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Commands(HistoryMenus::ListMenu(c.facts)), c.commands) << c.what;
  const auto items = HistoryMenus::ListMenu({1, 1, 1, false});
  EXPECT_EQ(items[0].text, "删除(&D)");
  EXPECT_EQ(items[0].image, 13);
  EXPECT_EQ(items[2].text, "发起会话(&C)");
  EXPECT_EQ(items[2].image, 15);
}

TEST(HistoryMenusTest, TheTreeMenuOffersWhatTheNodeAllows) {
  constexpr std::int32_t own = 1000;
  struct Case {
    const char* what;
    HistoryMenus::TreeFacts facts;
    QStringList commands;
  };
  const Case cases[] = {
      {"a contact", {1, 1001, own, false}, {"42001", "43011", "43007", "43021"}},
      {"the own node", {1, own, own, false}, {"42001"}},
      {"a category root", {1, -1, own, false}, {"42001", "43011"}},
      {"a file sender: no export", {3, 1001, own, false}, {"42001", "43007", "43021"}},
      {"the own file node", {3, own, own, false}, {"42001"}},
      {"a broadcast sender", {5, 1001, own, false}, {"42001", "43011", "43007", "43021"}},
      {"multi-person root", {2, -1, own, false}, {"42001", "43011"}},
      {"sending disabled", {8, 5001, own, true}, {"42001", "43011"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Commands(HistoryMenus::TreeMenu(c.facts)), c.commands) << c.what;
  EXPECT_EQ(HistoryMenus::TreeMenu({1, 1001, own, false})[3].text, "查看详细资料(&V)");
}

TEST(MsgRecordLayoutTest, TheSplitterKeepsItsDistancesAndThePanesFollowIt) {
  namespace L = MsgRecordLayout;
  const QSize client = L::kMinimumSize;
  // 80 below the list's top, 160 above the page view's bottom (580 - 43).
  EXPECT_EQ(L::LimitSplitter(100, client.height()), 200);
  EXPECT_EQ(L::LimitSplitter(300, client.height()), 300);
  EXPECT_EQ(L::LimitSplitter(500, client.height()), 377);
  const L::Geometry shown = L::LayOut(client, 270, true);
  EXPECT_EQ(shown.list, QRect(222, 120, 649, 150));
  EXPECT_EQ(shown.pageView, QRect(222, 352, 649, 580 - 43 - 352));
  EXPECT_EQ(shown.elements[L::kFirstPage], QRect(772, 550, 21, 21));
  EXPECT_EQ(shown.elements[L::kLastPage].left(), 772 + 3 * 23);
  EXPECT_EQ(shown.elements[L::kRefresh].left(), 20 + 3 * 79);
  EXPECT_TRUE(L::OnSplitter(shown, QPoint(400, 270)));
  EXPECT_TRUE(L::OnSplitter(shown, QPoint(400, 273)));
  EXPECT_FALSE(L::OnSplitter(shown, QPoint(400, 274)));
  EXPECT_FALSE(L::OnSplitter(shown, QPoint(400, 267)));
  EXPECT_FALSE(L::OnSplitter(shown, QPoint(222, 270)));
  // With the list hidden the page view starts at y 121 and the splitter is nowhere.
  const L::Geometry hidden = L::LayOut(client, 270, false);
  EXPECT_EQ(hidden.pageView, QRect(222, 121, 649, 580 - 43 - 121));
  EXPECT_FALSE(L::OnSplitter(hidden, QPoint(400, 270)));
  // Every element of the search row fits inside the narrowest window.
  for (int id : {L::kSearch, L::kReset})
    EXPECT_LE(shown.elements[id].right(), client.width()) << id;
  EXPECT_LE(shown.endPicker.right(), client.width());
}

}  // namespace

// A search whose count follows its newest page: the page is known by its place from the
// newest one until the count arrives, which keeps the page shown; its pages are cut from the
// newest end, the oldest holding what is left over.
TEST(HistoryPageStateTest, APendingCountKeepsThePageShownAndCutsFromTheNewestEnd) {
  using Buttons = HistoryPageState::Buttons;
  using Span = HistoryPageState::Span;
  HistoryPageState pages;
  pages.StartPendingCount();
  pages.SetOlderRemain(true);
  EXPECT_EQ(pages.LabelText(), "总条数： 正在统计...  当前倒数第 1 页");
  EXPECT_EQ(pages.ButtonStates(), (Buttons{false, true, false, false}));
  pages.Previous();
  pages.Previous();
  pages.SetOlderRemain(false);  // the third page from the newest is the oldest
  pages.Previous();
  EXPECT_EQ(pages.PageFromNewest(), 2);
  EXPECT_EQ(pages.LabelText(), "总条数： 正在统计...  当前倒数第 3 页");
  EXPECT_EQ(pages.ButtonStates(), (Buttons{true, false, false, true}));
  pages.Next();
  EXPECT_EQ(pages.PageFromNewest(), 1);
  const auto parts = pages.LabelParts();
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_TRUE(parts[3].number);
  EXPECT_FALSE(parts[0].number || parts[1].number || parts[2].number || parts[4].number);
  // 30 matches: pages of 6, 12 and 12 from the oldest; the second from the newest stays shown.
  pages.SetCount(30);
  EXPECT_FALSE(pages.CountPending());
  EXPECT_EQ(pages.CurrentPage(), 1);
  EXPECT_EQ(pages.PageFromNewest(), 1);
  EXPECT_EQ(pages.LabelText(), "总条数： 30 条  当前第 2 页/共 3 页");
  EXPECT_EQ(pages.ButtonStates(), (Buttons{true, true, true, true}));
  const std::pair<int, Span> spans[] = {{0, {0, 6}}, {1, {6, 12}}, {2, {18, 12}}};
  for (const auto& [page, span] : spans) EXPECT_EQ(pages.SpanOf(page), span) << page;
  // A count of whole pages leaves no short page.
  pages.SetCount(24);
  EXPECT_EQ(pages.SpanOf(0), (Span{0, 12}));
  EXPECT_EQ(pages.SpanOf(1), (Span{12, 12}));
  // Nothing pending: the page number moves no place from the newest, as before.
  pages.Reset();
  EXPECT_FALSE(pages.CutFromNewest());
  pages.SetCount(30);
  EXPECT_EQ(pages.SpanOf(2), (Span{24, 12}));
  pages.StartPendingCount();
  pages.SetPage(2);
  EXPECT_EQ(pages.PageFromNewest(), 0);
  pages.SetCount(0);
  EXPECT_EQ(pages.LabelText(), "总条数： 0 条  当前第 1 页/共 1 页");
}
