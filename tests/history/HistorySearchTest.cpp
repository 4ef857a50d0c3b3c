// Message searches through the chat logs' pair index give exactly the rows that SQLite's LIKE
// gives (a long text asking the index for its rarest part): over the fixture history, over 40,000
// generated messages (CJK, Latin, signs, emoji), for rows written, changed and deleted after the
// index was built, and after the one-time indexing of a database that had messages before the index
// existed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>

#include "HistoryFilters.h"
#include "HistoryFixture.h"
#include "HistoryKind.h"
#include "HistorySearchIndex.h"
#include "LikePattern.h"
#include "MsgDB.h"
#include "SearchGramSample.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "StatementSupport.h"

namespace {

const QString kSearches[] = {u"你好"_qs,
                             u"世界你"_qs,
                             u"好"_qs,
                             u"hello"_qs,
                             u"HeLLo"_qs,
                             u"world 你"_qs,
                             u"'"_qs,
                             u"it's"_qs,
                             u"_"_qs,
                             u"%"_qs,
                             u"50%"_qs,
                             u"\\"_qs,
                             u"\\_"_qs,
                             u"a\\_b"_qs,
                             u"%_"_qs,
                             u"😀"_qs,
                             u"😀 s"_qs,
                             u"e"_qs,
                             u" "_qs,
                             u"!?"_qs,
                             u"ab"_qs,
                             u"the quick"_qs,
                             u"数据库"_qs,
                             u"0"_qs,
                             u"no such text anywhere"_qs,
                             u"\n"_qs,
                             u"helloworld"_qs,
                             u"你好世界数据库消息"_qs};

std::vector<std::int64_t> Ids(const QString& sql, const SqlParams& params) {
  std::vector<std::int64_t> ids;
  EXPECT_TRUE(ForEachRow(MainDatabasePath(), sql, params,
                         [&](const CSqlite& db) { ids.push_back(db.GetInt64At(0)); }));
  return ids;
}

// The rows of the log that the search finds, through the index clause and through LIKE alone;
// the number of searches that found something. indexed: whether the log's index is complete, or
// nothing while the indexer runs, when each clause asks the index exactly when the index was
// complete before and after the clause was made (it is never undone meanwhile) and finds the
// same rows whatever the indexer has reached.
int ExpectSearchEqualsLike(const QString& table, std::optional<bool> indexed,
                           const std::vector<QString>& searches = {std::begin(kSearches),
                                                                   std::end(kSearches)}) {
  int hits = 0;
  for (const QString& search : searches) {
    SCOPED_TRACE(search.toStdString());
    const auto like = Ids(
        QStringLiteral("SELECT id FROM %1 WHERE content LIKE ? ESCAPE '\\' ORDER BY id").arg(table),
        {LikeContainsPattern(search)});
    for (const SearchPlan plan : {SearchPlan::kCandidates, SearchPlan::kReadEachRow}) {
      SCOPED_TRACE(static_cast<int>(plan));
      const bool readyBefore = IsHistorySearchReady(table);
      const SqlClause clause = MakeContentSearch(table, search, plan);
      const bool ready = indexed.value_or(readyBefore);
      if (indexed || ready == IsHistorySearchReady(table)) {
        EXPECT_EQ(clause.text.contains(u"MATCH"_qs), ready && plan != SearchPlan::kReadEachRow &&
                                                         SearchMatchPhrase(search).has_value());
      }
      EXPECT_EQ(
          Ids(QStringLiteral("SELECT id FROM %1 WHERE 1%2 ORDER BY id").arg(table, clause.text),
              clause.params),
          like);
    }
    hits += !like.empty();
  }
  return hits;
}

// count messages to user 1000 from partners 1 to partners, each a stretch of one to 24
// characters of a mixed text (CJK, Latin in both cases, signs, emoji, line breaks) starting at
// a pseudo-random place picked from seed, two at each second;
// written by one statement, so that the test costs the engine's time, not the layer's.
void InsertGenerated(int count, int seed, int partners = 500) {
  QString source;
  const QString pieces[] = {u"你好"_qs,  u"世界"_qs, u"数据"_qs,  u"库"_qs,    u"hello"_qs,
                            u"World"_qs, u"the"_qs,  u"QUICK"_qs, u"brown"_qs, u" "_qs,
                            u"'"_qs,     u"_"_qs,    u"%"_qs,     u"\\"_qs,    u"😀"_qs,
                            u"!?"_qs,    u"50"_qs,   u"ab"_qs,    u"\n"_qs,    u"好"_qs};
  for (int i = 0; i < 997; ++i)
    source += pieces[(i * 7 + i / 20) % std::size(pieces)];
  ASSERT_TRUE(ExecuteOnPath(
      MainDatabasePath(),
      u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<?) INSERT INTO "
      u"singlelog (sender,recver,chat_type,message_type,content,logtime) SELECT "
      u"1+i%?,1000,1,1,substr(?,1+(i*7919+?)%(length(?)-24),1+(i*13)%24),1765000000+i/2 FROM c"_qs,
      {count, partners, source, seed, source}));
}

class HistorySearchTest : public HistoryFixture {
 protected:
  // The database as it was before the index: no index, no triggers, no state.
  void DropSearchIndex() {
    for (const char* log : {"singlelog", "multilogatt"}) {
      Exec(QStringLiteral("DROP TABLE %1_search").arg(QLatin1String(log)));
      for (const char* trigger : {"insert", "delete", "update"})
        Exec(QStringLiteral("DROP TRIGGER %1_search_%2")
                 .arg(QLatin1String(log), QLatin1String(trigger)));
    }
    Exec(u"DROP TABLE history_search_state"_qs);
  }
  // The sign-in's schema upgrade: what is missing is created and the old rows are queued.
  static void EnsureIndex() {
    CSqlite db;
    ASSERT_EQ(db.Open(MainDatabasePath()), 0);
    ASSERT_TRUE(EnsureHistorySearchIndex(db, MainDatabasePath()));
  }
};

