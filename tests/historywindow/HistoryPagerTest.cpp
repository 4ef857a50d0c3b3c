// The message manager's pages on their own over the history fixture's database: the buttons
// each page leaves usable, a located message's page, the paging hidden and reset, and a search
// whose count follows: its pages walked newest-first while the count is held, then the count
// arriving from its worker.

#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

#include "ExControl.h"
#include "HistoryFixture.h"
#include "HistoryKind.h"
#include "HistoryPager.h"
#include "MsgDB.h"
#include "SearchCount.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

using namespace HistoryIds;
using namespace HistoryKind;

// Drives paging over thirty messages of one partner, twelve to a page. Count sets up the page
// state for a query, Go moves between pages, and UpdateButtons carries the state to the controls.
// A plain query is counted at once and its pages are cut from the oldest message, while a search
// may have its count follow from a worker and is cut from the newest. During that wait each page
// read has to be noted back to the pager, which learns from it whether anything older is left.
constexpr std::int32_t kErin = 1010;  // 30 messages "erin 0" ... "erin 29"

class HistoryPagerTest : public HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    std::int64_t time = kBaseTime + 50000;
    // The times rise by ten per message, so index order is also time order; m_erin keeps the
    // message ids for locating them later.
    for (int i = 0; i < 30; ++i)
      m_erin.push_back(AddSingle(kOwn, kErin, 1, u"erin %1"_qs.arg(i), time += 10));
    m_reader.emplace(kOwn);
    m_pager.emplace(*m_reader, &m_window,
                    HistoryPager::Elements{m_label, m_next, m_previous, m_first, m_last});
  }
  void TearDown() override {
    // The pager goes first, so that no count released by the next line can reach it. Holding is a
    // static switch, so it is turned off here even if a test stopped while it was on.
    m_pager.reset();
    SearchCount::HoldCounts(false);
  }
  static HistoryQuery Erin(const QString& content = {}) {
    HistoryQuery query;
    query.id = kErin;
    query.kind = kSingle;
    query.contentFilter = content;
    return query;
  }
  // The usable buttons: next, previous, first, last.
  std::vector<bool> Buttons() {
    return {m_next.m_bEnabled, m_previous.m_bEnabled, m_first.m_bEnabled, m_last.m_bEnabled};
  }
  // Reads and notes the current page as the window does; its texts.
  QStringList ReadPage(const HistoryQuery& query) {
    std::vector<HistoryMessage> messages;
    // The return value tells whether older messages exist. Passing it to NoteShownPage before
    // UpdateButtons lets the previous button be right while the total is still unknown.
    const bool older = m_reader->GetSingleLogPage(
        query, m_pager->RowsOf(m_pager->State().CurrentPage()), messages);
    m_pager->NoteShownPage(messages, older);
    m_pager->UpdateButtons();
    QStringList texts;
    for (const HistoryMessage& message : messages)
      texts << message.content.trimmed();
    return texts;
  }
  // Both ends are included: Erins(18, 29) is twelve texts, one full page.
  static QStringList Erins(int from, int to) {
    QStringList texts;
    for (int i = from; i <= to; ++i)
      texts << u"erin %1"_qs.arg(i);
    return texts;
  }

  QWidget m_window;
  CExControl m_label, m_next, m_previous, m_first, m_last;
  std::vector<std::int32_t> m_erin;
  std::optional<CMsgDB> m_reader;
  std::optional<HistoryPager> m_pager;
};

