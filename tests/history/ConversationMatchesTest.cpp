// The list of conversations holding a text (the newest matching message of each one-to-one
// conversation) gives, by every plan the reader can choose, exactly the rows of the plain
// computation: every row tested with LIKE, the latest by (time, id) kept per unordered pair of
// people, visitors and other chat types left out. Over the fixture history, for rows written
// after the index was built (with two messages of one conversation at the same second), for
// rows still waiting to be indexed, and over generated messages; and the plan chosen from the
// estimate.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>

#include "ConversationMatches.h"
#include "HistoryFixture.h"
#include "HistorySearchIndex.h"
#include "LikePattern.h"
#include "ListSearchPlan.h"
#include "SearchGramSample.h"
#include "SearchIndexDeferral.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "StatementSupport.h"

namespace {

const QString kTexts[] = {
    u""_qs,        u"你好"_qs,     u"好"_qs,        u"hello"_qs, u"HeLLo"_qs,
    u"carol"_qs,   u"carol 1"_qs,  u"文件"_qs,      u"'"_qs,     u"_"_qs,
    u"%"_qs,       u"e"_qs,        u"o"_qs,         u"note"_qs,  u"no such text"_qs,
    u"visitor"_qs, u"carol 12"_qs, u"Bob 文件 n"_qs};

// Each plan, the chosen one first; the walks also with first chunks of one and three rows, so
// that chunks end inside runs of messages of one second.
const std::pair<std::optional<ListSearchPlan>, std::optional<std::int64_t>> kPlans[] = {
    {std::nullopt, std::nullopt},
    {ListSearchPlan::kReadEachRow, std::nullopt},
    {ListSearchPlan::kCandidates, std::nullopt},
    {ListSearchPlan::kNewestFirst, std::nullopt},
    {ListSearchPlan::kNewestFirst, 1},
    {ListSearchPlan::kNewestFirst, 3}};

// Every row of the log read and tested, the newest of each conversation kept.
std::vector<ConversationNewest> Plain(const HistoryTimeRange& time, const QString& text) {
  std::map<std::pair<std::int64_t, std::int64_t>, ConversationNewest> newest;
  EXPECT_TRUE(ForEachRow(
      MainDatabasePath(),
      u"SELECT sender,recver,chat_type,logtime,id,content FROM singlelog WHERE (chat_type=1 OR "
      u"chat_type=2) AND sender NOT IN (SELECT id FROM visitor) AND recver NOT IN (SELECT id "
      u"FROM visitor) AND logtime>=? AND logtime<=? AND (?='' OR content LIKE ? ESCAPE '\\')"_qs,
      {time.from.value_or(0), time.to.value_or(std::numeric_limits<std::int64_t>::max()), text,
       LikeContainsPattern(text)},
      [&](const CSqlite& db) {
        const ConversationNewest row{db.GetIntAt(0),   db.GetIntAt(1),   db.GetIntAt(2),
                                     db.GetInt64At(3), db.GetInt64At(4), db.GetTextAt(5)};
        const std::pair<std::int64_t, std::int64_t> key{std::min(row.sender, row.receiver),
                                                        std::max(row.sender, row.receiver)};
        const auto found = newest.find(key);
        if (found == newest.end() ||
            std::pair(row.time, row.id) > std::pair(found->second.time, found->second.id))
          newest[key] = row;
      }));
  std::vector<ConversationNewest> rows;
  for (const auto& [key, row] : newest)
    rows.push_back(row);
  return rows;
}

// Each text, by each plan, over each time span; the number of texts that found something.
int ExpectEveryPlanEqualsPlain(const std::vector<QString>& texts,
                               const std::vector<HistoryTimeRange>& spans) {
  CSqlite db;
  EXPECT_EQ(db.Open(MainDatabasePath()), 0);
  // A long text asks the index for its rarest part, as the reader's lists do.
  EXPECT_TRUE(SearchGramSample::Refresh(db, MainDatabasePath(), u"singlelog"_qs));
  int found = 0;
  for (const HistoryTimeRange& span : spans) {
    for (const QString& text : texts) {
      const std::vector<ConversationNewest> plain = Plain(span, text);
      found += !plain.empty();
      for (const auto& [plan, chunk] : kPlans) {
        SCOPED_TRACE(QStringLiteral("%1 plan %2 chunk %3 from %4")
                         .arg(text)
                         .arg(plan ? static_cast<int>(*plan) : -1)
                         .arg(chunk.value_or(0))
                         .arg(span.from.value_or(0))
                         .toStdString());
        const std::optional<std::vector<ConversationNewest>> rows =
            ConversationMatches::NewestOfEach(db, span, text, plan, chunk);
        EXPECT_TRUE(rows.has_value());
        EXPECT_EQ(rows.value_or(std::vector<ConversationNewest>{}), plain);
      }
    }
  }
  return found;
}

class ConversationMatchesTest : public HistoryFixture {
 protected:
  std::vector<HistoryTimeRange> Spans() const {
    return {{}, {kBaseTime + 600, kBaseTime + 2400}, {std::nullopt, kBaseTime + 900}};
  }
};

TEST_F(ConversationMatchesTest, EveryPlanFindsWhatThePlainReadingFinds) {
  ASSERT_TRUE(IsHistorySearchReady(u"singlelog"_qs));
  EXPECT_GE(ExpectEveryPlanEqualsPlain({std::begin(kTexts), std::end(kTexts)}, Spans()), 20);
}

TEST_F(ConversationMatchesTest, RowsWrittenLaterAndRowsWaitingForTheIndexAreFound) {
  // Written through the triggers: both directions of Bob's conversation at one second, and a
  // conversation of two other people.
  const std::int64_t late = kBaseTime + 90000;
  AddSingle(HistoryIds::kOwn, HistoryIds::kBob, 1, u"你好 late one"_qs, late);
  AddSingle(HistoryIds::kBob, HistoryIds::kOwn, 1, u"你好 late two"_qs, late);
  AddSingle(HistoryIds::kOwn, HistoryIds::kBob, 2, u"hello late three"_qs, late);
  AddSingle(HistoryIds::kCarol, HistoryIds::kDave, 1, u"carol to dave 你好"_qs, late - 5);
  // Two matches of one second in one direction, the later one of the other chat type, which
  // the time index lists first.
  AddSingle(HistoryIds::kOwn, HistoryIds::kDave, 2, u"你好 late notice"_qs, late + 2);
  AddSingle(HistoryIds::kOwn, HistoryIds::kDave, 1, u"你好 late chat"_qs, late + 2);
  // A run of one second in one direction, its first message the only match.
  for (int i = 0; i < 7; ++i)
    AddSingle(HistoryIds::kOwn, HistoryIds::kCarol, 1,
              i == 0 ? u"late 你好 run"_qs : u"run %1"_qs.arg(i), late + 1);
  Exec(u"DELETE FROM singlelog WHERE content LIKE 'carol 3%'"_qs);
  const std::vector<QString> texts = {u""_qs,      u"你好"_qs,  u"late"_qs,
                                      u"hello"_qs, u"carol"_qs, u"好"_qs};
  EXPECT_GE(ExpectEveryPlanEqualsPlain(texts, Spans()), 5);
  // Written with the index held back: searches leave the index alone until they are indexed.
  {
    CSqlite db;
    ASSERT_EQ(db.Open(MainDatabasePath()), 0);
    SqlTransaction transaction(db);
    ASSERT_TRUE(transaction.IsOpen());
    SearchIndexDeferral deferral(db);
    ASSERT_TRUE(deferral.Active());
    for (int i = 0; i < 5; ++i)
      ASSERT_EQ(db.Execute(u"INSERT INTO singlelog (sender,recver,chat_type,message_type,content,"
                           u"logtime) VALUES (?,?,1,1,?,?)"_qs,
                           {HistoryIds::kDave, HistoryIds::kOwn, u"waiting 你好会议明天文件 %1"_qs.arg(i),
                            late + 10 + i / 2}),
                0);
    ASSERT_TRUE(deferral.Finish());
    ASSERT_TRUE(transaction.Commit());
    RecountWaitingRows(db);
  }
  ASSERT_FALSE(IsHistorySearchReady(u"singlelog"_qs));
  EXPECT_GE(ExpectEveryPlanEqualsPlain({u"waiting"_qs, u"你好"_qs, u"你好会议明天文件"_qs, u""_qs}, {{}}), 4);
  CSqlite db;
  ASSERT_EQ(db.Open(MainDatabasePath()), 0);
  while (IndexWaitingRows(db, 100)) {
  }
  RecountWaitingRows(db);
  db.Close();
  ASSERT_TRUE(IsHistorySearchReady(u"singlelog"_qs));
  EXPECT_GE(ExpectEveryPlanEqualsPlain({u"waiting"_qs, u"你好"_qs, u"你好会议明天文件"_qs, u""_qs}, {{}}), 4);
}

TEST_F(ConversationMatchesTest, GeneratedMessagesOfManyConversations) {
  // 6,000 messages of 300 conversations, every other one written by the user, at two a second.
  ASSERT_TRUE(ExecuteOnPath(
      MainDatabasePath(),
      u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<6000) INSERT INTO "
      u"singlelog (sender,recver,chat_type,message_type,content,logtime) SELECT CASE WHEN i%2 "
      u"THEN 2000+i%300 ELSE 1000 END,CASE WHEN i%2 THEN 1000 ELSE 2000+i%301 END,1+i%3%2,1,"
      u"substr('你好世界 hello the quick brown 数据库 zyx_%',1+(i*7)%30,2+i%9),1766000000+i/2 "
      u"FROM c"_qs,
      {}));
  EXPECT_GE(ExpectEveryPlanEqualsPlain({u"你好"_qs, u"好"_qs, u"e"_qs, u"the q"_qs, u"zyx"_qs,
                                        u"_%"_qs, u"数据库 z"_qs, u""_qs},
                                       {{}, {1766000500, 1766002000}}),
            8);
  // The newest messages, all of one conversation, hold a text that no other conversation
  // holds: the walks the estimate chooses read every other conversation to its end, and give
  // way to the reading when they have read more than it would.
  ASSERT_TRUE(ExecuteOnPath(
      MainDatabasePath(),
      u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<2500) INSERT INTO "
      u"singlelog (sender,recver,chat_type,message_type,content,logtime) SELECT 1000,2999,1,1,"
      u"'fresh news '||i,1767000000+i FROM c"_qs,
      {}));
  EXPECT_EQ(ExpectEveryPlanEqualsPlain({u"fresh"_qs, u"news 1"_qs}, {{}}), 2);
}