TEST(HistorySearchGrams, PairsFoldAsciiAndKeepSignsWhole) {
  const std::pair<QString, QString> cases[] = {
      {u"Ab"_qs, u"ab"_qs},
      {u"abc"_qs, u"ab bc"_qs},
      {u"a b"_qs, u"a\uE020 \uE020b"_qs},
      {u"你好世"_qs, u"你好 好世"_qs},
      {u"ÄÖ"_qs, u"ÄÖ"_qs},  // LIKE folds ASCII letters only
      {u"😀a"_qs, u"😀a"_qs},
      {u"x"_qs, QString()},
      {QString(), QString()},
  };
  for (const auto& [text, grams] : cases)
    EXPECT_EQ(SearchGrams(text), grams) << text.toStdString();
  EXPECT_EQ(SearchMatchPhrase(u"\"a"_qs), u"\"\uE022a\""_qs);
  EXPECT_FALSE(SearchMatchPhrase(u"好"_qs));
}

TEST(HistorySearchGrams, OnlyLettersDigitsAndOtherScriptsMakeAPhraseThatNeedsNoCheck) {
  const std::pair<QString, bool> cases[] = {
      {u"ab"_qs, true},
      {u"Ab9"_qs, true},
      {u"你好"_qs, true},
      {u"😀a"_qs, true},
      {u"äÖ"_qs, true},
      {u"a"_qs, false},
      {QString(), false},
      {u"a b"_qs, false},
      {u"it's"_qs, false},
      {u"a_"_qs, false},
      {u"a\uE020"_qs, false},
      {u"\uE07Fx"_qs, false},
      {u"\uE080x"_qs, true},
      {u"a\uFFFD"_qs, false},
      {QString(u"a\xD800"_qs), false},  // a broken pair reads as the replacement character
  };
  for (const auto& [text, exact] : cases)
    EXPECT_EQ(SearchPhraseIsExact(text), exact) << text.toStdString();
}

// Where the pairs alone decide, the rows are those of LIKE: a message carrying the character
// that a sign's pair is made of, a NUL (LIKE reads up to it), letters beyond ASCII in either
// case (LIKE folds ASCII only).
TEST_F(HistorySearchTest, PairsAloneFindWhatLikeFinds) {
  const QString contents[] = {u"a b"_qs,   u"a\uE020b"_qs,    QString(u"xy\0ab"_qs),
                              u"ab cd"_qs, u"Äpfel"_qs,       u"äpfel"_qs,
                              u"AB"_qs,    u"\uE061\uE062"_qs};
  std::int64_t time = kBaseTime + 50000;
  for (const QString& content : contents)
    AddSingle(HistoryIds::kOwn, HistoryIds::kBob, 1, content, ++time);
  EXPECT_GE(ExpectSearchEqualsLike(u"singlelog"_qs, true,
                                   {u"a b"_qs, u"a\uE020b"_qs, u"ab"_qs, u"xy"_qs, u"äp"_qs,
                                    u"Äp"_qs, u"pf"_qs, u"\uE061\uE062"_qs, u"b c"_qs}),
            7);
  // The NUL ends the text for both: the "ab" after it is found by neither, and the pairs
  // alone decide.
  const SqlClause clause = MakeContentSearch(u"singlelog"_qs, u"ab"_qs);
  EXPECT_FALSE(clause.text.contains(u"like"_qs));
  EXPECT_EQ(
      QueryInt64OnPath(MainDatabasePath(),
                       u"SELECT count(*) FROM singlelog WHERE content LIKE 'xy%'"_qs + clause.text,
                       clause.params),
      0);
}

TEST_F(HistorySearchTest, SearchEqualsLikeOverTheFixtureAndRowsWrittenLater) {
  ASSERT_TRUE(IsHistorySearchReady(u"singlelog"_qs));
  ASSERT_TRUE(IsHistorySearchReady(u"multilogatt"_qs));
  EXPECT_GE(ExpectSearchEqualsLike(u"singlelog"_qs, true), 15);
  ExpectSearchEqualsLike(u"multilogatt"_qs, true);
  // Rows changed and deleted after the index was built.
  Exec(u"UPDATE singlelog SET content='数据库 hello' WHERE id=?"_qs, {m_singles[3].id});
  Exec(u"DELETE FROM singlelog WHERE id=?"_qs, {m_singles[4].id});
  Exec(u"DELETE FROM multilogatt WHERE id=?"_qs, {m_multis[0].id});
  AddSingle(HistoryIds::kOwn, HistoryIds::kBob, 1, u"the quick 😀 s"_qs, kBaseTime + 99999);
  ExpectSearchEqualsLike(u"singlelog"_qs, true);
  ExpectSearchEqualsLike(u"multilogatt"_qs, true);
}

// A suite of its own: the generated database takes most of a suite's time.
class HistorySearchLargeTest : public HistorySearchTest {};