TEST_F(HistoryPagerTest, EachPageLeavesItsButtonsUsable) {
  m_pager->Count(Erin(), false, 0);
  EXPECT_EQ(m_pager->State().RecordCount(), 30);
  // Thirty messages at twelve to a page make pages of 12, 12 and 6, numbered 0 to 2.
  EXPECT_EQ(m_pager->State().LastPage(), 2);
  struct Case {
    HistoryPager::Turn turn;
    int page;
    std::vector<bool> buttons;  // next, previous, first, last
  };
  // The order matters, since each turn starts from the page the one before it left: 2, 1, 0, then
  // 0 again because previous stops at the first page, then 1.
  const Case cases[] = {
      {HistoryPager::Turn::kLast, 2, {false, true, true, false}},
      {HistoryPager::Turn::kPrevious, 1, {true, true, true, true}},
      {HistoryPager::Turn::kFirst, 0, {true, false, false, true}},
      {HistoryPager::Turn::kPrevious, 0, {true, false, false, true}},
      {HistoryPager::Turn::kNext, 1, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    m_pager->Go(c.turn);
    m_pager->UpdateButtons();
    EXPECT_EQ(m_pager->State().CurrentPage(), c.page) << static_cast<int>(c.turn);
    EXPECT_EQ(Buttons(), c.buttons) << static_cast<int>(c.turn);
  }
}

TEST_F(HistoryPagerTest, ALocatedMessageShowsOnItsPage) {
  // The indexes sit on page edges: 0 and 11 belong to page 0, 12 opens page 1, and 29 is on page
  // 2.
  for (const int index : {0, 11, 12, 29}) {
    m_pager->Count(Erin(), true, m_erin[static_cast<std::size_t>(index)]);
    EXPECT_EQ(m_pager->State().CurrentPage(), index / 12) << index;
  }
  // Counting alone leaves the page where it was.
  m_pager->Go(HistoryPager::Turn::kFirst);
  // The id passed here lies on page 2, so staying on page 0 shows that it is ignored when locating
  // is off.
  m_pager->Count(Erin(), false, m_erin[29]);
  EXPECT_EQ(m_pager->State().CurrentPage(), 0);
}

TEST_F(HistoryPagerTest, HiddenPagingAndAResetLabel) {
  m_pager->SetShown(true);
  m_pager->Count(Erin(), false, 0);
  m_pager->UpdateLabel(true);
  EXPECT_TRUE(m_label.m_bVisible && m_next.m_bVisible && m_last.m_bVisible);
  EXPECT_EQ(m_pager->State().RecordCount(), 30);
  m_pager->UpdateLabel(false);
  EXPECT_EQ(m_pager->State().RecordCount(), 0) << "a label not shown forgets the pages";
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, false}));
  m_pager->SetShown(false);
  for (CExControl* element : {&m_label, &m_next, &m_previous, &m_first, &m_last})
    EXPECT_FALSE(element->m_bVisible);
  m_pager->UpdateLabel(true);
  EXPECT_FALSE(m_label.m_bVisible) << "the label stays hidden with the paging";
}

TEST_F(HistoryPagerTest, ASearchWalksItsPagesNewestFirstUntilItsCountArrives) {
  // Holding must start before Count, or the worker could deliver the total while the pages are
  // still being walked.
  SearchCount::HoldCounts(true);
  // Every text contains "n" through "erin", so the search matches all thirty messages.
  const HistoryQuery search = Erin(u"n"_qs);
  ASSERT_TRUE(m_reader->SearchCountFollows(search));
  m_pager->Count(search, false, 0);
  ASSERT_TRUE(m_pager->CountPending());
  EXPECT_TRUE(m_pager->State().CutFromNewest());
  // Cut from the newest end, the pages are 18 to 29, 6 to 17 and 0 to 5, so the short page is the
  // oldest one.
  EXPECT_EQ(ReadPage(search), Erins(18, 29));
  m_pager->Go(HistoryPager::Turn::kPrevious);
  EXPECT_EQ(m_pager->PageFromNewestKept(), 1);
  EXPECT_EQ(ReadPage(search), Erins(6, 17));
  m_pager->Go(HistoryPager::Turn::kPrevious);
  EXPECT_EQ(ReadPage(search), Erins(0, 5));
  EXPECT_FALSE(m_pager->State().ButtonStates().previous) << "nothing older is left";
  // Back to the newest page by the walk's noted places.
  m_pager->Go(HistoryPager::Turn::kNext);
  m_pager->Go(HistoryPager::Turn::kNext);
  EXPECT_EQ(ReadPage(search), Erins(18, 29));
  // The count arrives: the pages are known, still cut from the newest end.
  SearchCount::HoldCounts(false);
  // The worker's result is delivered through the event loop, so events have to be processed while
  // waiting.
  ASSERT_TRUE(WaitUntil([this] {
    ProcessEvents();
    return !m_pager->CountPending();
  }));
  EXPECT_EQ(m_pager->State().RecordCount(), 30);
  EXPECT_FALSE(m_pager->State().CountPending());
  EXPECT_EQ(ReadPage(search), Erins(18, 29));
  m_pager->Go(HistoryPager::Turn::kFirst);
  // The first page holds six messages, not twelve: the arrived total must not move the page
  // borders the user has already walked.
  EXPECT_EQ(ReadPage(search), Erins(0, 5));
}

TEST_F(HistoryPagerTest, ASearchWithNothingOnItsNewestPageCountsNothing) {
  SearchCount::HoldCounts(true);
  // No text contains "z", so the newest page is empty.
  const HistoryQuery search = Erin(u"z"_qs);
  m_pager->Count(search, false, 0);
  ASSERT_TRUE(m_pager->CountPending());
  // Reading the empty page notes it to the pager, which ends the wait. Counts are still held, so
  // the pending state cannot have ended because a result arrived.
  EXPECT_TRUE(ReadPage(search).isEmpty());
  EXPECT_FALSE(m_pager->CountPending()) << "the count was not cancelled";
}

}  // namespace
