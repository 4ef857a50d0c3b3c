/*
 * Feeds hand-built wire payloads to HandleVoteAnswer and checks two effects: the rows left in the
 * main database and the notices posted to the app center window. The fixture points two
 * process-wide settings, the own user id and the window handle, at itself, so handler, database
 * and recording window meet without a server. AppendVote builds list entries, Query reads rows
 * back, and Notices drains what the window received. Tests often send one answer twice or cut it
 * short, because repeated and partial input must neither duplicate rows nor announce what was not
 * stored.
 */
#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <utility>
#include <vector>

#include "AppChannel.h"
#include "AppChannelTestSupport.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "RecordingWindow.h"
#include "VoteAnswers.h"
#include "database/SignedInAccount.h"

namespace {

constexpr std::uint32_t kOwnId = 1001;

class VoteAnswersTest : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs. The panel must be
  // registered before an answer is handled, since the posts go to the handle set here. The
  // callback keeps lParam in record.value, which is where Notices reads it back.
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    OwnUserId = kOwnId;
    SetAppCenterWindowHandle(m_panel.GetSafeHwnd());
    m_panel.Accept(kMsgVoteNotice,
                   [](RecordedMessage& record, WPARAM, LPARAM lParam) { record.value = lParam; });
  }
  // Runs before the members are destroyed, so the global handle is withdrawn while m_panel still
  // exists and no later post can reach a dead window.
  void TearDown() override {
    SetAppCenterWindowHandle({});
    OwnUserId = 0;
  }

  // The (wparam, lparam) pairs of the notices posted since the last call.
  std::vector<std::pair<WPARAM, LPARAM>> Notices() {
    PostToAppCenter(kMsgVoteNotice, 99, 0);  // a marker: everything before it has arrived
    EXPECT_TRUE(m_panel.WaitFor(kMsgVoteNotice, 99));
    std::vector<std::pair<WPARAM, LPARAM>> notices;
    for (const RecordedMessage& message : m_panel.Messages()) {
      // The marker itself is left out, so 99 must not be used as the wParam of a notice under
      // test.
      if (message.message == kMsgVoteNotice && message.wParam != 99)
        notices.emplace_back(message.wParam, static_cast<LPARAM>(message.value));
    }
    // Without this the next call would return these notices again, and checks such as "a repeated
    // list posts nothing" would fail.
    m_panel.Clear();
    return notices;
  }
  static std::int64_t Query(const QString& sql, std::initializer_list<SqlValue> params = {}) {
    return SignedInAccount::QueryInt(UserFolders::MainDbPath(), sql, params);
  }
  // One listed vote with options 1..optionCount.
  static void AppendVote(WireBytes& payload, std::uint32_t sid, std::uint32_t state,
                         std::uint32_t initiator, std::uint32_t optionCount) {
    // The fields must stay in the order the handler reads them. The subject is padded with blanks
    // on purpose: the list test expects "Lunch?" back, so trimming is covered too.
    payload.U32(sid).U32(state).U32(initiator).U32(1000).Text(u"1001,1002"_qs);
    payload.Text(u"  Lunch?  "_qs).U32(5000).U32(1).U32(optionCount);
    for (std::uint32_t k = 1; k <= optionCount; ++k)
      payload.U32(k).Text(u"option "_qs + QString::number(k));
  }

  // Members are destroyed in reverse order, so the account declared first outlives both windows.
  SignedInAccount m_account;
  ScopedMainWindow m_main;
  CRecordingWindow m_panel;
};