TEST_F(HistorySearchLargeTest, SearchEqualsLikeOverFortyThousandMessages) {
  // Written before the index existed, then indexed once, then written through the triggers.
  // Twenty batches of the indexing worker: more than the sixteen segments after which the
  // full-text engine merges, so the searches also read merged segments.
  DropSearchIndex();
  InsertGenerated(40000, 57);
  EnsureIndex();
  WaitForHistorySearchIndexing();
  ASSERT_TRUE(IsHistorySearchReady(u"singlelog"_qs));
  // One search of each sort (CJK, Latin in either case, signs, one character, emoji, none);
  // most find something in the generated text.
  EXPECT_GE(ExpectSearchEqualsLike(
                u"singlelog"_qs, true,
                {u"你好"_qs, u"世界你"_qs, u"好"_qs, u"HeLLo"_qs, u"world 你"_qs, u"it's"_qs,
                 u"50%"_qs, u"\\_"_qs, u"%_"_qs, u"😀 s"_qs, u"e"_qs, u"no such text anywhere"_qs}),
            9);
  // Long texts whose pairs decide alone (letters, digits, CJK, emoji), without a sample of the
  // log (the whole phrase) and with one (the rarest part, confirmed by LIKE); texts whose every
  // pair the messages hold but which no message holds whole among them.
  const std::vector<QString> longExact = {
      u"你好QUICK😀世界brown"_qs,     u"好quick😀世界"_qs,        u"QUICK😀世界bro"_qs, u"abHello"_qs,
      u"你好quick😀世界brown50库"_qs, u"brownQUICK😀世界你好"_qs, u"helloabhello"_qs};
  EXPECT_GE(ExpectSearchEqualsLike(u"singlelog"_qs, true, longExact), 5);
  CSqlite db;
  ASSERT_EQ(db.Open(MainDatabasePath()), 0);
  ASSERT_TRUE(SearchGramSample::Refresh(db, MainDatabasePath(), u"singlelog"_qs));
  int windowed = 0;
  for (const QString& text : longExact)
    windowed += SearchIndexWindow(u"singlelog"_qs, text).has_value();
  EXPECT_GE(windowed, 5);
  EXPECT_GE(ExpectSearchEqualsLike(u"singlelog"_qs, true, longExact), 5);
  // Rows written and deleted afterwards, through the triggers: a few searches of each sort, the
  // sample kept from before.
  InsertGenerated(300, 58);
  Exec(u"DELETE FROM singlelog WHERE id%7=0"_qs);
  std::vector<QString> after = {u"你好"_qs, u"HeLLo"_qs, u"\\_"_qs, u"好"_qs, u"😀 s"_qs};
  after.insert(after.end(), longExact.begin(), longExact.end());
  for (const QString& search : after) {
    const SqlClause clause = MakeContentSearch(u"singlelog"_qs, search);
    EXPECT_EQ(Ids(u"SELECT id FROM singlelog WHERE 1"_qs + clause.text + u" ORDER BY id"_qs,
                  clause.params),
              Ids(u"SELECT id FROM singlelog WHERE content LIKE ? ESCAPE '\\' ORDER BY id"_qs,
                  {LikeContainsPattern(search)}))
        << search.toStdString();
  }
}

// A search of one character in a long conversation reads every message, in slices of the
// conversation's time span on several connections at once: it counts and places exactly what
// LIKE finds, for CJK, Latin in either case, signs LIKE treats apart, emoji, the characters of
// emoticon codes, within a time span and over the whole conversation, a message that is the
// character alone and messages at the span's ends included.
TEST_F(HistorySearchLargeTest, OneCharacterInALongConversationCountsWhatLikeFinds) {
  InsertGenerated(24000, 31, 1);
  Exec(
      u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<400) INSERT INTO "
      u"singlelog (sender,recver,chat_type,message_type,content,logtime) SELECT 1000,1,1,1,"
      u"CASE i%5 WHEN 0 THEN '[/:微笑]好' WHEN 1 THEN '好' WHEN 2 THEN 'E[/:02]' WHEN 3 THEN "
      u"'😀' ELSE 'x:/y' END,1764990000+i*40 FROM c"_qs);
  const CMsgDB reader(1000);
  const std::optional<std::int64_t> spanFrom = 1765002000;
  const std::optional<std::int64_t> spanTo = 1765009000;
  for (const bool withinSpan : {false, true}) {
    for (const QString& search : {u"好"_qs, u"e"_qs, u"E"_qs, u"_"_qs, u"%"_qs, u"\\"_qs, u"😀"_qs,
                                  u"["_qs, u"/"_qs, u":"_qs, u"库"_qs, u"微"_qs}) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(search).arg(withinSpan).toStdString());
      HistoryQuery query;
      query.kind = HistoryKind::kSingle;
      query.id = 1;
      query.contentFilter = search;
      QString span;
      SqlParams params{1, 1, LikeContainsPattern(search)};
      if (withinSpan) {
        query.time.from = spanFrom;
        query.time.to = spanTo;
        span = u" AND logtime>=? AND logtime<=?"_qs;
        params.insert(params.end(), {*spanFrom, *spanTo});
      }
      const auto like =
          Ids(u"SELECT id FROM singlelog WHERE (sender=? OR recver=?) AND content "
              u"LIKE ? ESCAPE '\\'"_qs +
                  span + u" ORDER BY logtime,id"_qs,
              params);
      ASSERT_TRUE(reader.SearchCountFollows(query));
      const std::optional<ConversationLog::Counted> counted =
          reader.CountOnOwnConnection(query, [](CSqlite*) {});
      ASSERT_TRUE(counted && counted->keys);
      std::vector<std::int64_t> places;
      for (const LogKey& key : *counted->keys)
        places.push_back(key.id);
      EXPECT_EQ(places, like);
      EXPECT_EQ(reader.CountHistory(query), static_cast<std::int32_t>(like.size()));
    }
  }
}

