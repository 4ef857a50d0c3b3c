// The reader's pages, counts and positions over the fixture history, each against a plain
// reference computed from the rows the fixture stored: twelve messages a page oldest first,
// counts equal to the pages' contents, searches equal to SQLite's LIKE, positions found by id.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QRegularExpression>

#include <set>

#include "HistoryFilters.h"
#include "HistoryFixture.h"
#include "HistoryKind.h"
#include "MsgDB.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "TimeTexts.h"

using namespace HistoryIds;

namespace {

// The ids that InConversation treats as visitors. A visitor used by a new case but absent here
// would have its chat type 2 notices expected on one-to-one pages.
const std::set<std::int32_t> kVisitors = {kWebVisitor,  kWeChatVisitor, kAppVisitor,
                                          kAppVisitor4, kWebVisitor2,   kQuietVisitor};

// What a one-to-one or visitor page of partner holds.
std::function<bool(const StoredMessage&)> InConversation(std::int32_t kind, std::int32_t partner,
                                                         const HistoryQuery& query) {
  // The captures are copies, the query included, so the predicate outlives its arguments but does
  // not see later changes to the caller's query; a changed filter or time needs a new predicate.
  return [=](const StoredMessage& row) {
    // Either side may be the partner, so both directions of a conversation match. A note to
    // oneself has the same id on both sides and still counts once, because the predicate is asked
    // once for that row.
    if (row.sender != partner && row.receiver != partner) return false;
    // Both ends of the span are inclusive: a row whose time equals from or to stays in. An end
    // that is not set leaves that side open.
    if (query.time.from && row.time < *query.time.from) return false;
    if (query.time.to && row.time > *query.time.to) return false;
    if (!query.contentFilter.isEmpty() && !LikeContains(row.content, query.contentFilter))
      return false;
    // Visitor kinds take every chat type except 1, while the one-to-one kind takes only types 1
    // and 2, so the two kinds can share nothing but type 2 rows.
    if (kind != HistoryKind::kSingle) return row.chatType != 1;
    if (row.chatType != 1 && row.chatType != 2) return false;
    // A type 2 row with a visitor at either end belongs to the visitor's page. This is what the
    // case asking for kWebVisitor as a one-to-one partner checks.
    return !(row.chatType == 2 &&
             (kVisitors.contains(row.sender) || kVisitors.contains(row.receiver)));
  };
}

// Reduces rows to their ids in the given order, so that comparing two lists checks both which rows
// are there and how they are sorted.
std::vector<std::int32_t> Ids(const std::vector<StoredMessage>& rows) {
  std::vector<std::int32_t> ids;
  for (const StoredMessage& row : rows)
    ids.push_back(row.id);
  return ids;
}

class HistoryReaderTest : public HistoryFixture {
 protected:
  // The reader is a member and is therefore constructed before SetUp runs, so its names are loaded
  // here, after the base fixture has set itself up. The header checks compare against such names.
  void SetUp() override {
    HistoryFixture::SetUp();
    m_reader.LoadContactNameMap();
  }

  // Every page of the query, concatenated, checking that each but the last is full.
  std::vector<std::int32_t> AllPages(const HistoryQuery& query) {
    std::vector<std::int32_t> ids;
    const std::int32_t count = m_reader.CountHistory(query);
    // Rounds up to whole pages: 41 rows give (41 + 11) / 12 = 4 pages, numbered 0 to 3.
    const std::int32_t pages = (count + CMsgDB::kPageSize - 1) / CMsgDB::kPageSize;
    // The loop goes one page past the last on purpose, to check that a page beyond the end is
    // empty.
    for (std::int32_t page = 0; page <= pages; ++page) {
      std::vector<HistoryMessage> messages;
      if (HistoryKind::IsMultiLog(query.kind))
        m_reader.GetMultiLogAttPage(query, page, messages, query.kind == HistoryKind::kGroup);
      else
        m_reader.GetSingleLogPage(query, page, messages);
      // With 41 rows, page 3 should hold 41 - 36 = 5 rows, and page 4 would come to -7, which the
      // clamp turns into 0. The count is the reader's own, so callers must also compare
      // CountHistory with the reference; a wrong count agreeing with wrong pages would otherwise
      // pass here.
      const std::int32_t expected =
          std::clamp(count - page * CMsgDB::kPageSize, 0, CMsgDB::kPageSize);
      EXPECT_EQ(static_cast<std::int32_t>(messages.size()), expected) << "page " << page;
      for (const HistoryMessage& message : messages)
        ids.push_back(message.id);
    }
    return ids;
  }

