// The loading of feed pages: requests go to the server first and merge while they wait, the
// details of every wanted item are asked for in one query, and the views list only once the
// answers to their own queries came in.

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>

#include "FeedAnswers.h"
#include "FeedItemView.h"
#include "FeedPageState.h"
#include "FeedQueries.h"
#include "MainWindowMessages.h"
#include "PostedPayload.h"

using namespace Qt::StringLiterals;

namespace {

class FeedQueriesTest : public ::testing::Test {
 protected:
  FeedQueries::Requests Requests() {
    FeedQueries::Requests requests;
    requests.contactCheck = [this](int n) { sent << u"contact check %1"_s.arg(n); };
    requests.check = [this](int n) {
      sent << u"check %1"_s.arg(n);
      checks.push_back(++m_transid);
      return m_transid;
    };
    requests.list = [this] { sent << u"list"_s; };
    requests.updateList = [this] { sent << u"update list"_s; };
    requests.details = [this](const std::vector<FeedInfoKey>& keys) {
      QStringList sids;
      for (const FeedInfoKey& key : keys)
        sids << QString::number(key.sid);
      sent << u"details %1"_s.arg(sids.join(u','));
      if (detailsResult) return *detailsResult;
      details.push_back(++m_transid);
      return m_transid;
    };
    return requests;
  }
  // The keys of an answer; the changed posts' keys with the number of the check they answer.
  void Keys(const Msg<std::vector<FeedInfoKey>>& message, std::vector<std::int32_t> sids,
            WPARAM transid = 0) {
    auto keys = std::make_unique<std::vector<FeedInfoKey>>();
    for (std::int32_t sid : sids)
      keys->push_back({sid, 1, 0});
    PostedPayload payload(std::move(keys));
    ASSERT_TRUE(m_routes.Deliver(message.id, transid, reinterpret_cast<LPARAM>(&payload)));
  }
  void Deliver(UINT message, WPARAM transid = 0) {
    ASSERT_TRUE(m_routes.Deliver(message, transid, 0));
  }