// A conversation's search reads the rows that LIKE finds whichever way it goes: its matches'
// places gathered from the conversation's index and the search index's ids in a long
// conversation, its candidates read, or each row read in a small one; its pages cut from the
// places. Counts and pages (first, middle, the two newest) against LIKE, before and after rows
// are deleted, written and moved in time, the reader kept throughout as the message manager
// keeps it.
TEST_F(HistorySearchLargeTest, AConversationsSearchCountsAndPagesWhatLikeFinds) {
  InsertGenerated(25000, 11, 1);  // partner 1: more than a search reads row by row
  InsertGenerated(300, 12, 3);    // partners 1 to 3
  // Every other message written by the user, so that both sides of each conversation interleave.
  Exec(u"UPDATE singlelog SET sender=recver,recver=sender WHERE id%2=0"_qs);
  const CMsgDB reader(1000);
  int countsApart = 0;
  const auto expectLike = [&] {
    for (const std::int32_t partner : {1, 2}) {
      for (const QString& search :
           {u"你好"_qs, u"HeLLo"_qs, u"世界你"_qs, u"😀 s"_qs, u"\\_"_qs, u"好"_qs, u"e"_qs, u"_"_qs,
            u"数据库"_qs, u"no such text anywhere"_qs, u"你好QUICK😀世界brown"_qs,
            u"好quick😀世界"_qs, u"abHello"_qs, u"helloabhello"_qs}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(partner).arg(search).toStdString());
        const auto like =
            Ids(u"SELECT id FROM singlelog WHERE (sender=? OR recver=?) AND "
                u"content LIKE ? ESCAPE '\\' ORDER BY logtime,id"_qs,
                {partner, partner, LikeContainsPattern(search)});
        HistoryQuery query;
        query.kind = HistoryKind::kSingle;
        query.id = partner;
        query.contentFilter = search;
        const std::int32_t count = reader.CountHistory(query);
        EXPECT_EQ(count, static_cast<std::int32_t>(like.size()));
        if (like.empty()) continue;
        const std::int32_t last = (count - 1) / CMsgDB::kPageSize;
        for (const std::int32_t page :
             std::set<std::int32_t>{0, last / 2, std::max(0, last - 1), last}) {
          SCOPED_TRACE(page);
          std::vector<HistoryMessage> messages;
          reader.GetSingleLogPage(query, page, messages);
          std::vector<std::int64_t> ids;
          for (const HistoryMessage& message : messages)
            ids.push_back(message.id);
          const auto from = like.begin() + page * CMsgDB::kPageSize;
          EXPECT_EQ(ids, std::vector<std::int64_t>(
                             from, from + std::min<std::ptrdiff_t>(CMsgDB::kPageSize,
                                                                   like.end() - from)));
        }
        // A search with no pair of characters is counted apart, on a connection of its own,
        // and its pages are cut from the newest end: walked newest-first before the count,
        // read from the count's places after it.
        EXPECT_EQ(reader.SearchCountFollows(query), search.size() == 1);
        if (!reader.SearchCountFollows(query)) continue;
        ++countsApart;
        const std::optional<ConversationLog::Counted> counted =
            reader.CountOnOwnConnection(query, [](CSqlite*) {});
        ASSERT_TRUE(counted && counted->keys);
        std::vector<std::int64_t> places;
        for (const LogKey& key : *counted->keys)
          places.push_back(key.id);
        EXPECT_EQ(places, like);
        const auto newestEnd = [&](int fromNewest) {
          const auto end = like.end() - fromNewest * CMsgDB::kPageSize;
          return std::vector<std::int64_t>(
              end - std::min<std::ptrdiff_t>(CMsgDB::kPageSize, end - like.begin()), end);
        };
        const auto ids = [](const std::vector<HistoryMessage>& messages) {
          std::vector<std::int64_t> ids;
          for (const HistoryMessage& message : messages)
            ids.push_back(message.id);
          return ids;
        };
        const int pages = (count + CMsgDB::kPageSize - 1) / CMsgDB::kPageSize;
        std::optional<LogKey> below;
        bool more = true;
        // A long walk is followed for its first pages, a short one to its end.
        for (int fromNewest = 0; more && fromNewest < 30; ++fromNewest) {
          SCOPED_TRACE(fromNewest);
          std::vector<HistoryMessage> messages;
          more = reader.GetSingleLogPage(query, PageRows::Walk(below), messages);
          EXPECT_EQ(ids(messages), newestEnd(fromNewest));
          EXPECT_EQ(more, fromNewest + 1 < pages);
          if (messages.empty()) break;
          below = LogKey{messages.front().time, messages.front().id};
          std::vector<HistoryMessage> fromPlaces;
          const auto start = std::max(count - (fromNewest + 1) * CMsgDB::kPageSize, 0);
          reader.GetSingleLogPage(query,
                                  PageRows::Places(counted->keys, start,
                                                   count - fromNewest * CMsgDB::kPageSize - start),
                                  fromPlaces);
          EXPECT_EQ(fromPlaces, messages);
        }
      }
    }
  };
  expectLike();
  // With the log's sample, as the manager reads it when it opens: the long texts ask the index
  // for their rarest part.
  {
    CSqlite db;
    ASSERT_EQ(db.Open(MainDatabasePath()), 0);
    ASSERT_TRUE(SearchGramSample::Refresh(db, MainDatabasePath(), u"singlelog"_qs));
  }
  ASSERT_TRUE(SearchIndexWindow(u"singlelog"_qs, u"你好QUICK😀世界brown"_qs));
  expectLike();
  // Rows deleted and written afterwards, newer and older than the rest.
  Exec(u"DELETE FROM singlelog WHERE id%11=0"_qs);
  InsertGenerated(200, 13, 2);
  Exec(u"UPDATE singlelog SET logtime=logtime-100000 WHERE id%13=0"_qs);
  expectLike();
  EXPECT_EQ(countsApart, 18);  // three one-character searches, two partners, three times
}

