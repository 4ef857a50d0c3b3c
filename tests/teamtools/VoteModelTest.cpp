// The vote model over the vote tables of a signed-in account's main database, filled the way the
// application channel fills them: pushed vote lists, results and deletions run through the
// vote handlers, then the notice each one posts handed to the model.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "AppBody.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "InboundPacket.h"
#include "RecentStatements.h"
#include "VoteAnswers.h"
#include "VoteModel.h"
#include "database/SignedInAccount.h"

namespace {

// The signed-in user of these tests: SetUp puts this id in OwnUserId, and the model is built with
// it.
constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;
// Close time of the votes PushList writes. A cast at 100 is in time, while one at exactly 5000 is
// already refused as closed.
constexpr std::uint32_t kDeadline = 5000;

// One entry of a pushed vote list. The defaults give an open single-choice vote started by bob,
// with alice among three participants, so a test names just the fields it needs to differ.
struct ListedVote {
  std::uint32_t sid = 0;
  // 0 is open, 2 closed. With 1 (deleted) PushList writes no further fields for the entry.
  std::uint32_t state = 0;
  std::uint32_t initiator = kBob;
  QString partner = u"1002,1001,1003"_qs;
  std::uint32_t type = 1;
  std::uint32_t options = 2;
};

// Keeps the order of the votes, so comparing the result checks the sorting as well as the
// membership.
std::vector<std::int32_t> Sids(const std::vector<VoteRecord>& votes) {
  std::vector<std::int32_t> sids;
  for (const VoteRecord& vote : votes)
    sids.push_back(vote.sid);
  return sids;
}

class VoteModelTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a database. OwnUserId is global,
  // hence the reset in TearDown.
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    OwnUserId = kAlice;
  }
  void TearDown() override { OwnUserId = 0; }

  // A pushed vote list at time listTime, run through its handler.
  static void PushList(std::uint32_t listTime, const std::vector<ListedVote>& votes) {
    // The fields must be appended in exactly the order the handler reads them, since the body
    // carries no field names.
    AppBody body;
    body.U32(listTime).U32(static_cast<std::uint32_t>(votes.size()));
    for (const ListedVote& vote : votes) {
      body.U32(vote.sid).U32(vote.state);
      // A deleted entry ends after its sid and state. Further fields would be taken for the start
      // of the next vote.
      if (vote.state == 1) continue;
      // The start time is 1000 + sid, so the vote with the higher sid is the newer one: votes 1
      // and 2 are listed as {2, 1}.
      body.U32(vote.initiator).U32(1000 + vote.sid).Text(vote.partner).Text(u"subject"_qs);
      body.U32(kDeadline).U32(vote.type).U32(vote.options);
      for (std::uint32_t k = 1; k <= vote.options; ++k)
        body.U32(k).Text(u"option "_qs + QString::number(k));
    }
    // This fills the tables but does not tell the model. The test has to call OnNotice or Reload
    // afterwards.
    HandleVoteAnswer(InboundPacket::FromMessage(CMDG_VOTE_LIST, body.Bytes()));
  }
  // A pushed result list of one vote: per option id its voters.
  static void PushResults(
      std::uint32_t sid,
      const std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>>& options) {
    AppBody body;
    // Time 4000, one vote, its sid, then the number of options. Each option follows as its id, its
    // voter count and the voters.
    body.U32(4000).U32(1).U32(sid).U32(static_cast<std::uint32_t>(options.size()));
    for (const auto& [id, voters] : options) {
      body.U32(id).U32(static_cast<std::uint32_t>(voters.size()));
      for (const std::uint32_t voter : voters)
        body.U32(voter);
    }
    HandleVoteAnswer(InboundPacket::FromMessage(CMDG_VOTE_RESULT, body.Bytes()));
  }
  // Unlike the other two helpers, this one builds the whole packet, so the header is parsed too.
  // The length 20 is the 12 header bytes plus two 4-byte numbers, the sid and the time 4100.
  static void PushDeleted(std::uint32_t sid) {
    // The header in network order as received: length, command, sequence, zero.
    const std::vector<std::uint8_t> packet = {
        0, 20, CMDG_VOTE_DELETED >> 8, CMDG_VOTE_DELETED & 0xFF, 0, 0, 0, 1, 0, 0, 0, 0};
    std::vector<std::uint8_t> bytes = packet;
    const std::vector<std::uint8_t> body = AppBody::Numbers({sid, 4100});
    bytes.insert(bytes.end(), body.begin(), body.end());
    HandleVoteAnswer(*InboundPacket::FromPacket(bytes.data(), bytes.size()));
  }

  SignedInAccount m_account;
  // The casts the model let through, as option ids and sid. Declared before m_model, whose
  // callback appends to it.
  std::vector<std::pair<std::vector<std::int32_t>, std::int32_t>> m_sent;
  VoteModel m_model{kAlice, [this](const std::vector<std::int32_t>& ids, std::int32_t sid) {
                      m_sent.emplace_back(ids, sid);
                    }};
};

