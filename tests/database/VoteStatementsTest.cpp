/*
 * Stores votes, options, voter statistics and comments through the statement functions and
 * compares what the matching getters return. The rows hang together by sid, the vote's number,
 * which each test picks itself. Inserts come first, state changes next, reads last, and a missing
 * row shows as an untouched or default record.
 */
#include <gtest/gtest.h>

#include "StatementFixture.h"
#include "VoteStatements.h"

namespace {

using VoteStatementsTest = StatementFixture;

TEST_F(VoteStatementsTest, VotesStoreCleanedPartnersAndAnyText) {
  struct Case {
    QString partner;
    // Zero ids are dropped on the way: "12,0,34" comes back as "12,34" and "0," as nothing. Qt
    // treats null and empty strings as equal.
    QString stored;
  } cases[] = {{u"12,0,34"_qs, u"12,34"_qs}, {u"5"_qs, u"5"_qs}, {u"0,"_qs, QString()}};
  int sid = 1;
  for (const Case& c : cases) {
    VoteRecord vote;
    vote.sid = sid;
    vote.partner = c.partner;
    vote.subject = u"谁's lunch?"_qs;
    ASSERT_GT(InsertVote(vote), 0);
    VoteRecord read;
    GetVote(sid, read);
    EXPECT_EQ(read.partner, c.stored);
    EXPECT_EQ(read.subject, vote.subject);
    ++sid;
  }
  for (const QString& text : SampleTexts()) {
    VoteRecord vote;
    vote.sid = sid;
    vote.subject = text;
    InsertVote(vote);
    VoteRecord read;
    GetVote(sid++, read);
    EXPECT_EQ(read.subject, text);
  }
  // A sid without a row must leave the caller's record alone.
  VoteRecord untouched;
  untouched.subject = u"keep"_qs;
  GetVote(999, untouched);
  EXPECT_EQ(untouched.subject, u"keep"_qs);
}

TEST_F(VoteStatementsTest, StatesSplitTheLists) {
  for (int sid = 1; sid <= 4; ++sid) {
    VoteRecord vote;
    vote.sid = sid;
    vote.starttime = sid;
    InsertVote(vote);
  }
  // Votes 1 and 4 stay in the open list, since having voted does not close a vote; start times
  // equal sids, so 4 precedes 1.
  SetVoteState(2, 2, 5);
  SetVoteState(3, 1, 5);  // deleted
  SetVoteVotedState(4);
  std::vector<VoteRecord> open;
  std::vector<VoteRecord> closed;
  GetVotesByState(0, open);
  GetVotesByState(2, closed);
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].sid, 4);  // newest start first
  EXPECT_EQ(open[0].vote_state, 1);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].update_time, 5);
}

TEST_F(VoteStatementsTest, OptionsStatisticsAndComments) {
  EXPECT_FALSE(GetVoteOption(1, 1));
  // Inserted as 3, 2, 1, so the ascending result cannot be mere insertion order.
  for (int option = 3; option >= 1; --option)
    InsertVoteOption({0, 1, option, u"选项 'A'"_qs + QString::number(option)});
  std::vector<VoteOptionRecord> options;
  GetVoteOptions(1, options);
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].option_id, 1);
  EXPECT_EQ(options[0].option_name, u"选项 'A'1"_qs);
  EXPECT_TRUE(GetVoteOption(1, 2));

  InsertVoteStatistics({0, 1, 2, 100, 9});
  InsertVoteStatistics({0, 1, 2, 101, 9});
  std::vector<VoteStatisticsRecord> voters;
  GetVoteStatistics(voters, 1, 2);
  EXPECT_EQ(voters.size(), 2u);
  EXPECT_EQ(GetVoteStatisticsOfContact(1, 2, 101).contactid, 101);
  // Contact 102 never voted, so a default record with id 0 comes back.
  EXPECT_EQ(GetVoteStatisticsOfContact(1, 2, 102).id, 0);

  for (const QString& text : SampleTexts())
    InsertVoteComment({0, 1, static_cast<std::int32_t>(text.size()), 5, 0, text});
  std::vector<VoteCommentRecord> comments;
  GetVoteComments(comments, 1);
  ASSERT_EQ(comments.size(), SampleTexts().size());
  EXPECT_EQ(comments.back().comment.size(), 10000);
  EXPECT_TRUE(GetVoteComment(1, 5));
  EXPECT_FALSE(GetVoteComment(2, 5));
}

}  // namespace