// count messages of a text made of a few words that follow each other in much the same order,
// so that a long text is held by many of them: CJK on two rows of three, Latin (with blanks)
// on the third. Three in four with partner 11 (every other one sent by the user), the others
// with partner 12; alike in conversations 11 and 12 of the multi-person log.
void InsertDense(int count, int seed) {
  const QString cjkWords[] = {u"你好"_qs, u"世界"_qs, u"数据库"_qs, u"消息"_qs, u"会议"_qs,
                              u"明天"_qs, u"文件"_qs, u"项目"_qs,   u"谢谢"_qs, u"问题"_qs};
  const QString latinWords[] = {u"hello "_qs,   u"world "_qs, u"Meeting "_qs, u"tomorrow "_qs,
                                u"project "_qs, u"the "_qs,   u"file "_qs,    u"thanks "_qs,
                                u"issue "_qs,   u"review "_qs};
  QString cjk;
  QString latin;
  for (int i = 0; i < 3000; ++i) {
    const int word = (i * 7 + i / 13) % 10;
    cjk += cjkWords[word];
    latin += latinWords[word];
  }
  const QString text =
      u"substr(CASE WHEN i%3 THEN ?3 ELSE ?4 END,1+(i*7919+?5)%6000,4+(i*13)%40)"_qs;
  ASSERT_TRUE(ExecuteOnPath(
      MainDatabasePath(),
      u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<?1) INSERT INTO "
      u"singlelog (sender,recver,chat_type,message_type,content,logtime) SELECT "
      u"CASE WHEN i%2 THEN p ELSE ?2 END,CASE WHEN i%2 THEN ?2 ELSE p END,1,1,"_qs +
          text + u",1766000000+i FROM (SELECT i,CASE WHEN i%4 THEN 11 ELSE 12 END AS p FROM c)"_qs,
      {count, 1000, cjk, latin, seed}));
  ASSERT_TRUE(ExecuteOnPath(
      MainDatabasePath(),
      u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<?1) INSERT INTO "
      u"multilogatt (multilog_id,sender,message_type,content,logtime) SELECT "
      u"CASE WHEN i%4 THEN 11 ELSE 12 END,?2+i%3,1,"_qs +
          text + u",1766000000+i FROM c"_qs,
      {count, 1000, cjk, latin, seed}));
}

// A chat log with its kind and its conversation clause (?1 the conversation).
struct SearchedLog {
  std::int32_t kind;
  QString table;
  QString conversation;
};
const SearchedLog kSearchedLogs[] = {
    {HistoryKind::kSingle, u"singlelog"_qs, u"(sender=?1 OR recver=?1)"_qs},
    {HistoryKind::kMultiPerson, u"multilogatt"_qs, u"multilog_id=?1"_qs},
};

// For conversations 11 and 12 of both logs, each search, the whole conversation and a span of
// it: the reader's count and its first, middle and last pages equal what LIKE finds. At least
// minimumHits of them find more than 1,000 messages.
void ExpectCountedAndPagedAsLike(const std::vector<QString>& searches, int minimumHits) {
  const CMsgDB reader(1000);
  const HistoryTimeRange spans[] = {{}, {1766004000, 1766020000}};
  int hits = 0;
  for (const SearchedLog& log : kSearchedLogs) {
    for (const std::int32_t conversation : {11, 12}) {
      for (const QString& search : searches) {
        for (const HistoryTimeRange& span : spans) {
          SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                           .arg(log.table)
                           .arg(conversation)
                           .arg(search)
                           .arg(span.from.value_or(0))
                           .toStdString());
          const auto like =
              Ids(QStringLiteral("SELECT id FROM %1 WHERE %2 AND logtime>=?2 AND logtime<=?3 AND "
                                 "content LIKE ?4 ESCAPE '\\' ORDER BY logtime,id")
                      .arg(log.table, log.conversation),
                  {conversation, span.from.value_or(0), span.to.value_or(INT64_MAX),
                   LikeContainsPattern(search)});
          HistoryQuery query;
          query.kind = log.kind;
          query.id = conversation;
          query.contentFilter = search;
          query.time = span;
          const std::int32_t count = reader.CountHistory(query);
          EXPECT_EQ(count, static_cast<std::int32_t>(like.size()));
          hits += like.size() > 1000;
          const std::int32_t last = std::max(0, count - 1) / CMsgDB::kPageSize;
          for (const std::int32_t page : std::set<std::int32_t>{0, last / 2, last}) {
            SCOPED_TRACE(page);
            std::vector<HistoryMessage> messages;
            if (log.kind == HistoryKind::kSingle)
              reader.GetSingleLogPage(query, page, messages);
            else
              reader.GetMultiLogAttPage(query, page, messages, false);
            std::vector<std::int64_t> ids;
            for (const HistoryMessage& message : messages)
              ids.push_back(message.id);
            const auto from =
                like.begin() + std::min<std::ptrdiff_t>(page * CMsgDB::kPageSize, like.size());
            EXPECT_EQ(ids, std::vector<std::int64_t>(
                               from, from + std::min<std::ptrdiff_t>(CMsgDB::kPageSize,
                                                                     like.end() - from)));
          }
        }
      }
    }
  }
  EXPECT_GE(hits, minimumHits);
}

// The logs' samples, read afresh.
void RefreshSamples() {
  CSqlite db;
  ASSERT_EQ(db.Open(MainDatabasePath()), 0);
  for (const SearchedLog& log : kSearchedLogs)
    ASSERT_TRUE(SearchGramSample::Refresh(db, MainDatabasePath(), log.table));
}