TEST_F(VoteModelTest, PushedListsReachTheListsOfTheModel) {
  m_model.Reload();
  ASSERT_TRUE(m_model.OpenVotes().empty());
  const struct Step {
    const char* what;
    std::vector<ListedVote> list;
    std::vector<std::int32_t> open;  // newest start first
    std::vector<std::int32_t> closed;
  } steps[] = {
      {"two new votes", {{.sid = 1}, {.sid = 2}}, {2, 1}, {}},
      {"a repeat changes nothing", {{.sid = 1}, {.sid = 2}}, {2, 1}, {}},
      {"closed at its deadline", {{.sid = 1, .state = 2}}, {2}, {1}},
      {"deleted in the list", {{.sid = 2, .state = 1}, {.sid = 3}}, {3, 2}, {1}},
  };
  // The steps build on each other's tables. Step three lists vote 1 alone, yet vote 2 stays open.
  // In step four the deleted entry for vote 2 does not remove it, so the open list is {3, 2}.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    PushList(4000, step.list);
    EXPECT_EQ(m_model.OnNotice(kVoteListChanged, 3), VoteChange::kLists);
    EXPECT_EQ(Sids(m_model.OpenVotes()), step.open);
    EXPECT_EQ(Sids(m_model.ClosedVotes()), step.closed);
  }
  // A vote deleted by the server (31008) leaves the tables' lists for good, and the model's at
  // once, whoever started it.
  PushDeleted(3);
  EXPECT_EQ(m_model.OnNotice(kVoteDeleted, 3), VoteChange::kRemoved);
  EXPECT_EQ(Sids(m_model.OpenVotes()), (std::vector<std::int32_t>{2}));
  // The vote is already gone from the model, so repeating the notice reports no change.
  EXPECT_EQ(m_model.OnNotice(kVoteDeleted, 3), VoteChange::kNone);
  // Reading the tables again shows that vote 3 is gone there too and not just from the model's
  // memory.
  m_model.Reload();
  EXPECT_EQ(Sids(m_model.OpenVotes()), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(m_model.Find(3), nullptr);
  ASSERT_NE(m_model.Find(1), nullptr);
  EXPECT_EQ(m_model.Find(1)->state, 2);
  // The update time is the time of the pushed list.
  EXPECT_EQ(m_model.Find(1)->update_time, 4000);
}