// Sends twelve complete answers and two short ones but expects six notices, compared in order, so
// the remaining error codes have to stay silent. wParam is 5 throughout, and lParam tells the
// outcomes apart.
TEST_F(VoteAnswersTest, AcknowledgementsPostTheirAnswerCodes) {
  const struct {
    std::uint16_t command;
    std::uint32_t errcode;
  } cases[] = {
      {31002, 0}, {31002, 1}, {31002, 6}, {31002, 7}, {31004, 0}, {31004, 1},
      {31004, 6}, {31004, 9}, {31007, 0}, {31007, 3}, {31014, 0}, {31014, 2},
  };
  for (const auto& c : cases) {
    WireBytes body;
    // Each command has the error code at its own place: after one number here, after two in a
    // comment answer. The trailing 77 completes the body, so a short read cannot pass for a full
    // one.
    if (c.command == CMDG_VOTE_CREATE_ANSWER) body.U32(5).U32(c.errcode).Zeros(12).U32(77);
    if (c.command == CMDG_VOTE_CAST_ANSWER || c.command == CMDG_VOTE_DELETE_ANSWER)
      body.U32(5).U32(c.errcode).U32(77);
    if (c.command == CMDG_VOTE_COMMENT_ANSWER) body.U32(5).U32(9).U32(c.errcode).U32(77);
    HandleVoteAnswer(SingleAnswer(c.command, body));
  }
  // Answers too short for their fields are dropped.
  HandleVoteAnswer(SingleAnswer(CMDG_VOTE_CREATE_ANSWER, WireBytes().U32(5).U32(0).Zeros(8)));
  // Eight bytes where the full delete answer above has twelve. The error code 0 is readable, yet
  // the missing last number is enough to drop the answer.
  HandleVoteAnswer(SingleAnswer(CMDG_VOTE_DELETE_ANSWER, WireBytes().U32(5).U32(0)));
  const std::vector<std::pair<WPARAM, LPARAM>> expected = {{5, 6},  {5, 8},  {5, 13},
                                                           {5, 14}, {5, 19}, {5, 4}};
  EXPECT_EQ(Notices(), expected);
}

TEST_F(VoteAnswersTest, VoteListStoresNewVotesAndReportsChangedStates) {
  WireBytes list;
  list.U32(4242).U32(3);
  AppendVote(list, 1, 0, kOwnId, 2);
  // The entry ends after its state, so the reader must not look for further fields here. If it
  // did, it would take the start of vote 3 for them, and the checks on sid 3 below would fail.
  list.U32(2).U32(1);  // deleted: two numbers only
  AppendVote(list, 3, 0, 1002, 21);
  HandleVoteAnswer(ReassembledAnswer(CMDG_VOTE_LIST, list));
  EXPECT_EQ(Notices(), (std::vector<std::pair<WPARAM, LPARAM>>{{0, 3}, {0, 6}}));
  // Three entries but two rows: the deleted vote was not known before and is not added.
  EXPECT_EQ(Query(u"select count(*) from vote"_qs), 2);
  // The number that heads the list becomes the update time of its votes; 4300 replaces it for vote
  // 3 further down.
  EXPECT_EQ(Query(u"select update_time from vote where sid=1"_qs), 4242);
  EXPECT_EQ(SignedInAccount::QueryText(UserFolders::MainDbPath(),
                                       u"select subject from vote where sid=1"_qs),
            u"Lunch?"_qs);
  EXPECT_EQ(SignedInAccount::QueryText(UserFolders::MainDbPath(),
                                       u"select partner from vote where sid=3"_qs),
            u"1001,1002"_qs);
  EXPECT_EQ(Query(u"select count(*) from vote_option where sid=1"_qs), 2);
  EXPECT_EQ(Query(u"select count(*) from vote_option where sid=3"_qs), 0);  // 21 options

  // The same list again finds the votes and states already stored, so it posts nothing and the
  // option count stays at 2.
  HandleVoteAnswer(ReassembledAnswer(CMDG_VOTE_LIST, list));
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(Query(u"select count(*) from vote_option"_qs), 2);

  WireBytes changed;
  changed.U32(4300).U32(1);
  AppendVote(changed, 3, 2, 1002, 2);
  HandleVoteAnswer(ReassembledAnswer(CMDG_VOTE_LIST, changed));
  EXPECT_EQ(Notices(), (std::vector<std::pair<WPARAM, LPARAM>>{{0, 3}}));
  EXPECT_EQ(Query(u"select state from vote where sid=3"_qs), 2);
  EXPECT_EQ(Query(u"select update_time from vote where sid=3"_qs), 4300);
}