// The newest time of each multi-person conversation or group of the scope, every row tested.
std::vector<ConversationMatches::MultiNewest> PlainMulti(const HistoryTimeRange& time,
                                                         const QString& text,
                                                         const SqlClause& scope) {
  std::map<std::int32_t, std::int64_t> newest;
  SqlParams params{time.from.value_or(0),
                   time.to.value_or(std::numeric_limits<std::int64_t>::max()), text,
                   LikeContainsPattern(text)};
  params.insert(params.end(), scope.params.begin(), scope.params.end());
  EXPECT_TRUE(ForEachRow(
      MainDatabasePath(),
      u"SELECT multilog_id,logtime FROM multilogatt WHERE logtime>=? AND logtime<=? AND (?='' OR "
      u"content LIKE ? ESCAPE '\\')"_qs +
          scope.text,
      params, [&](const CSqlite& db) {
        std::int64_t& time = newest.try_emplace(db.GetIntAt(0), db.GetInt64At(1)).first->second;
        time = std::max(time, db.GetInt64At(1));
      }));
  std::vector<ConversationMatches::MultiNewest> rows;
  for (const auto& [id, time] : newest)
    rows.push_back({id, time});
  std::ranges::stable_sort(rows, std::greater{}, &ConversationMatches::MultiNewest::time);
  return rows;
}