TEST_F(VoteModelTest, SharesOfTheParticipants) {
  // fill is out of 180 and the percentage is rounded: 2 of 3 gives 120 and 67%. A total of 0 gives
  // 0 instead of dividing, and 5 of 4 is capped at 180 and 100%.
  const struct {
    int count, total, fill;
    const char* percent;
  } cases[] = {
      {0, 0, 0, "(0%)"},    {3, 0, 0, "(0%)"},     {1, 3, 60, "(33%)"},   {2, 3, 120, "(67%)"},
      {3, 4, 135, "(75%)"}, {4, 4, 180, "(100%)"}, {5, 4, 180, "(100%)"}, {0, 7, 0, "(0%)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " of " << c.total);
    const VoteShare share = ShareOf(c.count, c.total);
    EXPECT_EQ(share.fill, c.fill);
    EXPECT_EQ(share.percent, QString::fromLatin1(c.percent));
  }
}

TEST_F(VoteModelTest, ResultsCountEachVoterOnceOverTheParticipants) {
  // Vote 1 has three participants, so one voter is 33%. Vote 2 has neither an initiator nor
  // partners, which leaves it with a total of zero.
  PushList(4000, {{.sid = 1, .options = 3}, {.sid = 2, .initiator = 0, .partner = QString()}});
  // bob twice for option 1 (a repeated report), alice for option 2.
  PushResults(1, {{1, {1002, 1002}}, {2, {1001}}});
  // Reports bob again in a separate push. His count for option 1 must still be 1.
  PushResults(1, {{1, {1002}}});
  m_model.OnNotice(kVoteCountsChanged, 0);
  const std::vector<VoteOptionResult> results = m_model.Results(1);
  ASSERT_EQ(results.size(), 3u);
  // Indexed by option. Option 3 was not in the pushed results but is still listed, with 0.
  const struct {
    int count;
    const char* percent;
  } expected[] = {{1, "(33%)"}, {1, "(33%)"}, {0, "(0%)"}};
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].option_id, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(results[i].option_name, u"option "_qs + QString::number(i + 1));
    EXPECT_EQ(results[i].count, expected[i].count);
    EXPECT_EQ(results[i].percent, QString::fromLatin1(expected[i].percent));
  }
  // alice is named as a voter: her vote is marked voted.
  EXPECT_EQ(m_model.Find(1)->vote_state, 1);
  // A vote without any participant shows its options at 0%.
  for (const VoteOptionResult& result : m_model.Results(2))
    EXPECT_EQ(result.percent, u"(0%)"_qs);
  // An unknown sid gives an empty result.
  EXPECT_TRUE(m_model.Results(99).empty());
}

TEST_F(VoteModelTest, AVoteListedWithMoreOptionsThanKeptShowsNoneAndTakesNoCast) {
  // Twenty options is the limit, so 21 lies just past it and 20 just on it.
  PushList(4000, {{.sid = 1, .options = 21}, {.sid = 2, .options = 20}});
  m_model.OnNotice(kVoteListChanged, 6);
  EXPECT_TRUE(m_model.Results(1).empty());
  EXPECT_EQ(m_model.Cast(1, {1}, 100), kVoteNoOption);
  // The vote after it was read from where it begins, all 20 options.
  EXPECT_EQ(m_model.Results(2).size(), 20u);
  EXPECT_EQ(m_model.Cast(2, {20}, 100), 0);
  // The refused cast for vote 1 did not reach the callback.
  EXPECT_EQ(m_sent.size(), 1u);
}

TEST_F(VoteModelTest, CastsAreCheckedBeforeTheyAreQueued) {
  // Votes 1 and 2 differ in type, single against multiple choice. Vote 3 leaves alice out of its
  // partners and vote 4 is closed, so each can show its own refusal.
  PushList(4000, {
                     {.sid = 1, .type = 1, .options = 3},
                     {.sid = 2, .type = 2, .options = 3},
                     {.sid = 3, .partner = u"1002,1003"_qs},
                     {.sid = 4, .state = 2},
                     {.sid = 5},
                 });
  PushResults(5, {{1, {1001}}});  // alice has voted in 5
  m_model.OnNotice(kVoteListChanged, 6);
  // A result of 0 means the cast was queued. An option id given twice fails even in the
  // multiple-choice vote 2, and so does a cast in vote 5, where alice has voted.
  const struct {
    std::int32_t sid;
    std::vector<std::int32_t> chosen;
    std::uint32_t now;
    int result;
  } cases[] = {
      {1, {2}, 100, 0},
      {1, {1, 2}, 100, kVoteSingleChoice},
      {2, {1, 3}, 100, 0},
      {1, {4}, 100, kVoteNoOption},
      {1, {}, 100, kVoteNoOption},
      {2, {1, 1}, 100, kVoteCastFailed},
      {3, {1}, 100, kVoteNotPartner},
      {4, {1}, 100, kVoteClosed},
      {1, {1}, kDeadline, kVoteClosed},
      {5, {2}, 100, kVoteCastFailed},
      {9, {1}, 100, kVoteMissing},
  };
  std::vector<std::pair<std::vector<std::int32_t>, std::int32_t>> queued;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "vote " << c.sid << " at " << c.now);
    EXPECT_EQ(m_model.Cast(c.sid, c.chosen, c.now), c.result);
    if (c.result == 0) queued.emplace_back(c.chosen, c.sid);
  }
  // Exactly the accepted casts were queued, in order: {2} for vote 1, then {1, 3} for vote 2.
  EXPECT_EQ(m_sent, queued);
}

