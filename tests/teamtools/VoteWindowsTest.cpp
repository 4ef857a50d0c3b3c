// The votes window, its vote lists, the detail pane and the start-vote form over the vote
// tables of a signed-in account and the generated skin, driven with mouse and key events; the
// requests they queue and the messages they show go to a recording host.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>

#include <optional>
#include <vector>

#include "ConnectionValues.h"
#include "GeneratedSkin.h"
#include "NewVoteCheck.h"
#include "RecentStatements.h"
#include "SkinTestSupport.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "VoteAnswers.h"
#include "VoteComments.h"
#include "VoteDlg.h"
#include "VoteHost.h"
#include "VoteListDlg.h"
#include "VoteRequests.h"
#include "VoteShowDlg.h"
#include "VoteStartDlg.h"
#include "VoteStatements.h"
#include "VotesForAppCenter.h"
#include "database/SignedInAccount.h"

namespace {

using namespace Qt::StringLiterals;

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;
// A fixed clock for the windows, so deadlines do not depend on when the tests run.
constexpr std::int64_t kNow = 1'700'000'000;

// Stands in for the application around the votes window. Questions are answered from m_confirm and
// m_pick, which a test sets beforehand, and messages and requests are stored for it to inspect.
// Nothing is sent, so a test plays the server's part by changing the tables and calling OnNotice.
class RecordingVoteHost final : public VoteHost {
 public:
  struct Told {
    QString text;
    int icon = 0;
    QString button;
  };
  // What one submitted start form queued. kind tells how vote.closetime is to be read.
  struct NewVote {
    std::vector<VoteOptionRecord> options;
    VoteRecord vote;
    std::uint32_t kind = 0;
  };

  std::int64_t Now() override { return m_now; }
  // Records the message and returns at once, so no test waits for someone to press a button.
  void Tell(QWidget*, const QString& text, int icon, const QString& button) override {
    m_told.push_back({text, icon, button});
  }
  // The question is recorded whatever the answer, so a test can tell a refused deletion from one
  // that was not asked about.
  bool Confirm(QWidget*, const QString& text) override {
    m_asked.push_back(text);
    return m_confirm;
  }
  // Returns no value until a test sets m_pick, as when the choice is abandoned. The ids passed in
  // are kept in m_preselected.
  std::optional<std::vector<std::int32_t>> PickParticipants(
      const std::vector<std::int32_t>& chosen) override {
    m_preselected = chosen;
    return m_pick;
  }
  void QueueNewVote(const std::vector<VoteOptionRecord>& options, const VoteRecord& vote,
                    std::uint32_t kind) override {
    m_newVotes.push_back({options, vote, kind});
  }
  void QueueCastVote(const std::vector<std::int32_t>& ids, std::int32_t sid) override {
    m_casts.emplace_back(ids, sid);
  }
  void QueueDeleteVote(std::int32_t sid) override { m_deletes.push_back(sid); }
  void QueueVoteComment(const VoteCommentRecord& comment) override {
    m_comments.push_back(comment);
  }

  std::int64_t m_now = kNow;
  bool m_confirm = true;
  std::optional<std::vector<std::int32_t>> m_pick;
  std::vector<std::int32_t> m_preselected;
  std::vector<Told> m_told;
  std::vector<QString> m_asked;
  std::vector<NewVote> m_newVotes;
  std::vector<std::pair<std::vector<std::int32_t>, std::int32_t>> m_casts;
  std::vector<std::int32_t> m_deletes;
  std::vector<VoteCommentRecord> m_comments;
};

// A row for Store. The defaults give an open single-choice vote by bob that alice may take part in
// and has not voted in.
struct StoredVote {
  std::int32_t sid = 0;
  std::int32_t state = 0;  // 2 closed
  // 1 marks the vote as one the user has voted in, which moves it from the open votes to the past
  // tab.
  std::int32_t voted = 0;
  std::int32_t initiator = kBob;
  QString partner = u"1002,1001,1003"_qs;
  std::int32_t type = 1;
  int options = 3;
};

// Keeps the order, so the expected lists below also fix the sorting.
std::vector<std::int32_t> Sids(const std::vector<VoteRecord>& votes) {
  std::vector<std::int32_t> sids;
  for (const VoteRecord& vote : votes)
    sids.push_back(vote.sid);
  return sids;
}

// Taken from the element's current rectangle at the time of the call, so it follows an element
// that has moved.
QPoint Centre(CExControl& element) {
  return element.ClientRect().center();
}

class VoteWindows : public ::testing::Test {
 protected:
  // Without a usable database the test body does not run. OwnUserId is global and is cleared again
  // in TearDown.
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    OwnUserId = kAlice;
  }
  void TearDown() override { OwnUserId = 0; }