// A pushed list and a pushed result are each stored in one commit of the main database, not a
// commit for every vote, option and voter.
TEST_F(VoteAnswersTest, AListAndAResultAreEachStoredInOneCommit) {
  WireBytes list;
  list.U32(4242).U32(50);
  for (std::uint32_t sid = 1; sid <= 50; ++sid)
    AppendVote(list, sid, sid % 2 == 0 ? 2 : 0, 1002, 3);
  WireBytes results;
  // One vote (7) with one option (1) and 40 voters, 2000 to 2039, which gives the 40 rows expected
  // below. The list gives 50 votes of 3 options, hence 150.
  results.U32(70).U32(1).U32(7).U32(1).U32(1).U32(40);
  for (std::uint32_t voter = 2000; voter < 2040; ++voter)
    results.U32(voter);
  const struct {
    const char* name;
    std::uint16_t command;
    const WireBytes& payload;
    const char* table;
    std::int64_t rows;
  } cases[] = {
      {"list", CMDG_VOTE_LIST, list, "vote_option", 150},
      {"results", CMDG_VOTE_RESULT, results, "vote_statistics", 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSqlite main;
    ASSERT_EQ(main.Open(UserFolders::MainDbPath()), 0);
    int commits = 0;
    // SQLite calls a commit hook only for the connection it is set on, so the count relies on the
    // handler writing through the same handle that Open gives here. Returning 0 lets the commit go
    // on; another value would turn it into a rollback.
    sqlite3_commit_hook(
        main.Handle(),
        [](void* counted) {
          ++*static_cast<int*>(counted);
          return 0;
        },
        &commits);
    HandleVoteAnswer(ReassembledAnswer(c.command, c.payload));
    // The hook holds a pointer to the local counter, so it has to be removed before that goes out
    // of scope.
    sqlite3_commit_hook(main.Handle(), nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(Query(u"select count(*) from "_qs + QLatin1String(c.table)), c.rows);
  }
}

TEST_F(VoteAnswersTest, CutListsStoreWhatCameBeforeTheCut) {
  WireBytes list;
  list.U32(1).U32(2);
  AppendVote(list, 1, 0, 1002, 2);
  const std::size_t firstEnd = list.Size();
  AppendVote(list, 2, 0, 1002, 2);
  // Lengths must grow: rows stay from one round to the next, so vote 1 can only be seen as absent
  // before the first cut that holds it whole. From firstEnd on it is sent again each round and
  // must still count once.
  for (std::size_t length = 0; length < list.Size(); ++length) {
    const std::vector<std::uint8_t> cut(list.Bytes().begin(), list.Bytes().begin() + length);
    HandleVoteAnswer(InboundPacket::FromMessage(CMDG_VOTE_LIST, cut));
    EXPECT_EQ(Query(u"select count(*) from vote where sid=2"_qs), 0) << length;
    EXPECT_EQ(Query(u"select count(*) from vote where sid=1"_qs), length >= firstEnd ? 1 : 0)
        << length;
  }
}

TEST_F(VoteAnswersTest, VotesOfOneselfMarkTheVoteAsVoted) {
  WireBytes list;
  list.U32(1).U32(1);
  AppendVote(list, 7, 0, 1002, 3);
  HandleVoteAnswer(ReassembledAnswer(CMDG_VOTE_LIST, list));
  // Drops the notice of the new vote, so the comparison further down sees only what the voting
  // answers post.
  Notices();

  // A notice whose ids run out before its count stores nothing.
  HandleVoteAnswer(
      SingleAnswer(CMDG_VOTE_NOTICE, WireBytes().U32(kOwnId).U32(7).U32(3).U32(50).U32(1)));
  EXPECT_EQ(Query(u"select count(*) from vote_statistics"_qs), 0);
  HandleVoteAnswer(
      SingleAnswer(CMDG_VOTE_NOTICE, WireBytes().U32(1003).U32(7).U32(1).U32(50).U32(2)));
  EXPECT_EQ(Query(u"select vote_state from vote where sid=7"_qs), 0);
  HandleVoteAnswer(
      SingleAnswer(CMDG_VOTE_NOTICE, WireBytes().U32(kOwnId).U32(7).U32(2).U32(60).U32(1).U32(2)));
  // Only a vote by the own id sets vote_state; the one by 1003 above left it at 0. The statistics
  // then hold 1 row from 1003 plus 2 of one's own, which makes 3.
  EXPECT_EQ(Query(u"select vote_state from vote where sid=7"_qs), 1);
  EXPECT_EQ(Query(u"select count(*) from vote_statistics where sid=7"_qs), 3);

  // Results repeat what is known and add what is not.
  WireBytes results;
  results.U32(70).U32(1).U32(7).U32(2);
  // Option 1 has two voters: the own id, already stored for it, and 1004, who is new. Option 3 has
  // none. So 3 rows become 4, and the new one takes the time 70 from the head of the answer.
  results.U32(1).U32(2).U32(kOwnId).U32(1004);
  results.U32(3).U32(0);
  HandleVoteAnswer(ReassembledAnswer(CMDG_VOTE_RESULT, results));
  EXPECT_EQ(Query(u"select count(*) from vote_statistics where sid=7"_qs), 4);
  EXPECT_EQ(Query(u"select update_time from vote_statistics where contactid=1004"_qs), 70);
  // Two complete notices and the results make three; the notice that was cut short posted none.
  EXPECT_EQ(Notices(), (std::vector<std::pair<WPARAM, LPARAM>>{{1, 0}, {1, 0}, {1, 0}}));

  HandleVoteAnswer(SingleAnswer(CMDG_VOTE_DELETED, WireBytes().U32(7).U32(80)));
  EXPECT_EQ(Query(u"select state from vote where sid=7"_qs), 1);
  EXPECT_EQ(Notices(), (std::vector<std::pair<WPARAM, LPARAM>>{{4, 7}}));
}

// A write that fails (its table gone) posts no notice, so no window shows what was not
// stored; the same answer posts its notice once the table is back.
TEST_F(VoteAnswersTest, FailedWritesPostNoNotice) {
  WireBytes list;
  list.U32(1).U32(1);
  AppendVote(list, 7, 0, 1002, 2);
  WireBytes results;
  results.U32(70).U32(1).U32(7).U32(1).U32(1).U32(1).U32(1004);
  WireBytes comments;
  comments.U32(1).U32(7).U32(1).U32(1).U32(1002).U32(100).Text(u"赞成"_qs).U32(0);
  // The order matters: the first case stores vote 7, which the later cases refer to. A vote of
  // one's own writes to both vote and vote_statistics, so losing the vote table alone must already
  // silence it.
  const struct {
    const char* what;
    const char* table;
    InboundPacket answer;
    std::pair<WPARAM, LPARAM> notice;
  } cases[] = {
      {"new vote", "vote", ReassembledAnswer(CMDG_VOTE_LIST, list), {0, 6}},
      {"vote deleted", "vote", SingleAnswer(CMDG_VOTE_DELETED, WireBytes().U32(7).U32(80)), {4, 7}},
      {"own vote noticed",
       "vote",
       SingleAnswer(CMDG_VOTE_NOTICE, WireBytes().U32(kOwnId).U32(7).U32(1).U32(50).U32(2)),
       {1, 0}},
      {"vote noticed",
       "vote_statistics",
       SingleAnswer(CMDG_VOTE_NOTICE, WireBytes().U32(1003).U32(7).U32(1).U32(50).U32(2)),
       {1, 0}},
      {"results", "vote_statistics", ReassembledAnswer(CMDG_VOTE_RESULT, results), {1, 0}},
      {"comments", "vote_comment", ReassembledAnswer(CMDG_VOTE_COMMENTS, comments), {2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString table = QString::fromLatin1(c.table);
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
    ASSERT_EQ(db.Execute(u"ALTER TABLE "_qs + table + u" RENAME TO gone"_qs), 0);
    HandleVoteAnswer(c.answer);
    EXPECT_TRUE(Notices().empty());
    ASSERT_EQ(db.Execute(u"ALTER TABLE gone RENAME TO "_qs + table), 0);
    HandleVoteAnswer(c.answer);
    EXPECT_EQ(Notices(), (std::vector<std::pair<WPARAM, LPARAM>>{c.notice}));
  }
}

TEST_F(VoteAnswersTest, CommentsAreStoredOnce) {
  WireBytes comments;
  comments.U32(1).U32(7).U32(2);
  comments.U32(1).U32(1002).U32(100).Text(u"赞成"_qs).U32(0);
  comments.U32(2).U32(1003).U32(101).Text(u"no"_qs).U32(0);
  HandleVoteAnswer(ReassembledAnswer(CMDG_VOTE_COMMENTS, comments));
  // The repeat adds no rows but still posts its notice, unlike a repeated vote list. That is why
  // two notices are expected at the end.
  HandleVoteAnswer(ReassembledAnswer(CMDG_VOTE_COMMENTS, comments));
  EXPECT_EQ(Query(u"select count(*) from vote_comment where sid=7"_qs), 2);
  EXPECT_EQ(SignedInAccount::QueryText(UserFolders::MainDbPath(),
                                       u"select comment from vote_comment where commentid=1"_qs),
            u"赞成"_qs);
  // A comment without text ends the answer without a notice.
  WireBytes empty;
  empty.U32(1).U32(7).U32(1).U32(3).U32(1002).U32(102).U32(0).U32(0);
  HandleVoteAnswer(ReassembledAnswer(CMDG_VOTE_COMMENTS, empty));
  EXPECT_EQ(Notices(), (std::vector<std::pair<WPARAM, LPARAM>>{{2, 0}, {2, 0}}));
}

}  // namespace