TEST_F(VoteModelTest, NoticesOfRightsAndAnswers) {
  m_model.Reload();
  EXPECT_FALSE(m_model.MayStart());  // no rights row
  // The notice's second argument carries the right itself, so it takes effect without a stored
  // row.
  EXPECT_EQ(m_model.OnNotice(kVoteStartRight, 1), VoteChange::kStartRight);
  EXPECT_TRUE(m_model.MayStart());
  ContactPrivileges rights;
  rights.vote = 0;
  ASSERT_GT(SaveContactPrivileges(rights), 0);
  // A reload takes the right from the stored row, which replaces what the notice had set.
  m_model.Reload();
  EXPECT_FALSE(m_model.MayStart());
  rights.vote = 1;
  ASSERT_GT(SaveContactPrivileges(rights), 0);
  m_model.Reload();
  EXPECT_TRUE(m_model.MayStart());
  EXPECT_EQ(m_model.OnNotice(kVoteAnswerCode, kVoteClosed), VoteChange::kMessage);
  // The code handed over with the notice is kept for the caller to turn into a message.
  EXPECT_EQ(m_model.LastResult(), kVoteClosed);
  EXPECT_EQ(m_model.OnNotice(kVoteCommentsChanged, 0), VoteChange::kComments);
  // An unknown notice number is ignored.
  EXPECT_EQ(m_model.OnNotice(42, 0), VoteChange::kNone);
}

TEST_F(VoteModelTest, ResultMessages) {
  // Success (6) has its own icon and button, and codes 8 to 19 share icon 0 and one button. Codes
  // 4, 7 and 0 give empty texts, meaning there is nothing to show.
  const struct {
    int value;
    const char16_t* text;
    int icon;
    const char16_t* button;
  } cases[] = {
      {6, u"您成功发起了一次投票！", 3, u"完成"},
      {8, u"发起新投票失败！", 0, u"确定"},
      {9, u"无发起投票权限！", 0, u"确定"},
      {10, u"选项标记重复！", 0, u"确定"},
      {11, u"选项数量过少！", 0, u"确定"},
      {12, u"截止时间不对！", 0, u"确定"},
      {13, u"参与人过多！", 0, u"确定"},
      {14, u"投票失败！", 0, u"确定"},
      {15, u"该投票不存在或已删除！", 0, u"确定"},
      {16, u"选项ID不存在！", 0, u"确定"},
      {17, u"您非投票参与人员！", 0, u"确定"},
      {18, u"已过投票期限！", 0, u"确定"},
      {19, u"不支持多选！", 0, u"确定"},
      {4, u"", 0, u""},
      {7, u"", 0, u""},
      {0, u"", 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const VoteResultMessage message = ResultMessageOf(c.value);
    EXPECT_EQ(message.text, QString::fromUtf16(c.text));
    EXPECT_EQ(message.icon, c.icon);
    EXPECT_EQ(message.button, QString::fromUtf16(c.button));
  }
}

}  // namespace