  QStringList sent;
  QStringList listed;
  // The items the store holds, as the answers left them, and what it held at each listing.
  QStringList store;
  QStringList shownItems;
  // The transaction numbers of the checks and of the details queries sent; a set result
  // stands for what the details query returns instead.
  std::vector<std::uint32_t> checks;
  std::vector<std::uint32_t> details;
  std::optional<std::uint32_t> detailsResult;
  std::uint32_t m_transid = 100;
  MessageRoutes m_routes;
  FeedQueries m_queries{{[this](const FeedPageRequest& r) {
                           listed << u"home %1"_s.arg(r.start);
                           shownItems << store.join(u',');
                         },
                         [this](const FeedPageRequest&) {
                           listed << u"personal"_s;
                           shownItems << store.join(u',');
                         },
                         [this](std::int32_t id) { listed << u"open %1"_s.arg(id); }},
                        Requests(),
                        m_routes};
};

TEST_F(FeedQueriesTest, RequestsOfOneKindMergeAndTheHomeViewListsOnceTheAnswersCameIn) {
  m_queries.RequestPage({1, 20, 20, 0});
  m_queries.RequestPage({1, 0, 50, 0});
  m_queries.RequestPage({4, 0, 20, 0});
  EXPECT_EQ(sent, (QStringList{u"check 20"_s, u"list"_s, u"update list"_s, u"check 50"_s, u"list"_s,
                               u"update list"_s, u"contact check 20"_s, u"check 20"_s, u"list"_s,
                               u"update list"_s}));
  ASSERT_EQ(m_queries.Pending().size(), 2u);
  EXPECT_EQ(m_queries.Pending()[0].start, 0);
  EXPECT_EQ(m_queries.Pending()[0].count, 50);
  EXPECT_TRUE(listed.isEmpty());

  sent.clear();
  // The changed items' keys wait for the list's keys; one query asks for all.
  Keys(kMsgFeedUpdateKeys, {5});
  Keys(kMsgFeedInfoKeys, {8, 9});
  EXPECT_EQ(sent, QStringList{u"details 5,8,9"_s});
  EXPECT_TRUE(listed.isEmpty());
  // The list answers of the second and the third request bring no keys: the views wait for
  // the first round's details.
  Keys(kMsgFeedInfoKeys, {});
  Keys(kMsgFeedInfoKeys, {});
  EXPECT_EQ(sent, QStringList{u"details 5,8,9"_s});
  EXPECT_TRUE(listed.isEmpty());
  Deliver(kMsgFeedQueryDone);
  EXPECT_EQ(listed, (QStringList{u"home 0"_s, u"personal"_s}));
  EXPECT_TRUE(m_queries.Pending().empty());
  // A second end lists nothing more.
  Deliver(kMsgFeedQueryDone);
  EXPECT_EQ(listed.size(), 2);
}

// A request made while one of its kind waits for its details merges into it; the first
// round's end must not list it, as the store does not yet hold what its own queries bring: here
// the deletion of item 7, which its list answer stores and its check reports.
class FeedQueriesMergedRequest : public FeedQueriesTest,
                                 public ::testing::WithParamInterface<int> {};

TEST_P(FeedQueriesMergedRequest, IsShownTheChangeThatTheLaterAnswerBrings) {
  const int kind = GetParam();
  store = QStringList{u"7"_s, u"8"_s};
  m_queries.RequestPage({kind, 0, 20, 0});
  Keys(kMsgFeedInfoKeys, {8});
  m_queries.RequestPage({kind, 0, 20, 0});
  ASSERT_EQ(m_queries.Pending().size(), 1u);
  sent.clear();
  // The first round's details came: the store is as it was.
  Deliver(kMsgFeedQueryDone);
  // The second round's answers: item 7 is gone.
  store = QStringList{u"8"_s};
  Keys(kMsgFeedUpdateKeys, {7});
  Keys(kMsgFeedInfoKeys, {});
  EXPECT_EQ(sent, QStringList{u"details 7"_s});
  Deliver(kMsgFeedQueryDone);
  EXPECT_EQ(shownItems, QStringList{u"8"_s});
  EXPECT_EQ(listed.size(), 1);
  EXPECT_TRUE(m_queries.Pending().empty());
}

INSTANTIATE_TEST_SUITE_P(HomeAndPersonalPage, FeedQueriesMergedRequest, ::testing::Values(1, 4));

TEST_F(FeedQueriesTest, EachRequestListsOnceTheRoundsUpToItsOwnAreAnswered) {
  // Two requests before any answer: the first round's list answer lets the personal page list,
  // the home view waits for the second's.
  m_queries.RequestPage({4, 0, 20, 0});
  m_queries.RequestPage({1, 0, 20, 0});
  Keys(kMsgFeedInfoKeys, {});
  EXPECT_EQ(listed, QStringList{u"personal"_s});
  Keys(kMsgFeedInfoKeys, {});
  EXPECT_EQ(listed, (QStringList{u"personal"_s, u"home 0"_s}));

  // A later round answered while an earlier one's details are still out waits for them: they
  // change the items that both pages show.
  listed.clear();
  m_queries.RequestPage({4, 0, 20, 0});
  Keys(kMsgFeedInfoKeys, {3});
  m_queries.RequestPage({1, 0, 20, 0});
  Keys(kMsgFeedInfoKeys, {});
  EXPECT_TRUE(listed.isEmpty());
  Deliver(kMsgFeedQueryDone);
  EXPECT_EQ(listed, (QStringList{u"personal"_s, u"home 0"_s}));
  EXPECT_TRUE(m_queries.Pending().empty());
}

TEST_F(FeedQueriesTest, ADetailsQueryThatCannotBeQueuedEndsOnlyTheRequestsOfItsRound) {
  m_queries.RequestPage({1, 0, 20, 0});
  m_queries.RequestPage({4, 0, 20, 0});
  detailsResult = static_cast<std::uint32_t>(-1);
  Keys(kMsgFeedInfoKeys, {3});
  ASSERT_EQ(m_queries.Pending().size(), 1u);
  EXPECT_EQ(m_queries.Pending()[0].kind, 4);
  // The personal page's own round still lists it.
  detailsResult.reset();
  Keys(kMsgFeedInfoKeys, {});
  EXPECT_EQ(listed, QStringList{u"personal"_s});
}

TEST_F(FeedQueriesTest, AnswersLostWithTheConnectionHoldBackNoRequestAfterThem) {
  // The first request's answers are lost; the second's check answer names its round, so the
  // list answer that follows is the second's.
  m_queries.RequestPage({1, 0, 20, 0});
  m_queries.RequestPage({4, 0, 20, 0});
  Keys(kMsgFeedUpdateKeys, {}, checks.back());
  Keys(kMsgFeedInfoKeys, {});
  EXPECT_EQ(listed, (QStringList{u"home 0"_s, u"personal"_s}));

  // A details answer is lost: the next one's number shows that it will not come.
  listed.clear();
  m_queries.RequestPage({1, 0, 20, 0});
  Keys(kMsgFeedUpdateKeys, {}, checks.back());
  Keys(kMsgFeedInfoKeys, {3});
  m_queries.RequestPage({4, 0, 20, 0});
  Keys(kMsgFeedUpdateKeys, {}, checks.back());
  Keys(kMsgFeedInfoKeys, {5});
  ASSERT_EQ(details.size(), 2u);
  Deliver(kMsgFeedQueryDone, details.back());
  EXPECT_EQ(listed, (QStringList{u"home 0"_s, u"personal"_s}));
  EXPECT_TRUE(m_queries.Pending().empty());
  // A late answer of the lost query changes nothing.
  Deliver(kMsgFeedQueryDone, details.front());
  EXPECT_EQ(listed.size(), 2);
}

TEST_F(FeedQueriesTest, WithoutKeysOrWithAFailedListTheViewsListWhatTheStoreHolds) {
  m_queries.RequestPage({1, 0, 20, 0});
  Keys(kMsgFeedInfoKeys, {});
  EXPECT_EQ(listed, QStringList{u"home 0"_s});
  m_queries.RequestPage({1, 0, 20, 0});
  // A failed list answer is posted without keys.
  Deliver(kMsgFeedInfoKeys.id);
  EXPECT_EQ(listed, (QStringList{u"home 0"_s, u"home 0"_s}));
}

TEST_F(FeedQueriesTest, ADetailsQueryThatCannotBeQueuedEndsThePageRequest) {
  detailsResult = static_cast<std::uint32_t>(-1);
  m_queries.RequestPage({1, 0, 20, 0});
  Keys(kMsgFeedInfoKeys, {3});
  EXPECT_TRUE(m_queries.Pending().empty());
  Deliver(kMsgFeedQueryDone);
  EXPECT_TRUE(listed.isEmpty());
}

TEST_F(FeedQueriesTest, AnEmptiedPageLoadsTheHomePageAgainFromTheStart) {
  FeedPages().homeShown = 35;
  Deliver(kMsgFeedQueryStart);
  EXPECT_EQ(FeedPages().homeShown, 0);
  ASSERT_EQ(m_queries.Pending().size(), 1u);
  EXPECT_EQ(m_queries.Pending()[0].kind, 1);
  EXPECT_EQ(m_queries.Pending()[0].count, 50);
}

TEST(CutFeedText, ALongTextIsCutWithoutSplittingAnEmoticonCode) {
  struct Case {
    QString text;
    bool cut;
    qsizetype length;
  };
  const QString a130(130, u'a');
  QString withCode(131, u'a');
  withCode[118] = u'[';
  withCode[124] = u']';
  QString lateCode(140, u'a');
  lateCode[130] = u']';
  for (const Case& c : std::vector<Case>{{a130, false, 130},
                                         {a130 + u"b"_s, true, 120},
                                         {withCode, true, 125},
                                         {lateCode, true, 120}}) {
    QString text = c.text;
    EXPECT_EQ(CutFeedText(text), c.cut) << c.text.size();
    EXPECT_EQ(text.size(), c.length);
    EXPECT_TRUE(c.text.startsWith(text));
  }
}

}  // namespace