  // Votes start one second apart, the later sid the newer.
  static void Store(const StoredVote& stored) {
    VoteRecord vote;
    vote.sid = stored.sid;
    vote.contactid = stored.initiator;
    vote.partner = stored.partner;
    vote.subject = u"subject %1"_qs.arg(stored.sid);
    vote.type = stored.type;
    vote.state = stored.state;
    vote.vote_state = stored.voted;
    // For example, vote 2 starts one second after vote 1, so newest first puts 2 before 1.
    vote.starttime = static_cast<std::int32_t>(kNow - 100000 + stored.sid);
    // Three hours after the fixed clock, so a vote counts as closed by its state and not by its
    // deadline.
    vote.closetime = static_cast<std::int32_t>(kNow + 3 * 3600);
    // A fatal assertion in a helper leaves just the helper. The calling test is marked as failed
    // but goes on.
    ASSERT_GT(InsertVote(vote), 0);
    // Option ids start at 1, so list row 0 holds option 1.
    for (int k = 1; k <= stored.options; ++k) {
      VoteOptionRecord option;
      option.sid = stored.sid;
      option.option_id = k;
      option.option_name = u"option %1"_qs.arg(k);
      ASSERT_GT(InsertVoteOption(option), 0);
    }
  }
  // Stores the voter's row but does not mark the vote as voted in. That takes SetVoteVotedState as
  // well when the voter is alice.
  static void StoreVoter(std::int32_t sid, std::int32_t option, std::int32_t voter) {
    VoteStatisticsRecord row;
    row.sid = sid;
    row.option_id = option;
    row.contactid = voter;
    ASSERT_GT(InsertVoteStatistics(row), 0);
  }
  // Changes the stored right only. A window that is already open learns of it through a
  // kVoteStartRight notice.
  static void GrantStart(bool may) {
    ContactPrivileges rights;
    rights.vote = may ? 1 : 0;
    ASSERT_GT(SaveContactPrivileges(rights), 0);
  }
  // Tests store their votes first, because the window shows what the tables hold when it is
  // created. Later changes need a notice. The window refers to m_host, so it must be gone before
  // the fixture is, which holds for a local variable of the test.
  std::unique_ptr<CVoteDlg> Open() {
    auto window = std::make_unique<CVoteDlg>(m_host, kAlice);
    window->Create();
    ShowActive(window.get());
    return window;
  }
  // A click on an element of a skinned window, its posted click handled.
  static void Click(QWidget* window, CExControl& element) {
    // The pointer is moved onto the element before the press, as a real mouse would do. Without
    // ProcessEvents the posted click would still be waiting when the test checks its effect.
    MoveMouse(window, Centre(element));
    PressMouse(window, Centre(element));
    ReleaseMouse(window, Centre(element));
    ProcessEvents();
  }
  // The events go to the viewport, in whose coordinates RowRect is given. A row has to be scrolled
  // into view before it can be clicked. x picks the part of the row, such as its delete button.
  static void ClickRow(CVoteList* list, int row, int x = 40) {
    const QPoint at(x, list->RowRect(row).top() + 12);
    PressMouse(list->viewport(), at);
    ReleaseMouse(list->viewport(), at);
    ProcessEvents();
  }

  // The skin and the account are set up before a test body can create a window that draws with the
  // one and reads from the other.
  GeneratedSkin m_skin;
  SignedInAccount m_account;
  RecordingVoteHost m_host;
};

