// Votes and the activity feed as the stand-in service keeps them: the answer codes of its
// checks and who may delete or remove what, driven with raw sessions.

#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <string>

#include <sqlite3.h>

#include "AppChannel.h"
#include "AppReader.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "InProcessService.h"
#include "RawSession.h"

namespace {

// Drives the vote and feed commands with raw sessions against a service run in the same process,
// and compares numbers at fixed offsets of the answers. A test first creates a vote or a post,
// takes its sid from a packet that comes back and names that sid in the requests that follow, so
// the order of steps within a test matters. Refused requests mostly precede the accepted one,
// because acceptance changes the state that later codes depend on. Hook lines set what the
// sessions do not: the vote right and the vote clock.
constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kCarol = 1003;
constexpr std::uint32_t kErin = 1005;
constexpr std::uint32_t kFrank = 1006;
constexpr std::uint32_t kHeidi = 1008;
// Departments of the demo organisation: Alice sits in 1, Bob and Erin in 2, Carol in 3 (a
// part of 2), Frank in 4, Heidi in 5.
constexpr std::uint32_t kEngineering = 2;
constexpr std::uint32_t kPlatform = 3;
constexpr std::uint32_t kSales = 4;

// The offset counts from the start of the packet, whose body begins at 16. A field that does not
// fit wholly gives 0xFFFFFFFF: in a 36-byte answer offset 32 is the last that can be read. No
// expected code has that value, so a short packet fails the comparison instead of being read past
// its end.
std::uint32_t At(const InboundPacket& packet, std::size_t offset) {
  return offset + 4 <= packet.Size() ? LoadU32BE(packet.Data() + offset) : 0xFFFFFFFF;
}

// A vote whose invited participant is Bob, sent as decimal text; the sender takes part as well.
// With kind 2 the closetime is an absolute Unix time. The 60 used with kind 1 would be long past
// if read that way, yet those votes are accepted. Type 1 allows one option per voter.
std::vector<std::uint8_t> NewVote(std::uint32_t kind, std::uint32_t closetime,
                                  std::vector<std::uint32_t> optionIds, std::uint32_t type = 1) {
  AppBody body;
  body.U32(1).Text(QString::number(kBob)).Text(u"subject"_qs).U32(kind).U32(closetime).U32(type);
  // The count must equal the number of (id, text) pairs that follow, since the body has no other
  // mark for where the options end.
  body.U32(static_cast<std::uint32_t>(optionIds.size()));
  for (const std::uint32_t id : optionIds)
    body.U32(id).Text(u"option"_qs);
  return body.Bytes();
}

// The service is declared before the sessions because they need its login port while they are
// constructed; in reverse, they are also destroyed before it.
class VoteFeedServiceTest : public ::testing::Test {
 protected:
  InProcessService m_service;
  RawSession m_alice{m_service.LoginPort(), "alice@demo.pelquardo"};
  RawSession m_bob{m_service.LoginPort(), "bob@demo.pelquardo"};
  RawSession m_carol{m_service.LoginPort(), "carol@demo.pelquardo"};
};

TEST_F(VoteFeedServiceTest, NewVotesAreChecked) {
  const std::uint32_t past = static_cast<std::uint32_t>(std::time(nullptr)) - 10;
  // The ids 1 to 21 all differ, so the answer 1 can only come from their number; a repeated id
  // would be answered 3.
  std::vector<std::uint32_t> many(21);
  for (std::uint32_t i = 0; i < many.size(); ++i)
    many[i] = i + 1;
  const struct {
    std::vector<std::uint8_t> body;
    std::uint32_t errcode;
  } cases[] = {
      {NewVote(1, 60, {1}), 4},      {NewVote(1, 60, {1, 1}), 3}, {NewVote(3, 60, {1, 2}), 5},
      {NewVote(2, past, {1, 2}), 5}, {NewVote(1, 60, many), 1},   {NewVote(1, 60, {1, 2}), 0},
  };
  // In table order: a single option gives 4, a repeated id 3, an unknown kind 5, a deadline ten
  // seconds ago 5, too many options 1. A refusal has the same 36 bytes as an acceptance. The valid
  // vote comes last, and only it may produce a list.
  for (const auto& c : cases) {
    m_alice.Send(CMDG_VOTE_CREATE, c.body);
    const auto answer = m_alice.Receive(CMDG_VOTE_CREATE_ANSWER);
    ASSERT_TRUE(answer);
    EXPECT_EQ(At(*answer, 16), c.errcode);
    EXPECT_EQ(answer->Size(), 36u);
  }
  // Only the accepted vote is listed, to both participants and to nobody else.
  EXPECT_TRUE(m_alice.Receive(CMDG_VOTE_LIST));
  EXPECT_TRUE(m_bob.Receive(CMDG_VOTE_LIST));
  EXPECT_TRUE(m_carol.Silent(CMDG_VOTE_LIST));
}

TEST_F(VoteFeedServiceTest, OnlyParticipantsVoteAndCommentAndOnlyTheInitiatorDeletes) {
  m_alice.Send(CMDG_VOTE_CREATE, NewVote(1, 60, {1, 2}));
  const auto list = m_alice.Receive(CMDG_VOTE_LIST);
  ASSERT_TRUE(list);
  // In a vote list the sid of the first entry is at 24 and its state at 28.
  const std::uint32_t sid = At(*list, 24);
  // Casts a vote and gives the errcode at 16, or 0xFFFFFFFF without an answer, which equals no
  // expected code.
  auto cast = [&](RawSession& who, std::vector<std::uint32_t> ids) {
    AppBody body;
    body.U32(9).U32(sid).U32(static_cast<std::uint32_t>(ids.size()));
    for (const std::uint32_t id : ids)
      body.U32(id);
    who.Send(CMDG_VOTE_CAST, body.Bytes());
    const auto answer = who.Receive(CMDG_VOTE_CAST_ANSWER);
    return answer ? At(*answer, 16) : 0xFFFFFFFF;
  };
  // Carol is no participant (4), two options are too many for type 1 (6), and option 3 does not
  // exist (3). Bob's refused attempts do not use up his vote, so his last one is accepted.
  EXPECT_EQ(cast(m_carol, {1}), 4u);
  EXPECT_EQ(cast(m_bob, {1, 2}), 6u);
  EXPECT_EQ(cast(m_bob, {3}), 3u);
  EXPECT_EQ(cast(m_bob, {2}), 0u);
  const auto notice = m_alice.Receive(CMDG_VOTE_NOTICE);
  ASSERT_TRUE(notice);
  EXPECT_EQ(At(*notice, 12), kBob);  // the voter is the session's user
  // The option Bob chose.
  EXPECT_EQ(At(*notice, 28), 2u);

  m_carol.Send(CMDG_VOTE_COMMENT, AppBody().U32(9).U32(sid).Text(u"me too"_qs).U32(0).Bytes());
  auto comment = m_carol.Receive(CMDG_VOTE_COMMENT_ANSWER);
  ASSERT_TRUE(comment);
  // A comment answer has its errcode at 20, unlike the cast answer, which has it at 16.
  EXPECT_EQ(At(*comment, 20), 4u);
  m_bob.Send(CMDG_VOTE_COMMENT, AppBody().U32(9).U32(sid).Text(u"ok"_qs).U32(0).Bytes());
  comment = m_bob.Receive(CMDG_VOTE_COMMENT_ANSWER);
  ASSERT_TRUE(comment);
  EXPECT_EQ(At(*comment, 20), 0u);
  EXPECT_TRUE(m_alice.Receive(CMDG_VOTE_COMMENTS));

  // Being a participant is not enough to delete: Bob gets the same 4 as Carol, who is an outsider.
  // This runs before Alice's deletion because the vote must still exist.
  for (RawSession* who : {&m_carol, &m_bob}) {
    who->Send(CMDG_VOTE_DELETE, AppBody().U32(9).U32(sid).Bytes());
    const auto refused = who->Receive(CMDG_VOTE_DELETE_ANSWER);
    ASSERT_TRUE(refused);
    EXPECT_EQ(At(*refused, 16), 4u);
  }
  m_alice.Send(CMDG_VOTE_DELETE, AppBody().U32(9).U32(sid).Bytes());
  const auto deleted = m_alice.Receive(CMDG_VOTE_DELETE_ANSWER);
  ASSERT_TRUE(deleted);
  EXPECT_EQ(At(*deleted, 16), 0u);
  EXPECT_TRUE(m_bob.Receive(CMDG_VOTE_DELETED));
  // Bob has voted already, which would be answered 1 on an existing vote; 2 shows that the missing
  // vote is noticed first.
  EXPECT_EQ(cast(m_bob, {1}), 2u);
}

// The body of a cast: the option count precedes the ids, and repeated ids are passed on as given
// so that the service's own check is reached.
std::vector<std::uint8_t> Cast(std::uint32_t sid, std::vector<std::uint32_t> ids) {
  AppBody body;
  body.U32(9).U32(sid).U32(static_cast<std::uint32_t>(ids.size()));
  for (const std::uint32_t id : ids)
    body.U32(id);
  return body.Bytes();
}

// The errcode of the answer to the request, 0xFFFFFFFF when none came.
std::uint32_t Answered(RawSession& who, std::uint16_t command,
                       const std::vector<std::uint8_t>& body, std::size_t offset = 16) {
  who.Send(command, body);
  // Works only for requests whose answer has the next higher command number.
  const auto answer = who.Receive(command + 1);
  return answer ? At(*answer, offset) : 0xFFFFFFFF;
}

TEST_F(VoteFeedServiceTest, OnlyUsersWithTheVoteRightStartVotes) {
  ASSERT_EQ(m_service.Hook("vote-right alice@demo.pelquardo 0"), "ok");
  EXPECT_EQ(Answered(m_alice, CMDG_VOTE_CREATE, NewVote(1, 60, {1, 2})), 2u);
  // A refused vote must not reach its would-be participant either.
  EXPECT_TRUE(m_bob.Silent(CMDG_VOTE_LIST));
  ASSERT_EQ(m_service.Hook("vote-right alice@demo.pelquardo 1"), "ok");
  EXPECT_EQ(Answered(m_alice, CMDG_VOTE_CREATE, NewVote(1, 60, {1, 2})), 0u);
  const auto list = m_bob.Receive(CMDG_VOTE_LIST);
  ASSERT_TRUE(list);
  const std::uint32_t sid = At(*list, 24);
  // Deleting takes the right too.
  ASSERT_EQ(m_service.Hook("vote-right alice@demo.pelquardo 0"), "ok");
  // Alice started this vote, so the 3 is about her missing right; someone who is not the initiator
  // gets 4.
  EXPECT_EQ(Answered(m_alice, CMDG_VOTE_DELETE, AppBody().U32(9).U32(sid).Bytes()), 3u);
  EXPECT_TRUE(m_bob.Silent(CMDG_VOTE_DELETED));
  ASSERT_EQ(m_service.Hook("vote-right alice@demo.pelquardo 1"), "ok");
  // The same request now succeeds, which also shows that the refused one left the vote in place.
  EXPECT_EQ(Answered(m_alice, CMDG_VOTE_DELETE, AppBody().U32(9).U32(sid).Bytes()), 0u);
  EXPECT_TRUE(m_bob.Receive(CMDG_VOTE_DELETED));
  EXPECT_EQ(m_service.Hook("vote-right nobody@demo.pelquardo 1"), "error no such account");
  // rfind with position 0 is a prefix test: it gives 0 only when the answer begins with "error",
  // whatever words follow.
  EXPECT_EQ(m_service.Hook("vote-right alice@demo.pelquardo 2").rfind("error", 0), 0u);
}

TEST_F(VoteFeedServiceTest, EachParticipantIsCountedOnce) {
  // Type 2 because type 1 answers two ids with 6, which could hide the check for a repeated
  // option.
  m_alice.Send(CMDG_VOTE_CREATE, NewVote(1, 60, {1, 2}, 2));
  const auto list = m_alice.Receive(CMDG_VOTE_LIST);
  ASSERT_TRUE(list);
  const std::uint32_t sid = At(*list, 24);
  EXPECT_EQ(Answered(m_bob, CMDG_VOTE_CAST, Cast(sid, {2, 2})), 1u);  // an option twice
  EXPECT_EQ(Answered(m_bob, CMDG_VOTE_CAST, Cast(sid, {2})), 0u);
  // Takes the notice of the accepted cast away, so that the silence below speaks for the two later
  // casts alone.
  ASSERT_TRUE(m_alice.Receive(CMDG_VOTE_NOTICE));
  // Once counted, Bob can neither repeat his choice nor change it to option 1.
  EXPECT_EQ(Answered(m_bob, CMDG_VOTE_CAST, Cast(sid, {2})), 1u);
  EXPECT_EQ(Answered(m_bob, CMDG_VOTE_CAST, Cast(sid, {1})), 1u);
  EXPECT_TRUE(m_alice.Silent(CMDG_VOTE_NOTICE));
  // A new session of alice gets the results: option 1 no voter, option 2 bob alone.
  RawSession again{m_service.LoginPort(), "alice@demo.pelquardo"};
  const auto results = again.Receive(CMDG_VOTE_RESULT);
  ASSERT_TRUE(results);
  ASSERT_EQ(results->Size(), 16u + 36);
  // The eight values from offset 20 to the end at 52: one result, its sid, two options, then
  // option 1 with 0 voters and option 2 with 1 voter, Bob. A voter list follows its own count, so
  // option 1 takes only two numbers.
  const std::uint32_t expected[] = {1, sid, 2, 1, 0, 2, 1, kBob};
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(At(*results, 20 + 4 * i), expected[i]) << i;
}

TEST_F(VoteFeedServiceTest, VotesCloseAtTheirDeadlineOnTheVoteClock) {
  const std::uint32_t start = static_cast<std::uint32_t>(std::time(nullptr));
  // The hook moves the service's vote clock, so the deadline is reached without waiting.
  ASSERT_EQ(m_service.Hook("vote-clock " + std::to_string(start)), "ok");
  m_alice.Send(CMDG_VOTE_CREATE, NewVote(2, start + 100, {1, 2}));
  // Alice's first list is taken here; otherwise the loop below would read it in place of the
  // closing one.
  ASSERT_TRUE(m_alice.Receive(CMDG_VOTE_LIST));
  const auto list = m_bob.Receive(CMDG_VOTE_LIST);
  ASSERT_TRUE(list);
  const std::uint32_t sid = At(*list, 24);
  EXPECT_EQ(At(*list, 28), 0u);
  // One second before the deadline nothing happens; at start + 100 exactly the vote closes.
  ASSERT_EQ(m_service.Hook("vote-clock " + std::to_string(start + 99)), "ok");
  EXPECT_TRUE(m_bob.Silent(CMDG_VOTE_LIST));
  ASSERT_EQ(m_service.Hook("vote-clock " + std::to_string(start + 100)), "ok");
  for (RawSession* who : {&m_alice, &m_bob}) {
    const auto closed = who->Receive(CMDG_VOTE_LIST);
    ASSERT_TRUE(closed);
    // The list carries the time of the vote clock, and state 2 means closed where 0 was open.
    EXPECT_EQ(At(*closed, 16), start + 100);
    EXPECT_EQ(At(*closed, 24), sid);
    EXPECT_EQ(At(*closed, 28), 2u);
  }
  EXPECT_TRUE(m_carol.Silent(CMDG_VOTE_LIST));
  ASSERT_EQ(m_service.Hook("vote-clock " + std::to_string(start + 200)), "ok");
  EXPECT_TRUE(m_bob.Silent(CMDG_VOTE_LIST));  // told once
  // Bob has not voted, so the 5 comes from the closed vote and not from a repeated cast. A comment
  // on it is answered 3, read at offset 20.
  EXPECT_EQ(Answered(m_bob, CMDG_VOTE_CAST, Cast(sid, {1})), 5u);
  EXPECT_EQ(Answered(m_bob, CMDG_VOTE_COMMENT,
                     AppBody().U32(9).U32(sid).Text(u"late"_qs).U32(0).Bytes(), 20),
            3u);
  // Signing in again lists it closed.
  RawSession again{m_service.LoginPort(), "bob@demo.pelquardo"};
  const auto listed = again.Receive(CMDG_VOTE_LIST);
  ASSERT_TRUE(listed);
  EXPECT_EQ(At(*listed, 28), 2u);
  // A deleted vote is listed with state 1 to the participants (bob's new session took the
  // place of the old one).
  EXPECT_EQ(Answered(m_alice, CMDG_VOTE_DELETE, AppBody().U32(9).U32(sid).Bytes()), 0u);
  const auto deleted = again.Receive(CMDG_VOTE_LIST);
  ASSERT_TRUE(deleted);
  // One entry of a deleted vote is short: 16 bytes of body that end with the sid and the state.
  EXPECT_EQ(deleted->Size(), 16u + 16);
  EXPECT_EQ(At(*deleted, 24), sid);
  EXPECT_EQ(At(*deleted, 28), 1u);
  ASSERT_EQ(m_service.Hook("vote-clock 0"), "ok");
}

TEST_F(VoteFeedServiceTest, FeedRemovalsAreCheckedAgainstTheirAuthors) {
  // A post for Bob's department (Engineering) only; Carol sits in Platform.
  AppBody post;
  post.U32(1)
      .U32(1)
      .Text(u"for bob"_qs)
      .U32(0)
      .U32(0)
      .U32(1)
      .U32(0)
      .U32(1)
      .U32(1)
      .U32(kEngineering);
  post.U32(0);
  m_alice.Send(CMDG_FEED_PUBLISH, post.Bytes());
  const auto published = m_alice.Receive(CMDG_FEED_PUBLISH_ANSWER);
  ASSERT_TRUE(published);
  // The publish answer has the new sid at 16 and the errcode at 20.
  ASSERT_EQ(At(*published, 20), 0u);
  const std::uint32_t sid = At(*published, 16);
  EXPECT_TRUE(m_bob.Receive(CMDG_FEED_ACTIVITY_NOTICE));
  // Platform is part of Engineering, yet a post for the parent department does not reach the
  // people of its parts.
  EXPECT_TRUE(m_carol.Silent(CMDG_FEED_ACTIVITY_NOTICE));

  // Carol cannot see it: no comment, and its details say it is unavailable.
  m_carol.Send(CMDG_FEED_COMMENT,
               AppBody().U32(2).U32(sid).U32(0).U32(0).Text(u"hi"_qs).U32(0).Bytes());
  auto answer = m_carol.Receive(CMDG_FEED_COMMENT_ANSWER);
  ASSERT_TRUE(answer);
  // To Carol the post does not exist: 2 is also the code for something already removed.
  EXPECT_EQ(At(*answer, 20), 2u);
  m_carol.Send(CMDG_FEED_DETAILS_REQUEST, AppBody().U32(3).U32(1).U32(sid).U32(1).Bytes());
  const auto details = m_carol.Receive(CMDG_FEED_DETAILS);
  ASSERT_TRUE(details);
  EXPECT_EQ(details->Size(), 16u + 20);  // transid, count, then sid, state, unavailable
  EXPECT_EQ(At(*details, 32), 1u);

  m_bob.Send(CMDG_FEED_COMMENT,
             AppBody().U32(4).U32(sid).U32(0).U32(0).Text(u"thanks"_qs).U32(0).Bytes());
  answer = m_bob.Receive(CMDG_FEED_COMMENT_ANSWER);
  ASSERT_TRUE(answer);
  // A comment gets a sid of its own, which the removals below need besides that of the post.
  const std::uint32_t commentSid = At(*answer, 16);
  m_bob.Send(CMDG_FEED_LIKE, AppBody().U32(5).U32(sid).Bytes());
  ASSERT_TRUE(m_bob.Receive(CMDG_FEED_LIKE_ANSWER));
  m_bob.Send(CMDG_FEED_LIKE, AppBody().U32(6).U32(sid).Bytes());
  answer = m_bob.Receive(CMDG_FEED_LIKE_ANSWER);
  ASSERT_TRUE(answer);
  EXPECT_EQ(At(*answer, 20), 1u);  // liked already

  // The order matters, for each row meets the state the rows before it left. 30032 removes a
  // comment and 30010 a post. Carol may not remove Bob's comment (3) and finds no post (2); Bob
  // sees the post but is not its author (3). Alice may remove Bob's comment because the post is
  // hers (0), a second try finds nothing (2), and her post goes last.
  const struct {
    RawSession* who;
    std::uint16_t command;
    std::uint32_t sid, errcode;
  } removals[] = {
      {&m_carol, 30032, commentSid, 3}, {&m_carol, 30010, sid, 2},        {&m_bob, 30010, sid, 3},
      {&m_alice, 30032, commentSid, 0}, {&m_alice, 30032, commentSid, 2}, {&m_alice, 30010, sid, 0},
  };
  for (const auto& r : removals) {
    r.who->Send(r.command, AppBody().U32(7).U32(r.sid).Bytes());
    const auto removed = r.who->Receive(r.command + 1);
    ASSERT_TRUE(removed);
    EXPECT_EQ(At(*removed, 20), r.errcode) << r.command;
  }
}

TEST_F(VoteFeedServiceTest, APostForDepartmentsIsSeenByItsAuthorAndTheirPeopleOnly) {
  // Heidi (Support) also sits in Sales as a second department.
  sqlite3* directory = nullptr;
  // The row is written straight into the service's database file, before Heidi signs in and before
  // the post is published.
  ASSERT_EQ(sqlite3_open(m_service.DirectoryPath().c_str(), &directory), SQLITE_OK);
  const std::string second = "INSERT INTO person_department(person_id,department_id) VALUES(" +
                             std::to_string(kHeidi) + "," + std::to_string(kSales) + ")";
  const int inserted = sqlite3_exec(directory, second.c_str(), nullptr, nullptr, nullptr);
  // Closed before the result is asserted, so a failed insert does not leave the handle open.
  sqlite3_close(directory);
  ASSERT_EQ(inserted, SQLITE_OK);

  RawSession erin{m_service.LoginPort(), "erin@demo.pelquardo"};
  RawSession frank{m_service.LoginPort(), "frank@demo.pelquardo"};
  RawSession heidi{m_service.LoginPort(), "heidi@demo.pelquardo"};
  // Alice posts for Platform and Sales, naming Bob, who is in neither.
  AppBody post;
  post.U32(1).U32(1).Text(u"平台 与 销售"_qs).U32(0).U32(0).U32(1);
  // One mention, of Bob: it must not widen who sees the post.
  post.U32(1).U32(0).U32(kBob);
  // The 1 limits the post to departments; their count, 2, and the two ids follow. An unlimited
  // post has 0 here and no list.
  post.U32(1).U32(2).U32(kPlatform).U32(kSales).U32(0);
  m_alice.Send(CMDG_FEED_PUBLISH, post.Bytes());
  const auto published = m_alice.Receive(CMDG_FEED_PUBLISH_ANSWER);
  ASSERT_TRUE(published);
  ASSERT_EQ(At(*published, 20), 0u);
  const std::uint32_t sid = At(*published, 16);

  // Bob and Erin sit in Engineering, the parent of Platform: a post for a part is not seen by the
  // people of the parent.
  const struct {
    RawSession* who;
    const char* name;
    bool sees;
  } people[] = {
      {&m_alice, "alice, the author", true}, {&m_carol, "carol, Platform", true},
      {&frank, "frank, Sales", true},        {&heidi, "heidi, second department Sales", true},
      {&m_bob, "bob, Engineering", false},   {&erin, "erin, Engineering", false},
  };
  for (const auto& person : people) {
    SCOPED_TRACE(person.name);
    // The author is left out of the push check; the list and the like are checked for her too.
    if (person.who != &m_alice) {
      // The new post is pushed to those who see it only, and nobody unseeing is told of a
      // mention.
      if (person.sees) {
        const auto pushed = person.who->Receive(CMDG_FEED_ACTIVITY_NOTICE);
        ASSERT_TRUE(pushed);
        // The 16-bit field at 12 gives the kind of push: 5 is a new post, 6 a notice.
        EXPECT_EQ(LoadU16BE(pushed->Data() + 12), 5);
        EXPECT_EQ(At(*pushed, 16), sid);
      } else {
        EXPECT_TRUE(person.who->Silent(CMDG_FEED_ACTIVITY_NOTICE));
      }
    }
    // The list from time 0 holds it (sid, author, time, state after the count at 16) or
    // holds nothing.
    person.who->Send(CMDG_FEED_LIST_REQUEST, AppBody().U32(0).Bytes());
    const auto list = person.who->Receive(CMDG_FEED_LIST);
    ASSERT_TRUE(list);
    // The count is at 16, so an empty list still answers with a 0 there, and the first sid is at
    // 20.
    EXPECT_EQ(At(*list, 16), person.sees ? 1u : 0u);
    if (person.sees) {
      EXPECT_EQ(At(*list, 20), sid);
    }
    // A like goes through or finds no post.
    person.who->Send(CMDG_FEED_LIKE, AppBody().U32(3).U32(sid).Bytes());
    const auto liked = person.who->Receive(CMDG_FEED_LIKE_ANSWER);
    ASSERT_TRUE(liked);
    EXPECT_EQ(At(*liked, 20), person.sees ? 0u : 2u);
  }
}

// The notices of one user as the client reads them: (type, post sid, from) of each, oldest
// first.
std::vector<std::array<std::uint32_t, 3>> Notices(RawSession& session) {
  // Two requests are needed: the list gives only ids and flags, and the details are then asked for
  // by those ids.
  session.Send(CMDG_FEED_NOTICE_LIST_REQUEST, AppBody().U32(0).Bytes());
  const auto list = session.Receive(CMDG_FEED_NOTICE_LIST);
  if (!list) return {};
  AppReader listed(*list);
  std::uint32_t since = 0, count = 0;
  if (!listed.Skip(1) || !listed.U32(since) || !listed.U32(count)) return {};
  AppBody ask;
  ask.U32(9).U32(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t id = 0, flag = 0;
    listed.U32(id);
    // The flag is not used but has to be read, or the next id would be taken from the wrong place.
    listed.U32(flag);
    ask.U32(id);
  }
  session.Send(CMDG_FEED_NOTICE_DETAILS_REQUEST, ask.Bytes());
  const auto details = session.Receive(CMDG_FEED_NOTICE_DETAILS);
  if (!details) return {};
  AppReader reader(*details);
  std::vector<std::array<std::uint32_t, 3>> notices;
  // From here count is the number of details answered, which replaces the number asked for.
  if (!reader.Skip(1) || !reader.U32(count)) return {};
  for (std::uint32_t i = 0; i < count; ++i) {
    std::array<std::uint32_t, 7> n{};
    for (std::uint32_t& value : n)
      reader.U32(value);
    // id, state, type, time, from, post sid, comment sid
    notices.push_back({n[2], n[5], n[4]});
  }
  // The reads in the loop are not checked one by one; a failure in any of them shows here and
  // gives an empty result instead of half-filled notices.
  return reader.Ok() ? notices : std::vector<std::array<std::uint32_t, 3>>{};
}

TEST_F(VoteFeedServiceTest, APostTellsTheUsersItMentionsAndAForwardTellsTheForwardedAuthor) {
  // Alice names Bob twice and Carol once, and herself.
  AppBody post;
  post.U32(1).U32(1).Text(u" 你好  再见"_qs).U32(0).U32(0).U32(1);
  // Four mentions, each a number followed by a user id: Bob, Bob again, Carol and Alice.
  post.U32(4).U32(0).U32(kBob).U32(4).U32(kBob).U32(4).U32(kCarol).U32(6).U32(kAlice);
  post.U32(0).U32(0);
  m_alice.Send(CMDG_FEED_PUBLISH, post.Bytes());
  const auto published = m_alice.Receive(CMDG_FEED_PUBLISH_ANSWER);
  ASSERT_TRUE(published);
  const std::uint32_t sid = At(*published, 16);
  for (RawSession* mentioned : {&m_bob, &m_carol}) {
    // The new post, then the notice.
    for (const std::uint16_t kind : {5, 6}) {
      const auto pushed = mentioned->Receive(CMDG_FEED_ACTIVITY_NOTICE);
      ASSERT_TRUE(pushed);
      EXPECT_EQ(LoadU16BE(pushed->Data() + 12), kind);
      EXPECT_EQ(At(*pushed, 16), sid);
    }
    using Notice = std::array<std::uint32_t, 3>;
    // Bob is named twice but has one notice. Type 0 is a mention, and its author is Alice.
    EXPECT_EQ(Notices(*mentioned), (std::vector<Notice>{{0, sid, kAlice}}));
  }
  // Mentioning oneself produces no notice.
  EXPECT_TRUE(Notices(m_alice).empty());

  // Bob forwards it: Alice is told, with the sid of her own post.
  AppBody forward;
  // Alice's id and the sid of her post name what is forwarded; the mention count and the
  // department limit are 0.
  forward.U32(2).U32(1).Text(u"看看"_qs).U32(kAlice).U32(sid).U32(1).U32(0).U32(0).U32(0);
  m_bob.Send(CMDG_FEED_PUBLISH, forward.Bytes());
  ASSERT_TRUE(m_bob.Receive(CMDG_FEED_PUBLISH_ANSWER));
  // The forward is a new post for her, then the notice.
  for (const std::uint16_t kind : {5, 6}) {
    const auto pushed = m_alice.Receive(CMDG_FEED_ACTIVITY_NOTICE);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(LoadU16BE(pushed->Data() + 12), kind);
  }
  // Type 4 is a forward. The sid is that of Alice's original post, not of the new one Bob
  // published.
  EXPECT_EQ(Notices(m_alice), (std::vector<std::array<std::uint32_t, 3>>{{4, sid, kBob}}));
}

}  // namespace