// A long text that a large share of a long conversation holds is counted and paged as LIKE
// finds it, whichever part the index is asked for: the ids the index lists for it narrowed to
// the conversation's before any text is read, then confirmed. In both logs, over the whole
// conversation and a span of it, before and after the log's sample is read, and after rows
// are written, changed and deleted through the index's triggers.
TEST_F(HistorySearchLargeTest, ADenseLongSearchInALongConversationCountsAsLikeFinds) {
  InsertDense(32000, 0);
  // A few messages that hold the parts of a rare long text, not all of them the whole text,
  // some in the other conversation.
  const QString rare[] = {u"x稀罕字句甲乙y"_qs, u"稀罕字句甲丙"_qs, u"丁字句甲乙"_qs,
                          u"句甲乙稀罕字"_qs,   u"稀罕 字句甲"_qs,  u"罕 字句"_qs,
                          u"稀罕 字"_qs};
  for (int i = 0; i < 21; ++i) {
    const std::int32_t conversation = i % 5 == 4 ? 12 : 11;
    AddSingle(conversation, 1000, 1, rare[i % 7], 1766000000 + 1500 * i);
    AddMulti(conversation, 1000, rare[(i + 3) % 7], 1766000000 + 1500 * i);
  }
  // Held whole by many (CJK whose pairs decide alone; Latin with blanks and either case),
  // by none though every part is, a short one with a blank, and rare ones.
  const std::vector<QString> searches = {
      u"谢谢明天数据库问题"_qs, u"明天数据库问题"_qs, u"ISSUE the meeting REVIEW"_qs,
      u"问题谢谢明天数据"_qs,   u"数据库数据库"_qs,   u"he "_qs,
      u"稀罕字句甲乙"_qs,       u"稀罕 字句甲"_qs};
  ExpectCountedAndPagedAsLike(searches, 16);
  // The index lists far more of the log than one in fifty of the conversation's messages for
  // the part a long text asks for, so the count narrows them by the conversation.
  RefreshSamples();
  for (const SearchedLog& log : kSearchedLogs) {
    const std::optional<std::pair<QString, int>> window =
        SearchIndexWindow(log.table, u"谢谢明天数据库问题"_qs);
    ASSERT_TRUE(window);
    EXPECT_GT(
        QueryInt64OnPath(
            MainDatabasePath(),
            QStringLiteral("SELECT count(*) FROM %1_search WHERE grams MATCH ?").arg(log.table),
            {*SearchMatchPhrase(window->first)}) *
            50,
        24000);
  }
  ExpectCountedAndPagedAsLike(searches, 16);
  // Rows written, changed and deleted afterwards, some in the span.
  InsertDense(3000, 4321);
  Exec(u"UPDATE singlelog SET content='谢谢明天数据库问题!' WHERE id%17=0"_qs);
  Exec(u"UPDATE multilogatt SET content='x谢谢明天数据库问题' WHERE id%17=0"_qs);
  Exec(u"DELETE FROM singlelog WHERE id%11=0"_qs);
  Exec(u"DELETE FROM multilogatt WHERE id%11=0"_qs);
  Exec(u"UPDATE singlelog SET logtime=logtime+10000 WHERE id%13=0"_qs);
  ExpectCountedAndPagedAsLike(searches, 16);
  // Within a transaction of the main database's handle, whose rows other connections do not
  // see before it commits, the count reads them too.
  CSqlite db;
  ASSERT_EQ(db.Open(MainDatabasePath()), 0);
  SqlTransaction transaction(db);
  ASSERT_TRUE(transaction.IsOpen());
  InsertDense(3000, 99);
  ExpectCountedAndPagedAsLike(searches, 16);
}

// A text that many of the newest messages hold (so that the sample expects the index to list
// many ids and the conversation's places are read beside them) but that the log holds rarely
// (so that the index's ids are few and those places are given up for the ids read one by one)
// is counted and paged as LIKE finds it; alike for the dense texts beside it, whose places are
// read beside the ids and used, and within an open transaction, where both are read in turn.
TEST_F(HistorySearchLargeTest, ATextTheNewestMessagesHoldButTheLogRarelyCountsAsLikeFinds) {
  InsertDense(32000, 0);
  const QString recent[] = {u"甲乙丙丁戊己庚"_qs, u"x甲乙丙丁y"_qs, u"甲乙丙 丁戊己庚"_qs,
                            u"丙丁戊己庚辛"_qs};
  for (int i = 0; i < 160; ++i) {
    const std::int32_t conversation = i % 4 == 3 ? 12 : 11;
    AddSingle(conversation, 1000, 1, recent[i % 4], 1766040000 + 10 * i);
    AddMulti(conversation, 1000, recent[(i + 1) % 4], 1766040000 + 10 * i);
  }
  RefreshSamples();
  const std::vector<QString> searches = {u"甲乙丙丁"_qs, u"甲乙丙丁戊己庚"_qs, u"丁戊己庚"_qs,
                                         u"谢谢明天数据库问题"_qs, u"数据库"_qs};
  for (const SearchedLog& log : kSearchedLogs) {
    for (const QString& search : {u"甲乙丙丁"_qs, u"丁戊己庚"_qs}) {
      SCOPED_TRACE((log.table + u' ' + search).toStdString());
      // The sample expects many ids, the index lists few for the 24,000-message conversation.
      EXPECT_GE(SearchGramSample::RowsHolding(log.table, search).value_or(0) * 50,
                SearchGramSample::SampledRows(log.table).value_or(1));
      EXPECT_LT(
          QueryInt64OnPath(
              MainDatabasePath(),
              QStringLiteral("SELECT count(*) FROM %1_search WHERE grams MATCH ?").arg(log.table),
              {*SearchMatchPhrase(search)}) *
              50,
          24000);
    }
  }
  ExpectCountedAndPagedAsLike(searches, 4);
  CSqlite db;
  ASSERT_EQ(db.Open(MainDatabasePath()), 0);
  SqlTransaction transaction(db);
  ASSERT_TRUE(transaction.IsOpen());
  for (int i = 0; i < 40; ++i)
    AddSingle(11, 1000, 1, recent[i % 4], 1766050000 + i);
  ExpectCountedAndPagedAsLike(searches, 4);
}