// The cases show which check wins. "nobody chosen" gives no hours either, yet the message is about
// the participants. A blank subject and too few options are likewise reported before the missing
// hours.
TEST(NewVoteCheck, ChecksInTheirOrder) {
  const auto rows = [](std::initializer_list<const char*> texts) {
    std::vector<VoteOptionRecord> options;
    // Empty texts use up a number too, so {"a", "", "b"} gets the ids 1, 2, 3 and keeps {1, 3}
    // once the blank row is dropped.
    int number = 1;
    for (const char* text : texts) {
      VoteOptionRecord option;
      option.option_id = number++;
      option.option_name = QString::fromUtf8(text);
      options.push_back(option);
    }
    return options;
  };
  // An accepted input has an empty message, the ids of the options to send, and a deadline. A
  // refused one leaves the options empty and the kind and close time at 0.
  const struct Case {
    const char* what;
    NewVoteInput input;
    const char* message;
    std::vector<std::int32_t> kept;
    std::uint32_t kind;
    // The unit depends on kind. With kDeadlineInHours it is minutes, so 3 hours give 180 and 72
    // hours 4320. With kDeadlineAtTime it is the chosen moment in seconds.
    std::int32_t closetime;
  } cases[] = {
      {"nobody chosen",
       {.subject = u"s"_qs, .participants = 0, .rows = rows({"a", "b"})},
       "请选择投票参与人！",
       {},
       0,
       0},
      {"999 chosen",
       {.subject = u"s"_qs, .participants = 999, .rows = rows({"a", "b"}), .hours = u"3"_qs},
       "",
       {1, 2},
       kDeadlineInHours,
       180},
      {"1000 chosen",
       {.subject = u"s"_qs, .participants = 1000, .rows = rows({"a", "b"}), .hours = u"3"_qs},
       "参与人数不能超过1000。",
       {},
       0,
       0},
      {"1000 of the own organisation",
       {.subject = u"s"_qs,
        .participants = 1000,
        .unlimited = true,
        .rows = rows({"a", "b"}),
        .hours = u"72"_qs},
       "",
       {1, 2},
       kDeadlineInHours,
       72 * 60},
      {"blank subject",
       {.subject = u"   "_qs, .participants = 2, .rows = rows({"a", "b"})},
       "请输入投票主题。",
       {},
       0,
       0},
      {"two equal rows and an empty one",
       {.subject = u"s"_qs, .participants = 2, .rows = rows({"a", "a", ""})},
       "选项输入重复，请修改后提交。",
       {},
       0,
       0},
      {"a trailing blank makes another option",
       {.subject = u" s"_qs, .participants = 2, .rows = rows({"a", "a "}), .hours = u"1"_qs},
       "",
       {1, 2},
       kDeadlineInHours,
       60},
      {"one filled row",
       {.subject = u"s"_qs, .participants = 2, .rows = rows({"a", "", ""})},
       "请至少输入两个投票选项。",
       {},
       0,
       0},
      {"equal blanks and an empty row",
       {.subject = u"s"_qs, .participants = 2, .rows = rows({"  ", "  ", ""})},
       "选项输入重复，请修改后提交。",
       {},
       0,
       0},
      {"equal blanks alone",
       {.subject = u"s"_qs, .participants = 2, .rows = rows({"  ", "  "})},
       "请至少输入两个投票选项。",
       {},
       0,
       0},
      {"blank rows are not sent",
       {.subject = u"s"_qs, .participants = 2, .rows = rows({"a", "", "b"}), .hours = u"3"_qs},
       "",
       {1, 3},
       kDeadlineInHours,
       180},
      {"0 hours",
       {.subject = u"s"_qs, .participants = 2, .rows = rows({"a", "b"}), .hours = u"0"_qs},
       "请输入1-72之间的数值，或者点击详细设置具体截止时间。",
       {},
       0,
       0},
      {"73 hours",
       {.subject = u"s"_qs, .participants = 2, .rows = rows({"a", "b"}), .hours = u"73"_qs},
       "请输入1-72之间的数值，或者点击详细设置具体截止时间。",
       {},
       0,
       0},
      {"no hours",
       {.subject = u"s"_qs, .participants = 2, .rows = rows({"a", "b"})},
       "请输入1-72之间的数值，或者点击详细设置具体截止时间。",
       {},
       0,
       0},
      {"a deadline of now",
       {.subject = u"s"_qs,
        .participants = 2,
        .rows = rows({"a", "b"}),
        .atTime = true,
        .deadline = kNow,
        .now = kNow},
       "请将截止时间设置为当前时间之后。",
       {},
       0,
       0},
      {"a deadline a second later",
       {.subject = u"s"_qs,
        .participants = 2,
        .rows = rows({"a", "b"}),
        .atTime = true,
        .deadline = kNow + 1,
        .now = kNow},
       "",
       {1, 2},
       kDeadlineAtTime,
       static_cast<std::int32_t>(kNow + 1)},
  };
  // SCOPED_TRACE adds the name of the case to a failure, since the cases share the same
  // assertions.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NewVoteCheck check = CheckNewVote(c.input);
    EXPECT_EQ(check.message, QString::fromUtf8(c.message));
    std::vector<std::int32_t> kept;
    for (const VoteOptionRecord& option : check.options)
      kept.push_back(option.option_id);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(check.deadlineKind, c.kind);
    EXPECT_EQ(check.closetime, c.closetime);
  }
}

TEST(VoteComments, WhatAUserTypedIsShownLiterally) {
  VoteCommentRecord comment;
  comment.comment = u"<b>x</b> & \"y\"\nz"_qs;
  // Both the comment and the user's name go into the markup, so each is given a tag that has to
  // come out escaped.
  const QString html = FormatVoteComment(comment, u"<i>bob</i>"_qs);
  EXPECT_FALSE(html.contains(u"<b>"_qs));
  EXPECT_FALSE(html.contains(u"<i>"_qs));
  EXPECT_TRUE(html.contains(u"&lt;b&gt;x&lt;/b&gt;"_qs)) << html.toStdString();
  EXPECT_TRUE(html.contains(u"&lt;i&gt;bob&lt;/i&gt;"_qs));
  // A line break is the one part of the typed text that turns into markup here.
  EXPECT_TRUE(html.contains(u"<br>z"_qs));

  // A system emoticon's code becomes its thumbnail; text around it stays escaped.
  comment.comment = u"好[微笑]<i>"_qs;
  // The second emoticon has no picture file and its code is "<i>". It must not be replaced, so the
  // "<i>" in the comment comes out as escaped text.
  const QString withPicture =
      FormatVoteComment(comment, u"bob"_qs,
                        {{u"smile.gif"_qs, u"微笑"_qs, u"[微笑]"_qs}, {{}, u"none"_qs, u"<i>"_qs}},
                        u"/p/skin/emoticons/small/"_qs);
  EXPECT_TRUE(withPicture.contains(
      u"好<img src=\"file:///p/skin/emoticons/small/smile.gif\" width=\"24\" height=\"24\" "
      u"alt=\"表情\" />&lt;i&gt;"_qs))
      << withPicture.toStdString();
}