// The multi-person and group lists by every plan, over the fixture and 3,000 generated messages
// of 40 more conversations (three of each in every second), for each scope the lists use.
TEST_F(ConversationMatchesTest, EveryPlanListsMultiPersonConversationsAndGroupsAsThePlainReading) {
  for (int id = 10; id < 50; ++id)
    Exec(
        u"INSERT INTO multilog (id,create_id,chat_id,partner,subject,logtime) VALUES "
        u"(?,?,?,'',?,?)"_qs,
        {id, id % 3 ? HistoryIds::kOwn : 0, 100 + id, u"g%1"_qs.arg(id), kBaseTime});
  ASSERT_TRUE(ExecuteOnPath(
      MainDatabasePath(),
      u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<3000) INSERT INTO "
      u"multilogatt (multilog_id,sender,message_type,content,logtime) SELECT 10+i%40,1000+i%7,1,"
      u"substr('你好世界 hello the quick brown 数据库 zyx_%',1+(i*7)%30,2+i%9),1766000000+i/120 "
      u"FROM c"_qs,
      {}));
  CSqlite db;
  ASSERT_EQ(db.Open(MainDatabasePath()), 0);
  ASSERT_TRUE(SearchGramSample::Refresh(db, MainDatabasePath(), u"multilogatt"_qs));
  const SqlClause scopes[] = {
      {u" and multilog_id IN (SELECT id FROM multilog WHERE create_id=0)"_qs, {}},
      {u" and multilog_id IN (SELECT id FROM multilog WHERE create_id<>0)"_qs, {}},
      {u" and multilog_id=?"_qs, {HistoryIds::kGroupLog}},
      {u" and multilog_id=?"_qs, {12}}};
  const HistoryTimeRange spans[] = {{}, {1766000005, 1766000020}};
  int found = 0;
  for (const SqlClause& scope : scopes) {
    for (const HistoryTimeRange& span : spans) {
      for (const QString& text : {u""_qs, u"你好"_qs, u"好"_qs, u"HELLO"_qs, u"group 1"_qs,
                                  u"Hello_"_qs, u"the quick"_qs, u"zyx_%"_qs, u"nothing"_qs}) {
        const std::vector<ConversationMatches::MultiNewest> plain = PlainMulti(span, text, scope);
        found += !plain.empty();
        for (const auto& [plan, chunk] : kPlans) {
          SCOPED_TRACE(QStringLiteral("%1 %2 plan %3 chunk %4 from %5")
                           .arg(scope.text, text)
                           .arg(plan ? static_cast<int>(*plan) : -1)
                           .arg(chunk.value_or(0))
                           .arg(span.from.value_or(0))
                           .toStdString());
          EXPECT_EQ(ConversationMatches::NewestOfEachMulti(db, span, text, scope, plan, chunk),
                    plain);
        }
      }
    }
  }
  EXPECT_GE(found, 30);
}