// A walk newest-first reads the conversation in windows of time that double, from a minute:
// matches on the windows' edges (one, three, seven and fifteen minutes back), two at one time,
// and the other side of the conversation without a match, each found once and in order.
TEST_F(HistorySearchTest, AWalkNewestFirstFindsEachMatchOnceInTimeOrder) {
  constexpr std::int32_t kPartner = 4242;
  constexpr std::int64_t kNewest = 1800000000;
  std::vector<std::int64_t> matches;  // ascending
  for (const std::int64_t back : {900, 420, 420, 181, 180, 179, 60, 59, 0}) {
    matches.push_back(
        AddSingle(kPartner, HistoryIds::kOwn, 1, u"x %1"_qs.arg(back), kNewest - back));
    AddSingle(HistoryIds::kOwn, kPartner, 1, u"o"_qs, kNewest - back);
  }
  const CMsgDB reader(HistoryIds::kOwn);
  HistoryQuery query;
  query.kind = HistoryKind::kSingle;
  query.id = kPartner;
  query.contentFilter = u"x"_qs;
  ASSERT_TRUE(reader.SearchCountFollows(query));
  const auto walk = [&](const std::optional<LogKey>& below, bool& more) {
    std::vector<HistoryMessage> messages;
    more = reader.GetSingleLogPage(query, PageRows::Walk(below), messages);
    std::vector<std::int64_t> ids;
    for (const HistoryMessage& message : messages)
      ids.push_back(message.id);
    return ids;
  };
  bool more = true;
  EXPECT_EQ(walk(std::nullopt, more), matches);
  EXPECT_FALSE(more);
  // Below the match three minutes back: the four before it.
  EXPECT_EQ(walk(LogKey{kNewest - 180, static_cast<std::int32_t>(matches[4])}, more),
            std::vector<std::int64_t>(matches.begin(), matches.begin() + 4));
  // The newest places, as a page kept through a change reads them.
  const std::optional<std::vector<LogKey>> places = reader.NewestPlaces(query, 5);
  ASSERT_TRUE(places);
  std::vector<std::int64_t> ids;
  for (const LogKey& key : *places)
    ids.push_back(key.id);
  EXPECT_EQ(ids, std::vector<std::int64_t>(matches.end() - 5, matches.end()));
}