// Open votes not voted in come first and are not cut off, so twelve of them give twelve rows.
// Otherwise voted and then closed votes fill up to ten: 3 + 4 leaves room for 3 of the 6 closed
// ones.
TEST_F(VoteWindows, TheRecentTabFillsUpToTenAfterTheOpenVotesNotVotedIn) {
  const struct Case {
    const char* what;
    int unvoted, voted, closed;
    std::vector<std::int32_t> recent;  // newest first within each group
  } cases[] = {
      {"12 open, 5 closed", 12, 0, 5, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"3 open, 4 voted, 6 closed", 3, 4, 6, {3, 2, 1, 7, 6, 5, 4, 13, 12, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSqlite db;
    ASSERT_EQ(db.Open(MainDatabasePath()), 0);
    // The cases share one account, so the votes of the previous case have to go before sids start
    // at 1 again.
    ASSERT_EQ(db.Execute(u"delete from vote;"_qs), 0);
    ASSERT_EQ(db.Execute(u"delete from vote_option;"_qs), 0);
    // The sids run on through the groups, so unvoted votes are the oldest. Listing 3, 2, 1 ahead
    // of 7 therefore shows that the group counts before the start time.
    std::int32_t sid = 0;
    for (int i = 0; i < c.unvoted; ++i)
      Store({.sid = ++sid});
    for (int i = 0; i < c.voted; ++i)
      Store({.sid = ++sid, .voted = 1});
    for (int i = 0; i < c.closed; ++i)
      Store({.sid = ++sid, .state = 2});
    const auto window = Open();
    EXPECT_EQ(Sids(window->TabVotes(CVoteDlg::kRecent)), c.recent);
    // The past tab has no such limit: the second case lists 4 + 6 = 10 votes there, while the
    // recent tab has three of the closed ones.
    EXPECT_EQ(window->TabVotes(CVoteDlg::kPast).size(),
              static_cast<std::size_t>(c.voted + c.closed));
    // The first recent vote is shown.
    EXPECT_TRUE(window->Detail()->isVisible());
    EXPECT_EQ(window->Detail()->Shown().sid, c.recent.front());
  }
}

TEST_F(VoteWindows, PagesOfTwentyFiveAndAnEmptyTab) {
  // One more than a page holds, so the second page has a single row.
  for (std::int32_t sid = 1; sid <= 26; ++sid)
    Store({.sid = sid, .initiator = kAlice, .options = 2});
  const auto window = Open();
  // The page text consists of three items, with the number in the middle one. Comparing the list
  // checks the split as well as the wording.
  const auto pageText = [&] {
    QStringList texts;
    for (const CExControl::Item& item : window->ElementAt(CVoteDlg::kPageText).m_items)
      texts << item.text;
    return texts;
  };
  EXPECT_EQ(window->PageCount(CVoteDlg::kMine), 2);
  Click(window.get(), window->ElementAt(CVoteDlg::kMineTab));
  EXPECT_EQ(window->CurrentTab(), CVoteDlg::kMine);
  EXPECT_EQ(pageText(), (QStringList{u"当前第 "_qs, u"1"_qs, u"/2 页"_qs}));
  // The first page has nothing before it and the last nothing after it, so one of the two buttons
  // is disabled on each.
  EXPECT_FALSE(window->ElementAt(CVoteDlg::kPrevious).m_bEnabled);
  ASSERT_TRUE(window->ElementAt(CVoteDlg::kNext).m_bEnabled);
  EXPECT_EQ(window->Pane(CVoteDlg::kMine)->GetRowCount(), 25);
  Click(window.get(), window->ElementAt(CVoteDlg::kNext));
  EXPECT_EQ(window->Page(CVoteDlg::kMine), 2);
  EXPECT_EQ(window->Pane(CVoteDlg::kMine)->GetRowCount(), 1);
  EXPECT_EQ(pageText(), (QStringList{u"当前第 "_qs, u"2"_qs, u"/2 页"_qs}));
  EXPECT_TRUE(window->ElementAt(CVoteDlg::kPrevious).m_bEnabled);
  EXPECT_FALSE(window->ElementAt(CVoteDlg::kNext).m_bEnabled);
  // The oldest vote, alone on page 2, is shown.
  EXPECT_EQ(window->Detail()->Shown().sid, 1);

  // Nothing was voted in and nothing closed: the past tab is empty.
  Click(window.get(), window->ElementAt(CVoteDlg::kPastTab));
  CVoteList* past = window->Pane(CVoteDlg::kPast)->List();
  // An empty tab still has one row, a placeholder with sid 0 that carries the message. A row count
  // of 1 thus does not mean there is a vote.
  ASSERT_EQ(past->RowCount(), 1);
  EXPECT_EQ(past->VoteRows()[0].sid, 0);
  EXPECT_EQ(past->VoteRows()[0].subject, u"暂时没有投票。"_qs);
  // With no votes the tab still counts one page, so the text does not read "1 of 0".
  EXPECT_EQ(pageText(), (QStringList{u"当前第 "_qs, u"1"_qs, u"/1 页"_qs}));
  EXPECT_FALSE(window->ElementAt(CVoteDlg::kPrevious).m_bEnabled);
  EXPECT_FALSE(window->ElementAt(CVoteDlg::kNext).m_bEnabled);
  EXPECT_FALSE(window->Detail()->isVisible());
  // A click on the empty page's row shows nothing.
  ClickRow(past, 0);
  // The placeholder's sid of 0 must not be taken for a vote to show.
  EXPECT_FALSE(window->Detail()->isVisible());
  SaveScreenshot(Grab(window.get()), u"VotesWindow-empty-tab"_qs);
}

TEST_F(VoteWindows, ACastTicksOneChoiceAndShowsThePastTabWithItsResultsOnceCounted) {
  Store({.sid = 7});
  const auto window = Open();
  CVoteShowDlg* detail = window->Detail();
  ASSERT_EQ(detail->Shown().sid, 7);
  CVoteList* options = detail->Options()->List();
  // An open vote not yet voted in offers its options for ticking and holds the results back until
  // they are asked for.
  EXPECT_EQ(options->CurrentMode(), CVoteList::kChoices);
  EXPECT_FALSE(options->ResultsShown());
  EXPECT_TRUE(detail->ElementAt(CVoteShowDlg::kCast).m_bVisible);
  EXPECT_TRUE(detail->ElementAt(CVoteShowDlg::kShowResults).m_bVisible);
  // Bob started this vote, so alice gets no delete button.
  EXPECT_FALSE(detail->ElementAt(CVoteShowDlg::kDelete).m_bVisible);
  SaveScreenshot(Grab(window.get()), u"VotesWindow-recent"_qs);

  // Casting with nothing ticked queues nothing; single choice keeps one tick.
  Click(detail, detail->ElementAt(CVoteShowDlg::kCast));
  EXPECT_TRUE(m_host.m_casts.empty());
  // An empty cast does not bring up a message either.
  EXPECT_TRUE(m_host.m_told.empty());
  ClickRow(options, 0);
  ClickRow(options, 1);
  // The second click took the tick from row 0 to row 1, which is option 2.
  EXPECT_EQ(detail->Options()->GetCheckedOptions(), (std::vector<std::int32_t>{2}));
  // "查看结果" reveals the results; a notice that shows the vote again keeps them and the tick.
  Click(detail, detail->ElementAt(CVoteShowDlg::kShowResults));
  EXPECT_TRUE(options->ResultsShown());
  EXPECT_FALSE(detail->ElementAt(CVoteShowDlg::kShowResults).m_bVisible);
  // Nothing changed in the tables, so this notice just makes the window show the same vote anew.
  // That must not lose what the user has done in it.
  window->OnNotice(kVoteListChanged, 3);
  EXPECT_TRUE(options->ResultsShown());
  EXPECT_EQ(detail->Options()->GetCheckedOptions(), (std::vector<std::int32_t>{2}));

  // The click only queues the request. The vote stays in its tab until the server's count has been
  // stored and the notice arrives.
  Click(detail, detail->ElementAt(CVoteShowDlg::kCast));
  ASSERT_EQ(m_host.m_casts.size(), 1U);
  EXPECT_EQ(m_host.m_casts[0].first, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(m_host.m_casts[0].second, 7);

  // The server counted it: the user's vote is stored and the counts notice comes.
  StoreVoter(7, 2, kAlice);
  // Both the voter's row and the voted mark have to be stored before the notice, because the
  // window reads them when it handles it.
  ASSERT_TRUE(SetVoteVotedState(7));
  window->OnNotice(kVoteCountsChanged, 0);
  // The window follows the vote to its new tab and keeps it selected, so the user sees the result
  // of the cast.
  EXPECT_EQ(window->CurrentTab(), CVoteDlg::kPast);
  EXPECT_TRUE(window->Pane(CVoteDlg::kPast)->isVisible());
  EXPECT_EQ(window->Pane(CVoteDlg::kPast)->List()->Selected(), 0);
  EXPECT_EQ(window->ShownVote(), 7);
  EXPECT_EQ(options->CurrentMode(), CVoteList::kResults);
  EXPECT_TRUE(options->ResultsShown());
  EXPECT_FALSE(detail->ElementAt(CVoteShowDlg::kCast).m_bVisible);
  EXPECT_FALSE(detail->ElementAt(CVoteShowDlg::kShowResults).m_bVisible);
  ASSERT_EQ(options->OptionRows().size(), 3U);
  EXPECT_EQ(options->OptionRows()[1].count, 1);
  // checked now marks the option alice voted for, as read from her stored row.
  EXPECT_EQ(options->OptionRows()[1].checked, 1);
  EXPECT_EQ(options->OptionRows()[0].checked, 0);

  // A second cast of the same vote is refused before it is queued.
  EXPECT_EQ(window->Model().Cast(7, {1}, kNow), kVoteCastFailed);
  EXPECT_EQ(m_host.m_casts.size(), 1U);

  // Option 2's bar is filled a third (60 of 180 pixels) and option 1's not at all.
  ProcessEvents();
  // Taken after ProcessEvents, so the image shows the rows with the new counts.
  const QImage shot = options->viewport()->grab().toImage();
  SaveScreenshot(Grab(window.get()), u"VotesWindow-past-results"_qs);
  const int x0 = 25 + 255;
  // x counts from the left end of the bar, and the height is 12 pixels below the top of the row.
  const auto barPixel = [&](int row, int x) {
    return shot.pixelColor(x0 + x, options->RowRect(row).top() + 12);
  };
  // At 30 the bar of option 2 is inside its 60 filled pixels, while option 1 has no votes and
  // shows the groove. At 120 both show the groove, so the colours agree.
  EXPECT_NE(barPixel(1, 30), barPixel(0, 30)) << "the filled part of option 2";
  EXPECT_EQ(barPixel(1, 120), barPixel(0, 120)) << "beyond a third the groove";
}

TEST_F(VoteWindows, ResultsOfAVoteOfItsInitiatorAloneAndOfMoreThanTwentyOptions) {
  // Closed, so its results show although alice did not vote. The 25 options are more than the 20
  // the list takes.
  Store({.sid = 3, .state = 2, .partner = QString(), .options = 25});
  StoreVoter(3, 1, kBob);
  const auto window = Open();
  CVoteList* options = window->Detail()->Options()->List();
  ASSERT_EQ(window->Detail()->Shown().sid, 3);
  EXPECT_EQ(options->CurrentMode(), CVoteList::kResults);
  EXPECT_EQ(options->Total(), 1);  // the initiator counts without a partner list
  // The rows stop at twenty even though 25 options are stored.
  ASSERT_EQ(options->OptionRows().size(), 20U);
  EXPECT_EQ(options->OptionRows()[0].count, 1);
  // The rows scroll: the last one comes into view.
  options->verticalScrollBar()->setValue(options->verticalScrollBar()->maximum());
  ProcessEvents();
  EXPECT_LE(options->RowRect(19).bottom(), options->viewport()->height());
  SaveScreenshot(Grab(window.get()), u"VotesWindow-closed-vote"_qs);
}

TEST_F(VoteWindows, ADeleteIsAskedQueuedAndTakenFromTheListsWhenTheServerDeletesIt) {
  // Votes 1 and 2 are alice's own and vote 3 is bob's. As the newest, vote 3 is shown first.
  Store({.sid = 1, .initiator = kAlice});
  Store({.sid = 2, .initiator = kAlice});
  Store({.sid = 3});
  const auto window = Open();
  CVoteShowDlg* detail = window->Detail();
  ASSERT_EQ(detail->Shown().sid, 3);
  EXPECT_FALSE(detail->ElementAt(CVoteShowDlg::kDelete).m_bVisible);
  // The rows are 3, 2, 1, so row 1 is vote 2.
  ClickRow(window->Pane(CVoteDlg::kRecent)->List(), 1);
  ASSERT_EQ(detail->Shown().sid, 2);
  ASSERT_TRUE(detail->ElementAt(CVoteShowDlg::kDelete).m_bVisible);

  // Answering no must leave the question recorded and no request queued.
  m_host.m_confirm = false;
  Click(detail, detail->ElementAt(CVoteShowDlg::kDelete));
  ASSERT_EQ(m_host.m_asked.size(), 1U);
  EXPECT_EQ(m_host.m_asked[0], u"删除投票后，将不能查看该投票的信息，您确定删除吗？"_qs);
  EXPECT_TRUE(m_host.m_deletes.empty());
  m_host.m_confirm = true;
  Click(detail, detail->ElementAt(CVoteShowDlg::kDelete));
  EXPECT_EQ(m_host.m_deletes, (std::vector<std::int32_t>{2}));
  // Only the server's deletion takes it away.
  EXPECT_EQ(Sids(window->TabVotes(CVoteDlg::kRecent)), (std::vector<std::int32_t>{3, 2, 1}));

  // State 1 is deleted. It is stored before the notice, in the order a deletion by the server
  // would take.
  ASSERT_TRUE(SetVoteState(2, 1, 4000));
  window->OnNotice(kVoteDeleted, 2);
  EXPECT_EQ(Sids(window->TabVotes(CVoteDlg::kRecent)), (std::vector<std::int32_t>{3, 1}));
  EXPECT_EQ(Sids(window->TabVotes(CVoteDlg::kMine)), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(window->Pane(CVoteDlg::kRecent)->GetRowCount(), 2);
  // The row after it is shown.
  EXPECT_EQ(detail->Shown().sid, 1);
  // The shown vote was the one deleted, so its place goes to the next row. In {3, 2, 1} that is
  // vote 1.
  EXPECT_EQ(window->ShownVote(), 1);

  // Another vote deleted (by its initiator) leaves the shown one.
  ASSERT_TRUE(SetVoteState(3, 1, 4001));
  // Here a vote other than the shown one goes, so the detail pane has to stay on vote 1.
  window->OnNotice(kVoteDeleted, 3);
  EXPECT_EQ(Sids(window->TabVotes(CVoteDlg::kRecent)), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(window->ShownVote(), 1);
  EXPECT_TRUE(detail->isVisible());
}

TEST_F(VoteWindows, CommentsAreSentAndEachStoredOneCountedOnce) {
  Store({.sid = 5});
  const auto window = Open();
  CVoteShowDlg* detail = window->Detail();
  EXPECT_EQ(detail->ElementAt(CVoteShowDlg::kCommentCount).GetText(), u"共有0条评论"_qs);
  // A blank comment is not sent; Enter sends one with its blanks kept.
  detail->CommentBox()->setFocus();
  // Typed text goes to the widget with the focus, which is why the comment box is given it first.
  TypeText(u"   "_qs);
  PressKey(detail, Qt::Key_Return);
  EXPECT_TRUE(m_host.m_comments.empty());
  detail->CommentBox()->clear();
  TypeText(u"<b>  two"_qs);
  PressKey(detail, Qt::Key_Return);
  ASSERT_EQ(m_host.m_comments.size(), 1U);
  // The text is queued as typed. Escaping its "<b>" is left to the display.
  EXPECT_EQ(m_host.m_comments[0].comment, u"<b>  two"_qs);
  EXPECT_EQ(m_host.m_comments[0].sid, 5);
  EXPECT_EQ(m_host.m_comments[0].contactid, kAlice);
  // The box is emptied on sending, so pressing Enter again cannot send the same comment twice.
  EXPECT_TRUE(detail->CommentBox()->text().isEmpty());

  // Stored late with a lower id, a comment is still shown once.
  for (const std::int32_t id : {20, 10, 20}) {
    VoteCommentRecord comment;
    comment.sid = 5;
    comment.commentid = id;
    comment.contactid = kBob;
    comment.comment = u"c%1"_qs.arg(id);
    if (!GetVoteComment(5, id)) {
      ASSERT_GT(InsertVoteComment(comment), 0);
    }
    window->OnNotice(kVoteCommentsChanged, 0);
  }
  // Three notices came for two stored comments, and the count follows the comments.
  EXPECT_EQ(detail->CommentCount(), 2);
  EXPECT_EQ(detail->ElementAt(CVoteShowDlg::kCommentCount).GetText(), u"共有2条评论"_qs);
}

TEST_F(VoteWindows, TheStartFormNeedsTheRightAndQueuesWhatWasTyped) {
  Store({.sid = 1});
  // Stored before the window opens, so the window starts without the right.
  GrantStart(false);
  const auto window = Open();
  CVoteStartDlg* form = window->StartForm();
  Click(window.get(), window->ElementAt(CVoteDlg::kStart));
  ASSERT_EQ(m_host.m_told.size(), 1U);
  EXPECT_EQ(m_host.m_told[0].text, u"您没有发起投票权限，如有疑问，请联系管理员。"_qs);
  // The refusal leaves the pane as it was, with the vote still shown in place of the form.
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(window->Detail()->isVisible());

  // The right comes with the personal settings, which store it too.
  GrantStart(true);
  // The stored right alone would not reach the open window. The notice does that.
  window->OnNotice(kVoteStartRight, 1);
  Click(window.get(), window->ElementAt(CVoteDlg::kStart));
  ASSERT_TRUE(form->isVisible());
  EXPECT_FALSE(window->Detail()->isVisible());
  EXPECT_EQ(form->Options()->GetRowCount(), 3);
  EXPECT_EQ(form->Hours()->text(), u"3"_qs);

  // Submitted without participants: the message, nothing queued, the input kept.
  form->Subject()->setFocus();
  TypeText(u" lunch"_qs);
  // The leading blank counts: " lunch" has six characters.
  EXPECT_EQ(form->ElementAt(CVoteStartDlg::kCounter).GetText(), u"6/80"_qs);
  Click(form, form->ElementAt(CVoteStartDlg::kSubmit));
  EXPECT_EQ(m_host.m_told.back().text, u"请选择投票参与人！"_qs);
  // A refused submit must not cost the user what was typed, so the subject is checked below as
  // well.
  EXPECT_TRUE(m_host.m_newVotes.empty());
  EXPECT_EQ(form->Subject()->text(), u" lunch"_qs);

  // What the participant choice will return at the next click.
  m_host.m_pick = std::vector<std::int32_t>{kBob, 1003};
  Click(form, form->ElementAt(CVoteStartDlg::kParticipants));
  EXPECT_EQ(form->Participants(), (std::vector<std::int32_t>{kBob, 1003}));
  // Options typed into rows 1 and 3; letters typed into the hours leave the digits.
  CVoteList* rows = form->Options()->List();
  // Row 2 of the form is left empty so that the submit has a gap to drop. Clicking a row opens its
  // editor, which then takes the typed text.
  for (const auto& [row, text] : {std::pair{0, u"noodles"_qs}, std::pair{2, u"rice"_qs}}) {
    ClickRow(rows, row);
    ASSERT_NE(rows->Editor(), nullptr);
    ASSERT_EQ(rows->EditorRow(), row);
    TypeText(text);
  }
  // Tab on the last row moves the editor to the first.
  PressKey(form, Qt::Key_Tab);
  // Moving on also closes the editor of the last row, whose text is among the options submitted
  // below.
  EXPECT_EQ(rows->EditorRow(), 0);
  // Selecting everything first makes the typed digit replace the default 3 instead of following
  // it.
  form->Hours()->selectAll();
  form->Hours()->setFocus();
  TypeText(u"a5"_qs);
  EXPECT_EQ(form->Hours()->text(), u"5"_qs);
  Click(form, form->ElementAt(CVoteStartDlg::kMultiple));
  SaveScreenshot(Grab(window.get()), u"VotesWindow-start-form"_qs);
  Click(form, form->ElementAt(CVoteStartDlg::kSubmit));
  ASSERT_EQ(m_host.m_newVotes.size(), 1U);
  const RecordingVoteHost::NewVote& sent = m_host.m_newVotes[0];
  EXPECT_EQ(sent.vote.subject, u" lunch"_qs);
  // The user's own id is added to the two that were picked.
  EXPECT_EQ(sent.vote.partner, u"1001,1002,1003"_qs);
  EXPECT_EQ(sent.vote.type, 2);
  // 5 hours as 300 minutes, in the unit that kDeadlineInHours stands for.
  EXPECT_EQ(sent.vote.closetime, 300);
  EXPECT_EQ(sent.kind, kDeadlineInHours);
  ASSERT_EQ(sent.options.size(), 2U);
  EXPECT_EQ(sent.options[0].option_id, 1);
  EXPECT_EQ(sent.options[0].option_name, u"noodles"_qs);
  // The option keeps the number of its row, so the ids sent may have gaps.
  EXPECT_EQ(sent.options[1].option_id, 3);
  // Stays disabled while the answer is outstanding, so a second click cannot queue the same vote
  // again.
  EXPECT_FALSE(form->ElementAt(CVoteStartDlg::kSubmit).m_bEnabled);

  // A reload while the form is shown keeps it; a failed start enables the submit again.
  window->OnNotice(kVoteListChanged, 3);
  EXPECT_TRUE(form->isVisible());
  // A failure code has to give the button back, or the user could not try again with the input
  // still there.
  window->OnStartVoteResult(8);
  EXPECT_EQ(m_host.m_told.back().text, u"发起新投票失败！"_qs);
  EXPECT_TRUE(form->ElementAt(CVoteStartDlg::kSubmit).m_bEnabled);
  window->OnStartVoteResult(kVoteStartDone);
  EXPECT_EQ(m_host.m_told.back().text, u"您成功发起了一次投票！"_qs);
  EXPECT_EQ(m_host.m_told.back().icon, 3);
  EXPECT_EQ(m_host.m_told.back().button, u"完成"_qs);

  // After the submit the start button opens an empty form.
  ClickRow(window->Pane(CVoteDlg::kRecent)->List(), 0);
  // Choosing a vote puts the detail pane back in the form's place.
  EXPECT_FALSE(form->isVisible());
  Click(window.get(), window->ElementAt(CVoteDlg::kStart));
  ASSERT_TRUE(form->isVisible());
  // The submitted input must not turn up again in the next vote, so the subject, rows and hours
  // are back at their defaults.
  EXPECT_TRUE(form->Subject()->text().isEmpty());
  EXPECT_EQ(form->Options()->GetRowCount(), 3);
  EXPECT_EQ(form->Hours()->text(), u"3"_qs);
}

TEST_F(VoteWindows, OptionRowsStopAtTwentyAndTheLowestGoesWhileThreeOrMoreExist) {
  GrantStart(true);
  const auto window = Open();
  CVoteStartDlg* form = window->StartForm();
  Click(window.get(), window->ElementAt(CVoteDlg::kStart));
  CVoteList* rows = form->Options()->List();
  // The form opens with three rows, so seventeen clicks reach the limit of twenty.
  for (int i = 0; i < 17; ++i)
    Click(form, form->ElementAt(CVoteStartDlg::kAddOption));
  EXPECT_EQ(rows->RowCount(), 20);
  EXPECT_FALSE(form->ElementAt(CVoteStartDlg::kAddOption).m_bVisible);
  // The limit holds in the list itself too, not just through the hidden button.
  EXPECT_FALSE(form->Options()->AddOptionRow());
  // The delete button of the lowest row.
  const auto deleteLowest = [&] {
    // The lowest row must be in view to be clicked, and its rectangle is read after scrolling
    // because the scroll moves it.
    rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
    const QRect lowest = rows->RowRect(rows->RowCount() - 1);
    // 25 pixels in from the right edge lies on the delete button, whereas ClickRow's default x
    // would hit the text.
    ClickRow(rows, rows->RowCount() - 1, lowest.right() - 25);
  };
  deleteLowest();
  EXPECT_EQ(rows->RowCount(), 19);
  ProcessEvents();
  // With a row free again the add button returns.
  EXPECT_TRUE(form->ElementAt(CVoteStartDlg::kAddOption).m_bVisible);
  while (rows->RowCount() > 3)
    deleteLowest();
  // Three rows let the lowest go, two stay.
  deleteLowest();
  EXPECT_EQ(rows->RowCount(), 2);
  deleteLowest();
  // At two rows the same click has no effect, since a vote needs at least two options.
  EXPECT_EQ(rows->RowCount(), 2);
}

}  // namespace

namespace {

// The application centre's calls reach the votes window once it is open.
TEST_F(VoteWindows, TheApplicationCentreOpensRaisesAndTellsTheWindow) {
  Store({.sid = 4});
  // Opens its window without the fixture's recording host, so this test looks at the window's
  // lists and not at recorded requests.
  VotesForAppCenter votes;
  EXPECT_FALSE(votes.IsVotesOpen());
  votes.OnVoteEvent(kVoteDeleted, 4);  // nothing open: nothing to tell
  votes.CreateVotes();
  ASSERT_NE(votes.Window(), nullptr);
  EXPECT_TRUE(votes.IsVotesOpen());
  EXPECT_EQ(Sids(votes.Window()->TabVotes(CVoteDlg::kRecent)), (std::vector<std::int32_t>{4}));
  // A row added behind the open window's back shows up only once ReloadVotes is called.
  Store({.sid = 5});
  votes.ReloadVotes();
  EXPECT_EQ(Sids(votes.Window()->TabVotes(CVoteDlg::kRecent)), (std::vector<std::int32_t>{5, 4}));
  ASSERT_TRUE(SetVoteState(5, 1, 4000));
  // The event is passed on to the window, which drops vote 5 after the table already has it as
  // deleted.
  votes.OnVoteEvent(kVoteDeleted, 5);
  EXPECT_EQ(Sids(votes.Window()->TabVotes(CVoteDlg::kRecent)), (std::vector<std::int32_t>{4}));
  // The close button: the window is no longer open, and the next opening makes a new one.
  Click(votes.Window(), votes.Window()->ElementAt(CVoteDlg::kClose));
  EXPECT_FALSE(votes.IsVotesOpen());
  // After the close, Window() has to be asked again, because a pointer kept from before would
  // refer to the old window.
  votes.CreateVotes();
  EXPECT_TRUE(votes.IsVotesOpen());
}

}  // namespace