// The plan that reads least: a common text walks each conversation until its first match; a
// rare one reads the index's candidates, or every row when the index cannot narrow it; a walk
// is never chosen when the conversations cannot be walked; a text whose candidates are many
// more than its matches (LIKE confirming a few of its pairs) is not read by candidates.
TEST(ListSearchPlanTest, TheEstimateChoosesThePlanThatReadsLeast) {
  const std::vector<std::int64_t> fiveHundred(1000, 1000);
  const std::vector<std::int64_t> twoLong = {200000, 800000};
  struct Case {
    const char* name;
    std::int64_t logRows;
    std::int64_t sampleHits;  // of 2,000
    bool candidates;
    std::optional<std::int64_t> candidateHits;
    std::vector<std::int64_t> walks;
    ListSearchPlan plan;
  };
  const Case cases[] = {
      {"common pair", 1000000, 600, true, {}, fiveHundred, ListSearchPlan::kNewestFirst},
      {"common character", 1000000, 700, false, {}, fiveHundred, ListSearchPlan::kNewestFirst},
      {"rare pair", 1000000, 2, true, {}, fiveHundred, ListSearchPlan::kCandidates},
      {"absent pair", 1000000, 0, true, {}, fiveHundred, ListSearchPlan::kCandidates},
      {"rare character", 1000000, 2, false, {}, fiveHundred, ListSearchPlan::kReadEachRow},
      {"absent, common pairs", 1000000, 0, true, 900, fiveHundred, ListSearchPlan::kReadEachRow},
      {"absent, one rare pair", 1000000, 0, true, 3, fiveHundred, ListSearchPlan::kCandidates},
      {"common, not walkable", 1000000, 700, true, {}, {}, ListSearchPlan::kReadEachRow},
      {"rare, not walkable", 1000000, 1, true, {}, {}, ListSearchPlan::kCandidates},
      {"common, two long walks", 1000000, 600, false, {}, twoLong, ListSearchPlan::kNewestFirst},
      {"middling, many walks", 1000000, 20, true, {}, fiveHundred, ListSearchPlan::kCandidates},
  };
  for (const Case& c : cases) {
    ListSearchEstimate estimate;
    estimate.logRows = c.logRows;
    estimate.sampleRows = 2000;
    estimate.sampleHits = c.sampleHits;
    estimate.candidates = c.candidates;
    estimate.candidateHits = c.candidateHits;
    estimate.walkRows = c.walks;
    EXPECT_EQ(ChooseListSearchPlan(estimate), c.plan) << c.name;
  }
  // An empty log, and no text at all: every conversation's newest row.
  EXPECT_EQ(ChooseListSearchPlan({}), ListSearchPlan::kReadEachRow);
  ListSearchEstimate all;
  all.logRows = 1000000;
  all.sampleRows = all.sampleHits = 1;
  all.walkRows = fiveHundred;
  EXPECT_EQ(ChooseListSearchPlan(all), ListSearchPlan::kNewestFirst);
}

}  // namespace