// A long text asks the index only for the run of three of its characters that the fewest of
// the newest messages hold (the first of equals), and LIKE confirms what it finds; without a
// sample of this database, or for a short text, the whole phrase, which a text whose pairs
// decide alone needs no LIKE for. Either way it finds what LIKE finds.
TEST_F(HistorySearchTest, ALongSearchAsksTheIndexForItsRarestPart) {
  for (int i = 0; i < 50; ++i)
    AddSingle(HistoryIds::kOwn, HistoryIds::kBob, 1, u"common words here %1"_qs.arg(i),
              kBaseTime + 70000 + i);
  AddSingle(HistoryIds::kBob, HistoryIds::kOwn, 1, u"common zq words"_qs, kBaseTime + 70100);
  AddSingle(HistoryIds::kBob, HistoryIds::kOwn, 1, u"COMMON ZQ WORDS!"_qs, kBaseTime + 70101);
  AddSingle(HistoryIds::kBob, HistoryIds::kOwn, 1, u"CommonZqWords1"_qs, kBaseTime + 70102);
  AddSingle(HistoryIds::kOwn, HistoryIds::kBob, 1, u"x commonzqwords 会议明天文件"_qs,
            kBaseTime + 70103);
  const QString text = u"common zq words"_qs;
  const QString table = u"singlelog"_qs;
  // Searches that find rows LIKE confirms, rows whose pairs alone match ("commonzqword" is in
  // no row, though each of its pairs is), and none.
  const std::vector<QString> searches = {text,
                                         u"commonzqwords"_qs,
                                         u"COMMONZQWORDS1"_qs,
                                         u"zqwords"_qs,
                                         u"会议明天文件"_qs,
                                         u"commonzqword1"_qs,
                                         u"sezqwordshe"_qs,
                                         u"the quick"_qs,
                                         u"world 你"_qs,
                                         u"carol 1"_qs,
                                         u"no such text anywhere"_qs,
                                         u"here 4"_qs};
  CSqlite db;
  ASSERT_EQ(db.Open(MainDatabasePath()), 0);
  ASSERT_TRUE(SearchGramSample::Refresh(db, u"/another/kiv_new.db"_qs, table));
  const auto indexQuery = [&](const QString& search) {
    return std::get<QString>(MakeContentSearch(table, search).params.front().value());
  };
  EXPECT_EQ(indexQuery(text), *SearchMatchPhrase(text));
  EXPECT_EQ(indexQuery(u"commonzqwords"_qs), *SearchMatchPhrase(u"commonzqwords"_qs));
  EXPECT_TRUE(SearchIndexDecides(table, u"commonzqwords"_qs));
  EXPECT_GE(ExpectSearchEqualsLike(table, true, searches), 7);
  ASSERT_TRUE(SearchGramSample::Refresh(db, MainDatabasePath(), table));
  db.Close();
  EXPECT_GE(SearchGramSample::SampledRows(table), 52);
  EXPECT_EQ(SearchGramSample::RarestWindow(table, u"ZQ words"_qs), std::pair(u"ZQ "_qs, 2));
  const auto common = SearchGramSample::RarestWindow(table, u"COMMON"_qs);
  ASSERT_TRUE(common);
  EXPECT_GE(common->second, 52);
  const SqlClause clause = MakeContentSearch(table, text);
  EXPECT_EQ(SearchIndexWindow(table, text), std::pair(u"n z"_qs, 2));
  EXPECT_EQ(std::get<QString>(clause.params.front().value()), *SearchMatchPhrase(u"n z"_qs));
  EXPECT_TRUE(clause.text.contains(u"like"_qs));
  EXPECT_GE(ExpectSearchEqualsLike(table, true, searches), 7);
  // Which texts ask for a part, and which need LIKE: up to four characters a text keeps its
  // whole phrase, with no LIKE where its pairs decide alone; a longer one asks for its rarest
  // part and LIKE confirms it, whatever its characters.
  struct Case {
    QString text;
    std::optional<QString> window;
    bool like;
  };
  const Case cases[] = {
      {u"zq w"_qs, std::nullopt, true},        {u"q wo"_qs, std::nullopt, true},
      {u"zq wo"_qs, u"zq "_qs, true},          {u"zqwo"_qs, std::nullopt, false},
      {u"mzqwo"_qs, u"mzq"_qs, true},          {u"commonzqwords"_qs, u"onz"_qs, true},
      {u"COMMONZQWORDS1"_qs, u"DS1"_qs, true}, {u"会议明天文件"_qs, u"会议明"_qs, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const std::optional<std::pair<QString, int>> window = SearchIndexWindow(table, c.text);
    EXPECT_EQ(window ? std::optional(window->first) : std::nullopt, c.window);
    EXPECT_EQ(indexQuery(c.text), *SearchMatchPhrase(c.window.value_or(c.text)));
    EXPECT_EQ(MakeContentSearch(table, c.text).text.contains(u"like"_qs), c.like);
    EXPECT_EQ(SearchIndexDecides(table, c.text), !c.like);
  }
}

// The rarest part of a text, asked again, is what the sample holds now: once the sample is read
// again after many rows were written, a part they hold is no longer the rarest.
TEST_F(HistorySearchTest, TheRarestPartFollowsTheSampleReadAgain) {
  const QString table = u"singlelog"_qs;
  AddSingle(HistoryIds::kOwn, HistoryIds::kBob, 1, u"qqxyy once"_qs, kBaseTime + 80000);
  CSqlite db;
  ASSERT_EQ(db.Open(MainDatabasePath()), 0);
  ASSERT_TRUE(SearchGramSample::Refresh(db, MainDatabasePath(), table));
  const QString text = u"qqxyy"_qs;
  for (int ask = 0; ask < 2; ++ask)
    EXPECT_EQ(SearchGramSample::RarestWindow(table, text), std::pair(u"qqx"_qs, 1)) << ask;
  ASSERT_TRUE(ExecuteOnPath(
      MainDatabasePath(),
      u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<600) INSERT INTO "
      u"singlelog (sender,recver,chat_type,message_type,content,logtime) SELECT ?,?,1,1,"
      u"'qqx '||i,?+i FROM c"_qs,
      {HistoryIds::kOwn, HistoryIds::kBob, kBaseTime + 80001}));
  EXPECT_EQ(SearchGramSample::RarestWindow(table, text), std::pair(u"qqx"_qs, 1));
  ASSERT_TRUE(SearchGramSample::Refresh(db, MainDatabasePath(), table));
  EXPECT_EQ(SearchGramSample::RarestWindow(table, text), std::pair(u"qxy"_qs, 1));
  // The same text's rarest pair is remembered apart from its rarest window.
  EXPECT_EQ(SearchGramSample::RarestWindow(table, text, 2), std::pair(u"xy"_qs, 1));
  EXPECT_EQ(SearchGramSample::RarestWindow(table, u"qqx"_qs, 2), std::pair(u"qq"_qs, 601));
  EXPECT_EQ(SearchGramSample::RarestWindow(table, u"qqx"_qs), std::pair(u"qqx"_qs, 601));
  EXPECT_GE(ExpectSearchEqualsLike(table, true, {text, u"qqx 59"_qs, u"xyy once"_qs}), 3);
}

TEST_F(HistorySearchTest, AnExistingDatabaseIsIndexedOnceAndSearchedByLikeMeanwhile) {
  DropSearchIndex();
  InsertGenerated(6000, 7);
  EnsureIndex();
  // Meanwhile searches run without the index until it is complete and find everything.
  if (!IsHistorySearchReady(u"singlelog"_qs)) ExpectSearchEqualsLike(u"singlelog"_qs, {});
  WaitForHistorySearchIndexing();
  ASSERT_TRUE(IsHistorySearchReady(u"singlelog"_qs));
  ASSERT_TRUE(IsHistorySearchReady(u"multilogatt"_qs));
  EXPECT_EQ(QueryInt64OnPath(MainDatabasePath(), u"SELECT count(*) FROM singlelog_search"_qs),
            QueryInt64OnPath(MainDatabasePath(), u"SELECT count(*) FROM singlelog"_qs));
  ExpectSearchEqualsLike(u"singlelog"_qs, true);
  ExpectSearchEqualsLike(u"multilogatt"_qs, true);
  // A second sign-in finds nothing to do.
  EnsureIndex();
  EXPECT_TRUE(IsHistorySearchReady(u"singlelog"_qs));
}

}  // namespace