  // GoogleTest builds a new fixture object for each test, so nothing this reader remembers, such
  // as a kept count, carries over from one test to the next.
  CMsgDB m_reader{kOwn};
};

TEST_F(HistoryReaderTest, PagesHoldTwelveOldestFirstAndTheirCountMatches) {
  struct Case {
    const char* name;
    std::int32_t kind;
    std::int32_t id;
    HistoryTimeRange time;
  };
  // A point inside Bob's conversation, 1200 after kBaseTime, used as a lower end, as an upper end
  // and as the centre of a span reaching 300 to each side.
  const std::int64_t middle = kBaseTime + 60 * 20;
  const Case cases[] = {
      {"member, 41 rows with a notice", HistoryKind::kSingle, kBob, {}},
      {"member, from a time", HistoryKind::kSingle, kBob, {middle, std::nullopt}},
      {"member, up to a time", HistoryKind::kSingle, kBob, {std::nullopt, middle}},
      {"member, a span", HistoryKind::kSingle, kBob, {middle - 300, middle + 300}},
      {"note to oneself is one row", HistoryKind::kSingle, kOwn, {}},
      {"received only", HistoryKind::kSingle, kDave, {}},
      {"web visitor with its notice", HistoryKind::kVisitorWeb, kWebVisitor, {}},
      {"second web visitor", HistoryKind::kVisitorWeb, kWebVisitor2, {}},
      {"wechat visitor", HistoryKind::kVisitorWeChat, kWeChatVisitor, {}},
      {"app visitor type 4", HistoryKind::kVisitorApp, kAppVisitor4, {}},
      {"visitor notice left out of member pages", HistoryKind::kSingle, kWebVisitor, {}},
      {"nobody", HistoryKind::kSingle, 4242, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryQuery query;
    query.kind = c.kind;
    query.id = c.id;
    query.time = c.time;
    // The reference is computed from the rows the fixture stored, without the reader, so an error
    // in the reader's SQL cannot appear on both sides of the comparison.
    const std::vector<StoredMessage> expected = Singles(InConversation(c.kind, c.id, query));
    EXPECT_EQ(m_reader.CountHistory(query), static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(AllPages(query), Ids(expected));
  }
  // The multi-person conversation and the group, with and without a time span.
  for (const auto& [kind, id] : {std::pair{HistoryKind::kMultiPerson, kMultiLog},
                                 std::pair{HistoryKind::kGroup, kGroupLog}}) {
    // The span's ends are the times of stored rows rather than round values, so where such a row
    // belongs to the conversation, an end wrongly taken as exclusive would drop it.
    for (const HistoryTimeRange& time :
         {HistoryTimeRange{}, HistoryTimeRange{m_multis[7].time, m_multis[40].time}}) {
      HistoryQuery query;
      query.kind = kind;
      query.id = id;
      query.time = time;
      const auto expected = Multis([&](const StoredMessage& row) {
        return row.multiLogId == id && (!time.from || row.time >= *time.from) &&
               (!time.to || row.time <= *time.to);
      });
      EXPECT_EQ(m_reader.CountHistory(query), static_cast<std::int32_t>(expected.size()));
      EXPECT_EQ(AllPages(query), Ids(expected));
    }
  }
}

TEST_F(HistoryReaderTest, PageFieldsFollowTheRow) {
  HistoryQuery query;
  query.kind = HistoryKind::kSingle;
  query.id = kBob;
  std::vector<HistoryMessage> page;
  // Pages count from 0, so page 3 starts at row 3 * 12 = 36 and holds the 5 rows left of 41. The
  // size is asserted next because front() needs a row.
  m_reader.GetSingleLogPage(query, 3, page);  // messages 36-40: the notice is the last
  ASSERT_EQ(page.size(), 5u);
  // Messages and the file notice (chat type 2) alike name their sender and time; the own are
  // on the own side, the partner's on the other, so that the page tells the two apart.
  std::set<std::int32_t> singleSides;
  for (const HistoryMessage& message : page) {
    const QString time = FormatMessageTime(0, message.time);
    const bool own = message.sender == kOwn;
    // One-to-one headers put three spaces between name and time, multi-person headers two, as the
    // check on page[1] below shows.
    EXPECT_EQ(message.header, (own ? u"Alice   "_qs : u"Bob(HR)   "_qs) + time);
    EXPECT_EQ(message.side, own ? HistorySide::kOwn : HistorySide::kOther) << message.id;
    singleSides.insert(message.side);
  }
  // Comparing each row with its own constant would still pass if both constants had the same value
  // or if the page held one side only; two distinct sides rule out both.
  EXPECT_EQ(singleSides.size(), 2u);
  // The query has no content filter, so no row may be marked as a hit; the search test checks the
  // opposite case.
  EXPECT_FALSE(page.front().searchHit);

  // Multi-person sides: own 1, others 0, notices (sender 0 and -2) 2; content ends in "\n".
  query.kind = HistoryKind::kMultiPerson;
  query.id = kMultiLog;
  m_reader.GetMultiLogAttPage(query, 0, page, false);
  ASSERT_EQ(page.size(), 12u);
  const std::int32_t sides[] = {HistorySide::kOwn, HistorySide::kOther, HistorySide::kOther,
                                HistorySide::kNotice, HistorySide::kNotice};
  // The fixture's multi-person rows repeat in groups of five, so i % 5 picks the expected side:
  // row 5 is the user's own again, and row 11 falls on index 1, another person.
  for (std::size_t i = 0; i < page.size(); ++i) {
    EXPECT_EQ(page[i].side, sides[i % 5]) << i;
    EXPECT_TRUE(page[i].content.endsWith(u'\n'));
    EXPECT_EQ(page[i].kind, HistoryKind::kMultiPerson);
  }
  EXPECT_TRUE(page[1].header.startsWith(u"Bob(HR)  "_qs));

  // A visitor page names the visitor as partner of the visitor's own messages.
  query.kind = HistoryKind::kVisitorWeb;
  query.id = kWebVisitor;
  m_reader.GetSingleLogPage(query, 0, page);
  ASSERT_FALSE(page.empty());
  for (const HistoryMessage& message : page)
    EXPECT_EQ(message.partner, kWebVisitor);
}

TEST_F(HistoryReaderTest, SearchFindsExactlyWhatLikeFinds) {
  // Besides plain words, the texts hold LIKE's wildcards, the escape character and the SQL quote.
  // Each must be found as a literal: a lone percent sign may only match messages that contain one,
  // not every message.
  const QString searches[] = {u"hello"_qs, u"HELLO"_qs,        u"World"_qs, u"'"_qs,  u"it's"_qs,
                              u"%"_qs,     u"50%"_qs,          u"_"_qs,     u"\\"_qs, u"\\_"_qs,
                              u"a\\_b"_qs, u"C:\\temp"_qs,     u"你好"_qs,  u"世"_qs, u"😀"_qs,
                              u"e"_qs,     u"nothing here"_qs, u"[PIC]"_qs, u"%_"_qs};
  for (const QString& search : searches) {
    SCOPED_TRACE(search.toStdString());
    HistoryQuery query;
    query.kind = HistoryKind::kSingle;
    query.id = kBob;
    query.contentFilter = search;
    const std::vector<StoredMessage> expected =
        Singles(InConversation(HistoryKind::kSingle, kBob, query));
    EXPECT_EQ(m_reader.CountHistory(query), static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(AllPages(query), Ids(expected));
    // SQLite's own LIKE over the whole table agrees with the reference.
    std::int64_t whole = 0;
    // Counts over all stored one-to-one rows, not just Bob's, because the statement below has no
    // conversation condition. This checks LikeContains itself against the engine, and the other
    // expectations rest on it.
    for (const StoredMessage& row : m_singles)
      whole += LikeContains(row.content, search);
    const SqlClause like = MakeLikeFilter(HistoryKind::kSingle, search);
    // The filter's text begins with "and", so the statement needs a condition before it; WHERE 1
    // supplies one that holds for each row.
    EXPECT_EQ(
        QueryInt64OnPath(MainDatabasePath(),
                         u"SELECT count(*) FROM singlelog WHERE 1"_qs + like.text, like.params),
        whole);
  }
  // Hits are marked; the multi-person search reads the same way.
  HistoryQuery query;
  query.kind = HistoryKind::kMultiPerson;
  query.id = kMultiLog;
  query.contentFilter = u"hello_1"_qs;
  std::vector<HistoryMessage> page;
  m_reader.GetMultiLogAttPage(query, 0, page, false);
  // Only page 0 was read, so comparing its size with all matches works only while no more than
  // twelve messages match. The underscore is literal here as well.
  EXPECT_EQ(Ids(Multis([](const StoredMessage& row) {
              return row.multiLogId == kMultiLog && LikeContains(row.content, u"hello_1"_qs);
            })).size(),
            page.size());
  ASSERT_FALSE(page.empty());
  EXPECT_TRUE(page.front().searchHit);
}

// Plain TEST rather than the fixture: the filters are built from their arguments and compared as
// text, with no statement run.
TEST(HistoryLikeFilter, ClauseSearchesTheKindsColumnThroughABoundEscapedPattern) {
  struct Case {
    std::int32_t kind;
    QString text;
    QString clause;
    QString pattern;
  };
  // Traced by example: x_y%z becomes %x\_y\%z%, where only the outer percent signs remain
  // wildcards, and the backslash in c:\d is doubled because it is the escape character. The quote
  // in a'b stays as it is, since the pattern is bound and not pasted into the SQL.
  const Case cases[] = {
      {HistoryKind::kSingle, u"a'b"_qs, u" and content like ? ESCAPE '\\' "_qs, u"%a'b%"_qs},
      {HistoryKind::kGroup, u"x_y%z"_qs, u" and content like ? ESCAPE '\\' "_qs, u"%x\\_y\\%z%"_qs},
      {HistoryKind::kFile, u"c:\\d"_qs, u" and filename like ? ESCAPE '\\' "_qs, u"%c:\\\\d%"_qs},
      {HistoryKind::kSystem, u"s"_qs, u" and style like ? ESCAPE '\\' "_qs, u"%s%"_qs},
      {HistoryKind::kBroadcast, u"s"_qs, u" and style like ? ESCAPE '\\' "_qs, u"%s%"_qs},
      {HistoryKind::kSystemSubject, u"s"_qs, u" and subject like ? ESCAPE '\\' "_qs, u"%s%"_qs},
  };
  for (const Case& c : cases) {
    const SqlClause clause = MakeLikeFilter(c.kind, c.text);
    EXPECT_EQ(clause.text, c.clause);
    // Asserted, not just expected, because the next line reads params[0].
    ASSERT_EQ(clause.params.size(), 1u);
    EXPECT_EQ(std::get<QString>(clause.params[0].value()), c.pattern);
  }
  // Without a text or a time the clause is empty, so callers can append it to a statement
  // unconditionally.
  EXPECT_TRUE(MakeLikeFilter(HistoryKind::kSingle, QString()).text.isEmpty());
  EXPECT_TRUE(MakeTimeFilter({}).text.isEmpty());
}

TEST_F(HistoryReaderTest, LocateFindsTheMessageByIdNotByTheFirstHigherId) {
  // Imported rows: high ids with old times, and a low id with the newest time.
  const std::int32_t oldImported =
      AddSingle(kBob, kOwn, 1, u"imported old"_qs, kBaseTime - 500, 9000);
  const std::int32_t older = AddSingle(kOwn, kBob, 1, u"imported older"_qs, kBaseTime - 900, 8000);
  HistoryQuery query;
  query.kind = HistoryKind::kSingle;
  query.id = kBob;
  const std::vector<std::int32_t> order =
      Ids(Singles(InConversation(HistoryKind::kSingle, kBob, query)));
  // The targets are the two imported rows, the sixth message and the last one, so positions away
  // from the ends are covered as well as the final one.
  for (const std::int32_t target : {oldImported, older, order[5], order.back()}) {
    query.target = target;
    // Preset to -1, which is no valid position, so a call that leaves it unset fails the
    // comparison.
    std::int32_t position = -1;
    EXPECT_EQ(m_reader.LocateHistoryMessage(query, position),
              static_cast<std::int32_t>(order.size()));
    const auto at = std::ranges::find(order, target);
    // Positions count from 1: order[5] has position 6.
    EXPECT_EQ(position, at - order.begin() + 1) << target;
    // The page of that position shows the message.
    std::vector<HistoryMessage> page;
    // One is subtracted before dividing because positions start at 1: position 12 is on page 0 and
    // position 13 on page 1. Dividing the position itself would already put 12 on page 1.
    m_reader.GetSingleLogPage(query, (position - 1) / CMsgDB::kPageSize, page);
    EXPECT_TRUE(std::ranges::any_of(page, [&](const HistoryMessage& m) { return m.id == target; }));
  }
  // A message of another conversation, or none: the count.
  for (const std::int32_t target : {m_singles[45].id, 123456}) {
    query.target = target;
    std::int32_t position = -1;
    const std::int32_t total = m_reader.LocateHistoryMessage(query, position);
    EXPECT_EQ(position, total);
  }
}

TEST_F(HistoryReaderTest, SpanNewestRowsAndDeletion) {
  HistoryQuery query;
  query.kind = HistoryKind::kSingle;
  query.id = kCarol;
  const auto carol = Singles(InConversation(HistoryKind::kSingle, kCarol, query));
  HistoryRecord span;
  ASSERT_TRUE(m_reader.GetConversationSpan(query, span));
  EXPECT_EQ(span.id, kCarol);
  EXPECT_EQ(span.content, carol.front().content);
  EXPECT_EQ(span.firstTime, carol.front().time);
  EXPECT_EQ(span.lastTime, carol.back().time);
  query.id = 4242;
  EXPECT_FALSE(m_reader.GetConversationSpan(query, span));

  // The newest rows, newest first, cut at an id.
  query.id = kCarol;
  std::vector<LogRow> rows;
  // Here 3 is the most rows wanted and 0 means no cut by id.
  ASSERT_TRUE(m_reader.ReadNewestMessages(query, 3, 0, ConversationLog::Order::kTime, rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, carol.back().id);
  EXPECT_EQ(rows[2].id, carol[carol.size() - 3].id);
  rows.clear();
  // The cut is inclusive: asked from the second newest id, the read returns that message first and
  // still fills three rows from older ones.
  ASSERT_TRUE(m_reader.ReadNewestMessages(query, 3, carol[carol.size() - 2].id,
                                          ConversationLog::Order::kTime, rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, carol[carol.size() - 2].id);
  // An imported row (old time, new id) is newest in stored order only.
  const std::int32_t imported = AddSingle(kCarol, kOwn, 1, u"imported"_qs, kBaseTime - 50);
  for (const auto order : {ConversationLog::Order::kTime, ConversationLog::Order::kStored}) {
    rows.clear();
    ASSERT_TRUE(m_reader.ReadNewestMessages(query, 1, 0, order, rows));
    ASSERT_EQ(rows.size(), 1u);
    // Comparing two booleans checks both directions: stored order must return the imported row,
    // and time order must not.
    EXPECT_EQ(rows[0].id == imported, order == ConversationLog::Order::kStored);
  }
  // The imported row goes first because carol was collected before it was added; the counts and
  // the newest id below compare with carol and would be off by one with it still there.
  EXPECT_TRUE(m_reader.DeleteHistoryRecord(HistoryKind::kSingle, imported));
  EXPECT_EQ(m_reader.NewestMessageId(query), carol.back().id);

  // Deleting one message of each table; other kinds delete nothing and succeed.
  EXPECT_TRUE(m_reader.DeleteHistoryRecord(HistoryKind::kSingle, carol.front().id));
  EXPECT_EQ(m_reader.CountHistory(query), static_cast<std::int32_t>(carol.size()) - 1);
  query.kind = HistoryKind::kGroup;
  query.id = kGroupLog;
  const std::int32_t groupCount = m_reader.CountHistory(query);
  // The count can only fall by one if the last stored multi-person row belongs to kGroupLog, which
  // the fixture must keep true.
  EXPECT_TRUE(m_reader.DeleteHistoryRecord(HistoryKind::kGroup, m_multis.back().id));
  EXPECT_EQ(m_reader.CountHistory(query), groupCount - 1);
  const std::int64_t files =
      QueryInt64OnPath(MainDatabasePath(), u"SELECT count(*) FROM filelognew"_qs);
  EXPECT_TRUE(m_reader.DeleteHistoryRecord(HistoryKind::kFile, 1));
  EXPECT_EQ(QueryInt64OnPath(MainDatabasePath(), u"SELECT count(*) FROM filelognew"_qs), files);
}

TEST_F(HistoryReaderTest, VerificationPagesLeaveOutTheHiddenTypeAndCountAlike) {
  HistoryQuery query;
  query.kind = HistoryKind::kVerification;
  // 15 rows, 3 of type 39.
  EXPECT_EQ(m_reader.CountHistory(query), 12);
  std::vector<HistoryMessage> page;
  m_reader.GetFriendLogPage(query, 0, page);
  ASSERT_EQ(page.size(), 12u);
  for (const HistoryMessage& message : page) {
    EXPECT_EQ(message.kind, HistoryKind::kVerification);
    EXPECT_EQ(message.partner, kBob);
    EXPECT_FALSE(message.content.isEmpty());
  }
  // Group verification headers hold the time alone after a tab.
  EXPECT_TRUE(page[1].header.startsWith(u'\t'));
  EXPECT_TRUE(page[0].header.startsWith(u"Bob(HR)   "_qs));
  // The 15 - 3 = 12 visible rows fill page 0 exactly, so a single hidden row let through would
  // show up as a row on page 1.
  m_reader.GetFriendLogPage(query, 1, page);
  EXPECT_TRUE(page.empty());
}

}  // namespace

namespace {

// The statements (with their values) that run on the main database's shared handle while
// work runs.
std::vector<QString> StatementsDuring(const std::function<void()>& work) {
  std::vector<QString> statements;
  CSqlite db;
  EXPECT_EQ(db.Open(MainDatabasePath()), 0);
  // The raw handle is taken before Close and used after it, so the main database's connection has
  // to stay open beyond this CSqlite.
  sqlite3* handle = db.Handle();
  db.Close();
  // SQLite wants a plain C function pointer, which only a lambda without captures converts to, so
  // the result vector travels through the context argument.
  const auto record = [](unsigned, void* context, void* statement, void*) -> int {
    // The expanded text has the bound values filled in and belongs to the caller, so it is copied
    // before sqlite3_free. It may be null, for instance when memory runs out; freeing null does
    // nothing.
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql) static_cast<std::vector<QString>*>(context)->push_back(QString::fromUtf8(sql));
    sqlite3_free(sql);
    return 0;
  };
  // A connection holds one trace callback at a time, so calls of this function must not be nested:
  // the inner one would replace the outer recording. Statements on other connections are not
  // recorded.
  sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, record, &statements);
  work();
  // The callback must be removed before returning, since it writes to the local vector through a
  // pointer that would otherwise dangle.
  sqlite3_trace_v2(handle, 0, nullptr, nullptr);
  return statements;
}

// The plan's lines of a statement.
QStringList PlanOf(const QString& sql) {
  QStringList lines;
  // The recorded SQL already contains its values, so nothing needs binding. Column 3 of EXPLAIN
  // QUERY PLAN is the readable detail text.
  ForEachRow(MainDatabasePath(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql, {},
             [&](const CSqlite& db) { lines << db.GetTextAt(3); });
  return lines;
}

}  // namespace

TEST_F(HistoryReaderTest, CountsReadOnlyIndexesAndNewestPagesNeedNoFullSort) {
  struct Case {
    const char* name;
    std::int32_t kind;
    std::int32_t id;
    HistoryTimeRange time;
  };
  const Case cases[] = {
      {"member", HistoryKind::kSingle, kBob, {}},
      {"member in a span", HistoryKind::kSingle, kBob, {kBaseTime, kBaseTime + 3600}},
      {"visitor", HistoryKind::kVisitorWeb, kWebVisitor, {}},
      {"group", HistoryKind::kGroup, kGroupLog, {kBaseTime, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryQuery query;
    query.kind = c.kind;
    query.id = c.id;
    query.time = c.time;
    const std::vector<QString> statements = StatementsDuring([&] {
      const std::int32_t count = m_reader.CountHistory(query);
      EXPECT_GT(count, 0);
      std::vector<HistoryMessage> page;
      const std::int32_t last = (count - 1) / CMsgDB::kPageSize;
      if (HistoryKind::IsMultiLog(c.kind))
        m_reader.GetMultiLogAttPage(query, last, page, true);
      else
        m_reader.GetSingleLogPage(query, last, page);
      EXPECT_FALSE(page.empty());
    });
    int counts = 0;
    int pages = 0;
    for (const QString& sql : statements) {
      if (sql.contains(u"sqlite_master")) continue;  // whether the counts are kept
      if (sql == u"PRAGMA data_version") continue;   // whether a kept count still holds
      // Planning happens after the recording has ended, so the EXPLAIN statements do not end up
      // among those being checked.
      const QStringList plan = PlanOf(sql);
      ASSERT_FALSE(plan.isEmpty()) << sql.toStdString();
      // A count without a span reads the counts kept beside the log, and no row of the log.
      const bool kept = sql.contains(u"_counts");
      const bool counting = sql.contains(u"count(*)") || kept;
      EXPECT_EQ(kept, sql.contains(u"sum(n)")) << sql.toStdString();
      if (c.time.from || c.time.to) {
        EXPECT_FALSE(kept) << sql.toStdString();
      }
      counts += counting;
      pages += sql.contains(u"LIMIT");
      // An underscore counts as a word character, so the closing word boundary keeps names such as
      // singlelog_counts from matching as the log itself.
      static const QRegularExpression log(QStringLiteral("\\bTABLE (singlelog|multilogatt)\\b"));
      for (const QString& line : plan) {
        const std::string detail = (sql + QStringLiteral(" => ") + line).toStdString();
        const bool readsLog = line.contains(log);
        // A SCAN line walks a whole table, which is refused for the logs and for the kept counts;
        // a SEARCH line through an index is allowed.
        EXPECT_FALSE(line.startsWith(u"SCAN TABLE") && (readsLog || line.contains(u"_counts")))
            << detail;
        // Only a sort of the complete result has this wording. SQLite words a sort of just the
        // trailing ORDER BY terms differently, and that one is let through.
        EXPECT_FALSE(line.contains(u"USE TEMP B-TREE FOR ORDER BY")) << detail;
        if (kept) {
          EXPECT_FALSE(readsLog) << detail;
        }
        // A covering index holds every column the query needs, so such a count never has to fetch
        // the message rows themselves.
        if (counting && readsLog) {
          EXPECT_TRUE(line.contains(u"COVERING INDEX")) << detail;
        }
      }
    }
    // Without at least one count and one page statement recorded, the loop above could pass
    // without having checked anything.
    EXPECT_GE(counts, 1);
    EXPECT_GE(pages, 1);
  }
}

// A page shown after its count, and pages turned after it, count no more while the log is
// unchanged; a message written meanwhile, through the shared handle or by a connection of its
// own, is counted and shown at once.
TEST_F(HistoryReaderTest, PagesAfterACountCountAgainOnlyWhenTheDatabaseChanged) {
  struct Case {
    const char* name;
    std::int32_t kind;
    std::int32_t id;
    HistoryTimeRange time;
    QString search;
  };
  const Case cases[] = {
      {"member", HistoryKind::kSingle, kBob, {}, {}},
      {"member searched", HistoryKind::kSingle, kBob, {}, u"hello"_qs},
      {"member searched, a sign", HistoryKind::kSingle, kBob, {}, u"50%"_qs},
      {"member in a span", HistoryKind::kSingle, kBob, {kBaseTime, kBaseTime + 1800}, {}},
      {"group searched", HistoryKind::kMultiPerson, kMultiLog, {}, u"Hello"_qs},
  };
  // Statements that neither read a page (in order) nor look at the database's state.
  const auto counted = [](const std::vector<QString>& statements) {
    return std::count_if(statements.begin(), statements.end(), [](const QString& sql) {
      return !sql.contains(u"ORDER BY") && !sql.contains(u"data_version") &&
             !sql.contains(u"sqlite_master");
    });
  };
  const auto lastPage = [](std::int32_t count) {
    // Zero-based: 12 messages give page 0 and 13 give page 1; an empty conversation is treated as
    // having page 0.
    return count <= 0 ? 0 : (count - 1) / CMsgDB::kPageSize;
  };
  std::int64_t time = kBaseTime + 100000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryQuery query;
    query.kind = c.kind;
    query.id = c.id;
    query.time = c.time;
    query.contentFilter = c.search;
    const bool multi = HistoryKind::IsMultiLog(c.kind);
    // Evaluated anew at each call, because rows are added between checks. The multi-person branch
    // ignores time, which holds while its only case has no span.
    const auto expected = [&] {
      return Ids(multi ? Multis([&](const StoredMessage& row) {
        return row.multiLogId == c.id && LikeContains(row.content, c.search);
      })
                       : Singles(InConversation(c.kind, c.id, query)));
    };
    // The newest page and the one before it, as the manager shows them.
    const auto pages = [&](std::int32_t count) {
      std::vector<std::int32_t> ids;
      const std::int32_t last = lastPage(count);
      // When everything fits on one page, last - 1 is -1, and tail below expects the reader to
      // return no rows for it.
      for (const std::int32_t page : {last - 1, last}) {
        std::vector<HistoryMessage> messages;
        if (multi)
          m_reader.GetMultiLogAttPage(query, page, messages, false);
        else
          m_reader.GetSingleLogPage(query, page, messages);
        for (const HistoryMessage& message : messages)
          ids.push_back(message.id);
      }
      return ids;
    };
    const auto tail = [&](const std::vector<std::int32_t>& all, std::int32_t count) {
      // For 41 messages the last page is 3, so the tail starts at (3 - 1) * 12 = 24 and holds 17
      // ids. The max keeps a one-page conversation starting at 0.
      const std::int32_t from = std::max(0, lastPage(count) - 1) * CMsgDB::kPageSize;
      return std::vector<std::int32_t>(all.begin() + from, all.end());
    };
    // Three ways the log changes before the next count: none, a row through the shared handle,
    // a row through a connection of its own.
    for (int change = 0; change < 3; ++change) {
      SCOPED_TRACE(change);
      // The text contains each search used by the cases, ignoring ASCII case as LIKE does, so
      // every added row must raise the count. Rows stay in place for the later changes and cases.
      const QString text = u"hello 50% %1"_qs.arg(change);
      if (change == 1) {
        if (multi)
          AddMulti(c.id, kOwn, text, ++time);
        else
          AddSingle(kOwn, c.id, 1, text, c.time.to ? *c.time.to : ++time);
      } else if (change == 2) {
        // A separate connection, so the write does not pass through the shared handle and the
        // reader has to learn of it from the database's state.
        CSqlite own;
        ASSERT_EQ(own.OpenOwnConnection(MainDatabasePath()), 0);
        // Only the chosen branch of each conditional runs, so time advances at most once here. In
        // the span case the row takes the span's inclusive upper end, so that it counts.
        ASSERT_EQ(multi ? own.Execute(u"INSERT INTO multilogatt (multilog_id,sender,message_type,"
                                      u"content,logtime) VALUES (?,?,1,?,?)"_qs,
                                      {c.id, kBob, text, ++time})
                        : own.Execute(u"INSERT INTO singlelog (sender,recver,chat_type,"
                                      u"message_type,content,logtime) VALUES (?,?,1,1,?,?)"_qs,
                                      {c.id, kOwn, text, c.time.to ? *c.time.to : ++time}),
                  0);
        // This row bypassed the fixture's Add functions, so it is entered into the reference by
        // hand with the same values.
        StoredMessage row;
        // The last inserted id is kept per connection, so it has to be read from the one that
        // wrote the row.
        row.id = static_cast<std::int32_t>(own.GetLastInsertId());
        row.sender = multi ? kBob : c.id;
        row.receiver = multi ? 0 : kOwn;
        row.multiLogId = multi ? c.id : 0;
        row.content = text;
        row.time = time;
        if (c.time.to && !multi) row.time = *c.time.to;
        (multi ? m_multis : m_singles).push_back(row);
      }
      std::int32_t count = 0;
      std::vector<std::int32_t> shown;
      // Count and pages are recorded together, so a page that counted again would raise the number
      // of counting statements above that of a fresh reader.
      const std::vector<QString> statements = StatementsDuring([&] {
        count = m_reader.CountHistory(query);
        shown = pages(count);
      });
      const std::vector<std::int32_t> all = expected();
      EXPECT_EQ(count, static_cast<std::int32_t>(all.size()));
      EXPECT_EQ(shown, tail(all, count));
      // The count is taken once, as a reader that kept nothing takes it; the pages count no
      // more.
      CMsgDB fresh(kOwn);
      // The fresh reader is built outside the recording, so only the statements of its
      // CountHistory are compared.
      const auto alone = counted(StatementsDuring([&] { fresh.CountHistory(query); }));
      EXPECT_GE(alone, 1);
      EXPECT_EQ(counted(statements), alone);
      // Nothing changed since: no statement counts.
      EXPECT_EQ(counted(StatementsDuring([&] { EXPECT_EQ(pages(count), shown); })), 0);
    }
  }
}
