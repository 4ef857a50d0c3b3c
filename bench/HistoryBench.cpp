// The message history over a keyed main database of 1,000,000 messages (half CJK, half Latin;
// 500 partners, one of them with 200,000 messages), each figure beside its plain reference in
// the same run:
// - searches of 2 to 9 characters, rare and common, CJK and Latin, and of one character:
//   count and newest page through the character-pair index, beside the LIKE scan's count, over
//   every message and, as the message manager searches, within the large conversation; beside
//   the long text that many of that conversation's messages hold, the least that its count by
//   LIKE must read (its matches alone, read by id on one processor and on four);
// - the message manager's lists of the conversations and of the groups that hold a text, over
//   every message, beside the one grouping statement of each;
// - the newest 50 messages of the large and of a typical conversation read from the two
//   (side, time) indexes, beside the offset form "order by logtime limit n-50,50";
// - one autocommitted insert with the index's triggers, beside one into a table without them;
// - the conversation window's history pane on the large conversation: from the request for the
//   newest page to the view filled, beside the bare reading of that page's twenty rows;
// - the export of every message to a .msr file and its import into a second keyed database,
//   each beside a plain copy of the same rows into a keyed file in one transaction, with the
//   growth of the resident memory and the longest waits of a read and of a write on the main
//   database run meanwhile as the user-interface thread would; beside them the import's bound,
//   the same rows written in one transaction into the same tables, indexes and search index.
//   The aims are printed at the end with their figures.
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
// The bench starts as the program does (two memory pools for every thread, the database engine
// without memory statistics), so that reads split across processors contend as in the program.
// The database is HistoryBenchDatabase's (--history_messages=N; --history_folder=DIR keeps it
// for the next run).
//
// Notes on the long text that many of the large conversation's messages hold
// ("谢谢明天数据库问题", 35,668 of its 200,000 messages, 225,893 of the log's million):
// - Its count asks the index for its rarest pair (about 333,000 ids over the log; its rarest run
//   of three characters has 324,000 but costs the index twice as long, two lists and their
//   positions) and confirms those in the conversation by LIKE. The index gives its ids in a
//   stream, the first after a few ms and the last after 60-140 ms; the places of the
//   conversation come meanwhile (each side in two halves of its time span, four connections,
//   30-45 ms; a whole side took 45-85 ms), and from then on the listed ids that are the
//   conversation's (about 55,000) are confirmed on the other processors while the index still
//   lists, so that the count ends 5-30 ms after the list. It waited for the whole list before,
//   then confirmed in 95-130 ms on eight processors. The list is read on the caller's
//   connection, whose cache may hold its pages from an earlier search; two processors are left
//   to it and the machine, since with every processor confirming it took up to twice as long
//   (slowest of three 130-145 ms with eight parts, 122-134 with six). The parts' own
//   connections keep a small page cache: each reads its pages once, and the default cache took
//   a buffer per page read and freed each at the close (the count's mean 124-135 ms against
//   136-144 in five alternate runs).
//   Listing the ids in two docid ranges at once does not help: each half costs 65-95 % of the
//   whole, the index's list being decoded from its start either way.
// - Deciding by the whole phrase instead, so that no message is read, is slower with the index
//   as it is (BM_WholePhraseBound, arg 1 = 0: about 1.4 s): the engine leaves the phrase's most
//   common pairs out of the look-up and tests each candidate against the text the index stores,
//   a page read per candidate. An index that stores no text (external content, or none) cannot
//   do that and reads every pair's full list instead (arg 1 = 1): 164 ms for this phrase on one
//   processor, already above 150 ms before the conversation's places; it also makes rare long
//   phrases slower (a rare five-character phrase from 0.2 to 19 ms, a rare eight-character one
//   from 0.2 to 76 ms) and would need every existing index rebuilt. The option matchinfo=fts3
//   changes nothing here (1.37 s). Two look-ups of the index at once on two connections take
//   about as long as one after the other, so the index's part does not divide either.
// - The least a count by confirmation costs is reading the matches alone
//   (BM_ConversationSearchReadBound). Each page read is checked and decrypted; the engine did
//   that with a fresh HMAC and cipher context per page, the crypto library looking up SHA-1 and
//   AES-256-CBC under its shared lock each time, and each of its allocations took the lock of
//   its memory statistics: 8 processors were no faster than 4. With contexts kept per thread
//   and no memory statistics (Release, 8 shared processors, same minutes, three runs each,
//   both builds with two memory pools): 221-270 ms on one processor against 321-381, 98-108 on
//   four against 154-174, 93-104 on eight against 169-177; the whole count and newest page of
//   this text 217-240 ms against 337-348 (the build before, alone on the machine at its
//   quietest, took 247 ms). The matches' reading (about 95 ms on four or eight processors)
//   and the index's list (60-140 ms) are each below the aim of 150 ms, but not one after the
//   other: hence the confirmation while the index lists (above). With it, against the build
//   before in the same minutes (Release, 8 shared processors at load 1-2, three alternate runs
//   of the whole set each): the slowest count and newest page of this text 108-115 ms against
//   189-228; the other searches within the noise of the build before.

// Notes on the search of one character and on the import (Release, pinned to 4 processors of a
// machine at load 23-31 while other builds ran, three runs each unless said):
// - "好" in the large conversation is counted by reading every message: its count took 929 ms
//   on one connection (its LIKE reference 862 ms); read in slices of the conversation's time
//   span on a connection per processor at once it takes 258-390 ms against 776-851 ms (the
//   newest page, walked newest-first, 0.6-4.7 ms). Over the 150 ms aim: the bound is the rows'
//   reading divided among the processors (four here; the count runs eight parts). Over the
//   whole log the index alone counts "好" by LIKE in 486-687 ms (the LIKE scan 424-539 ms),
//   "你好" in 631-1,735 ms and the long text in 705-1,074 ms: missed, no caller counts the
//   whole log, and the lists that search it have their own aims (BM_ConversationListSearch).
// - The import of every message: before, 117 s against 3.9 s for the plain copy (29.7 times;
//   the bound 40 s, 10.2 times) with a write of the user-interface thread waiting 1,110 ms: a
//   write of the shared handle that came after a slice's commit copied the journal the import
//   left. Now the import copies it itself, before each slice (two runs): 73.7 and 81.9 s (18.4
//   and 16.2 times the plain copy of 4.0 and 5.1 s; the bound 35.8 s, 7.1 times, of which the
//   import reaches 44 %), the longest write waiting 610 and 557 ms, over the aim of 50 ms: a
//   slice's own commit took up to 485 ms where the full-text engine writes the slice's terms
//   (and, now and then, merges its segments), while it holds the write lock.
// - Where the import's slices spend their time (one run, each part timed): of about a thousand
//   slices, eight took over 100 ms, each in its commit (325-506 ms; the rows 13-20 ms, the
//   slice's terms 7-12 ms before it), where the engine writes the slice's segment and, every
//   sixteenth segment of a level, merges the whole level; copying the journal before a slice
//   took up to 104 ms, outside the write lock. Against 564 and 537 ms for the longest write
//   waiting (two runs), tried and left out: the index merging a little at each commit
//   (automerge=8) 853 ms; that with slices of 5 ms 2,002 ms (the import 89.9 s); a merge step
//   of one index page per eight new rows in each slice 644 and 638 ms, with automerge 1,024 ms;
//   one page per two rows 1,034 ms (the step itself up to 716 ms). The merge of a level of a
//   million rows' index does not divide into steps that short with this engine.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTextDocument>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "AllocatorArenas.h"
#include "BenchMeasures.h"
#include "ChatRecordDlg.h"
#include "ChatRecordPages.h"
#include "ConversationLog.h"
#include "EngineStart.h"
#include "HistoryBenchDatabase.h"
#include "HistoryExport.h"
#include "HistoryFilters.h"
#include "HistoryImport.h"
#include "HistoryKind.h"
#include "HistorySearchIndex.h"
#include "LikePattern.h"
#include "MsgDB.h"
#include "RichEditCtrlEx.h"
#include "SchemaUpgrade.h"
#include "SessionPaths.h"
#include "StatementSupport.h"
#include "UserFolders.h"

namespace {

using namespace HistoryBenchDatabase;

std::int64_t Count(const QString& sql, const SqlParams& params) {
  return QueryInt64OnPath(MainDatabasePath(), sql, params);
}

const QString kSearches[] = {
    u"你好"_qs, u"稀有词"_qs,          u"数据库消息"_qs,        u"会议明天文件项目"_qs, u"he"_qs,
    u"th"_qs,   u"zyxwvut"_qs,         u"meeting tomorrow"_qs,  u"Hello Wor"_qs,        u"好"_qs,
    u"e"_qs,    u"meetingtomorrow"_qs, u"谢谢明天数据库问题"_qs};

// Over every message of the log: the content search's clause, a count and the newest twelve,
// each timed from the start of the search (slowest of the runs), with the logs' samples loaded as
// the manager loads them when it opens; the label says of each whether it met the aim of
// 150 ms. BM_SearchLikeScan is the plain reference.
void BM_SearchThroughIndex(benchmark::State& state) {
  constexpr double kAimMs = 150;
  const QString text = kSearches[state.range(0)];
  CMsgDB(kOwn).LoadContactNameMap();
  const SqlClause clause = MakeContentSearch(u"singlelog"_qs, text);
  std::int64_t count = 0;
  double countMs = 0;
  double pageMs = 0;
  for (auto _ : state) {
    const auto start = BenchMeasures::Clock::now();
    count = Count(u"SELECT count(*) FROM singlelog WHERE 1"_qs + clause.text, clause.params);
    countMs = std::max(countMs, BenchMeasures::Seconds(start) * 1000.0);
    const auto pageStart = BenchMeasures::Clock::now();
    std::vector<std::int64_t> page;
    ForEachRow(MainDatabasePath(),
               u"SELECT id FROM singlelog WHERE 1"_qs + clause.text +
                   u" ORDER BY logtime DESC,id DESC LIMIT 12"_qs,
               clause.params, [&](const CSqlite& db) { page.push_back(db.GetInt64At(0)); });
    pageMs = std::max(pageMs, BenchMeasures::Seconds(pageStart) * 1000.0);
    benchmark::DoNotOptimize(page);
  }
  state.counters["rows"] = static_cast<double>(count);
  state.counters["count_ms"] = countMs;
  state.counters["page_ms"] = pageMs;
  state.SetLabel(text.toStdString() + " whole log: count " + (countMs < kAimMs ? "met" : "MISSED") +
                 ", newest page " + (pageMs < kAimMs ? "met" : "MISSED"));
}

void BM_SearchLikeScan(benchmark::State& state) {
  const QString text = kSearches[state.range(0)];
  state.SetLabel(text.toStdString());
  std::int64_t count = 0;
  for (auto _ : state)
    count = Count(u"SELECT count(*) FROM singlelog WHERE content LIKE ? ESCAPE '\\'"_qs,
                  {LikeContainsPattern(text)});
  state.counters["rows"] = static_cast<double>(count);
}

void SearchArgs(benchmark::internal::Benchmark* bench) {
  for (std::size_t i = 0; i < std::size(kSearches); ++i)
    bench->Arg(static_cast<int>(i));
  bench->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK(BM_SearchThroughIndex)->Apply(SearchArgs);
BENCHMARK(BM_SearchLikeScan)->Apply(SearchArgs);

// As the message manager searches all one-to-one conversations (the root of its tree with a
// content filter): the list of the conversations that hold the text, each with its newest
// match, over every message of the log; the reader has its names and first times loaded, as
// the manager's has. The label says whether the slowest list met the aim of 150 ms; the LIKE
// scan of the same text (BM_SearchLikeScan) is the plain reference.
void BM_ConversationListSearch(benchmark::State& state) {
  constexpr double kAimMs = 150;
  const QString text = kSearches[state.range(0)];
  CMsgDB reader(kOwn);
  reader.LoadContactNameMap();
  HistoryQuery query;
  query.kind = HistoryKind::kSingle;
  query.contentFilter = text;
  std::vector<HistoryRecord> records;
  double slowestMs = 0;
  for (auto _ : state) {
    const auto start = BenchMeasures::Clock::now();
    reader.GetRecentConversations(query, records);
    slowestMs = std::max(slowestMs, BenchMeasures::Seconds(start) * 1000.0);
  }
  state.counters["conversations"] = static_cast<double>(records.size());
  state.counters["slowest_ms"] = slowestMs;
  state.SetLabel(text.toStdString() + (slowestMs < kAimMs ? " met" : " MISSED"));
}
BENCHMARK(BM_ConversationListSearch)->Apply(SearchArgs);

// The same for the message manager's list of groups (the groups' root searched): each group
// once with its newest match, over every message of the multi-person log.
void BM_GroupListSearch(benchmark::State& state) {
  constexpr double kAimMs = 150;
  const QString text = kSearches[state.range(0)];
  CMsgDB reader(kOwn);
  reader.LoadContactNameMap();
  HistoryQuery query;
  query.kind = HistoryKind::kGroup;
  query.contentFilter = text;
  std::vector<HistoryRecord> records;
  double slowestMs = 0;
  for (auto _ : state) {
    const auto start = BenchMeasures::Clock::now();
    reader.GetMultiLogIdsByTime(query, records, true);
    slowestMs = std::max(slowestMs, BenchMeasures::Seconds(start) * 1000.0);
  }
  state.counters["groups"] = static_cast<double>(records.size());
  state.counters["slowest_ms"] = slowestMs;
  state.SetLabel(text.toStdString() + (slowestMs < kAimMs ? " met" : " MISSED"));
}
BENCHMARK(BM_GroupListSearch)->Apply(SearchArgs);

// Its plain reference: the one grouping statement the list ran before it chose a plan.
void BM_GroupListGroupBy(benchmark::State& state) {
  const QString text = kSearches[state.range(0)];
  state.SetLabel(text.toStdString());
  const SqlClause clause = MakeContentSearch(u"multilogatt"_qs, text);
  std::int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    ForEachRow(MainDatabasePath(),
               u"SELECT multilog_id,max(logtime) AS newest FROM multilogatt WHERE 1"_qs +
                   clause.text +
                   u" and multilog_id IN (SELECT id FROM multilog WHERE create_id=0) GROUP BY "
                   u"multilog_id ORDER BY newest DESC,multilog_id"_qs,
               clause.params, [&](const CSqlite&) { ++rows; });
  }
  state.counters["groups"] = static_cast<double>(rows);
}
BENCHMARK(BM_GroupListGroupBy)->Apply(SearchArgs);

// The plain reference of the list: one statement grouping every matching message of the log
// by conversation, its newest kept, narrowed by the search index's candidates where the text
// has a pair of characters (the list's way before it chose a plan).
void BM_ConversationListGroupBy(benchmark::State& state) {
  const QString text = kSearches[state.range(0)];
  state.SetLabel(text.toStdString());
  const SqlClause clause = MakeContentSearch(u"singlelog"_qs, text);
  std::int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    ForEachRow(MainDatabasePath(),
               u"SELECT sender,recver,max(logtime),content,chat_type FROM singlelog WHERE "
               u"(chat_type=1 or chat_type=2)"_qs +
                   clause.text +
                   u" AND sender NOT IN (SELECT id FROM visitor) AND recver NOT IN (SELECT id "
                   u"FROM visitor) GROUP BY min(sender,recver),max(sender,recver)"_qs,
               clause.params, [&](const CSqlite&) { ++rows; });
  }
  state.counters["conversations"] = static_cast<double>(rows);
}
BENCHMARK(BM_ConversationListGroupBy)->Apply(SearchArgs);

// As the message manager searches the large or a typical conversation: its count, then its
// newest page, each search with a reader that has kept nothing of the previous one. A search
// whose count reads every message (one character) shows its newest page first, walked
// newest-first, and its count follows on a connection of its own, as the manager's worker
// takes it: page_ms is the time to that page, count_ms the time until the count followed. The
// label says whether the slowest search (or newest page) met the aim of 150 ms.
void BM_ConversationSearch(benchmark::State& state) {
  constexpr double kAimMs = 150;
  const QString text = kSearches[state.range(0)];
  HistoryQuery query;
  query.kind = HistoryKind::kSingle;
  query.id = static_cast<std::int32_t>(state.range(1));
  query.contentFilter = text;
  std::int32_t count = 0;
  double slowestMs = 0;
  double slowestCountMs = 0;
  bool countFollows = false;
  // The manager loaded its names (and its logs' samples) when it opened.
  CMsgDB(kOwn).LoadContactNameMap();
  for (auto _ : state) {
    const auto start = BenchMeasures::Clock::now();
    const CMsgDB reader(kOwn);
    std::vector<HistoryMessage> page;
    countFollows = reader.SearchCountFollows(query);
    if (countFollows) {
      reader.GetSingleLogPage(query, PageRows::Walk(std::nullopt), page);
      slowestMs = std::max(slowestMs, BenchMeasures::Seconds(start) * 1000.0);
      const std::optional<ConversationLog::Counted> counted =
          reader.CountOnOwnConnection(query, [](CSqlite*) {});
      count = counted ? counted->count : -1;
      slowestCountMs = std::max(slowestCountMs, BenchMeasures::Seconds(start) * 1000.0);
    } else {
      count = reader.CountHistory(query);
      reader.GetSingleLogPage(query, std::max(0, (count - 1) / CMsgDB::kPageSize), page);
      slowestMs = std::max(slowestMs, BenchMeasures::Seconds(start) * 1000.0);
    }
    benchmark::DoNotOptimize(page);
  }
  state.counters["rows"] = count;
  const auto verdict = [](double ms) { return ms < kAimMs ? "met" : "MISSED"; };
  if (countFollows) {
    // The page comes first; the count is judged apart, from the same start.
    state.counters["page_ms"] = slowestMs;
    state.counters["count_ms"] = slowestCountMs;
    state.SetLabel(text.toStdString() + " newest page " + verdict(slowestMs) + ", count " +
                   verdict(slowestCountMs));
  } else {
    state.counters["slowest_ms"] = slowestMs;
    state.SetLabel(text.toStdString() + " count and newest page " + verdict(slowestMs));
  }
}

void BM_ConversationSearchLikeScan(benchmark::State& state) {
  const QString text = kSearches[state.range(0)];
  state.SetLabel(text.toStdString());
  const std::int64_t partner = state.range(1);
  std::int64_t count = 0;
  for (auto _ : state)
    count = Count(
        u"SELECT count(*) FROM singlelog WHERE (sender=? OR recver=?) AND content LIKE ? "
        u"ESCAPE '\\'"_qs,
        {partner, partner, LikeContainsPattern(text)});
  state.counters["rows"] = static_cast<double>(count);
}

// Not an aim: the least that a count of a text the index cannot decide alone reads, the
// conversation's matching messages (listed beforehand by the plain LIKE scan) each read once by
// id in id order and tested by LIKE, on a connection of its own opened for each count, with
// one processor (arg 2 = 1) or several at once (arg 2 = 4 or 8, a connection each).
void BM_ConversationSearchReadBound(benchmark::State& state) {
  const QString text = kSearches[state.range(0)];
  const auto parts = static_cast<std::size_t>(state.range(2));
  state.SetLabel(text.toStdString() + " its matches read by id, bound on " + std::to_string(parts) +
                 " processor(s)");
  std::vector<std::int64_t> ids;
  ForEachRow(MainDatabasePath(),
             u"SELECT id FROM singlelog WHERE (sender=? OR recver=?) AND content LIKE ? ESCAPE "
             u"'\\' ORDER BY id"_qs,
             {state.range(1), state.range(1), LikeContainsPattern(text)},
             [&](const CSqlite& db) { ids.push_back(db.GetInt64At(0)); });
  std::int64_t confirmed = 0;
  for (auto _ : state) {
    std::atomic<std::int64_t> found{0};
    const auto read = [&](std::size_t part) {
      CSqlite db;
      if (db.OpenOwnConnection(MainDatabasePath()) != 0) return;
      const std::size_t to = ids.size() * (part + 1) / parts;
      for (std::size_t first = ids.size() * part / parts; first < to; first += 500) {
        SqlParams params(ids.begin() + static_cast<std::ptrdiff_t>(first),
                         ids.begin() + static_cast<std::ptrdiff_t>(std::min(first + 500, to)));
        const auto batch = static_cast<std::int32_t>(params.size());
        params.emplace_back(LikeContainsPattern(text));
        if (db.ExecuteQuery(u"SELECT count(*) FROM singlelog WHERE id IN (%1) AND content LIKE "
                            u"? ESCAPE '\\'"_qs.arg(SqlPlaceholders(batch)),
                            params) == 0 &&
            db.NextRow() == 0)
          found += db.GetInt64At(0);
        db.Finalize();
      }
    };
    std::vector<std::thread> threads;
    for (std::size_t part = 1; part < parts; ++part)
      threads.emplace_back(read, part);
    read(0);
    for (std::thread& thread : threads)
      thread.join();
    confirmed = found;
  }
  state.counters["rows"] = static_cast<double>(confirmed);
}
BENCHMARK(BM_ConversationSearchReadBound)
    ->Args({12, kLargePartner, 1})
    ->Args({12, kLargePartner, 4})
    ->Args({12, kLargePartner, 8})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Not an aim: the ids of every message that holds a text whole, listed by the index's phrase of
// all its pairs (no message read), through the index as it is (arg 1 = 0) and through a copy of
// it that keeps no text of its own but reads it from a table beside it (arg 1 = 1, made once in
// the database, about 11 s). The index as it is leaves the most common pairs of a long phrase
// out of the look-up and tests each candidate against its stored text instead, which reads a
// page per candidate; the copy cannot, so it reads every pair's full list instead. The least
// that a count deciding by the whole phrase costs.
void BM_WholePhraseBound(benchmark::State& state) {
  const QString text = kSearches[state.range(0)];
  const bool copy = state.range(1) == 1;
  state.SetLabel(
      text.toStdString() +
      (copy ? " whole phrase, index without stored text" : " whole phrase, index as it is") +
      ", not an aim");
  const QString index = copy ? u"phrasebound_search"_qs : u"singlelog_search"_qs;
  if (copy &&
      QueryInt64OnPath(MainDatabasePath(), u"SELECT count(*) FROM sqlite_master WHERE name=?"_qs,
                       {index}) == 0) {
    for (const QString& sql :
         {u"CREATE TABLE phrasebound_grams(docid INTEGER PRIMARY KEY, grams TEXT)"_qs,
          u"INSERT INTO phrasebound_grams SELECT docid,grams FROM singlelog_search"_qs,
          u"CREATE VIRTUAL TABLE phrasebound_search USING fts4(content=\"phrasebound_grams\","
          u"grams)"_qs,
          u"INSERT INTO phrasebound_search(phrasebound_search) VALUES('rebuild')"_qs}) {
      if (!ExecuteOnPath(MainDatabasePath(), sql, {})) {
        state.SkipWithError("the copy of the index could not be made");
        return;
      }
    }
  }
  std::int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    ForEachRow(MainDatabasePath(), u"SELECT docid FROM %1 WHERE grams MATCH ?"_qs.arg(index),
               {*SearchMatchPhrase(text)}, [&](const CSqlite&) { ++rows; });
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_WholePhraseBound)
    ->Args({12, 0})
    ->Args({12, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void ConversationSearchArgs(benchmark::internal::Benchmark* bench) {
  for (const int partner : {kLargePartner, kTypicalPartner}) {
    for (std::size_t i = 0; i < std::size(kSearches); ++i)
      bench->Args({static_cast<int>(i), partner});
  }
  bench->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK(BM_ConversationSearch)->Apply(ConversationSearchArgs);
BENCHMARK(BM_ConversationSearchLikeScan)->Apply(ConversationSearchArgs);

void BM_Newest50FromIndexes(benchmark::State& state) {
  HistoryQuery query;
  query.kind = HistoryKind::kSingle;
  query.id = static_cast<std::int32_t>(state.range(0));
  const std::optional<ConversationLog> log = ConversationLog::For(query, false);
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) state.SkipWithError("no database");
  for (auto _ : state) {
    std::vector<LogRow> rows;
    log->ReadNewest(db, 50, 0, ConversationLog::Order::kTime, rows);
    benchmark::DoNotOptimize(rows);
  }
}

void BM_Newest50ByOffset(benchmark::State& state) {
  const std::int64_t id = state.range(0);
  const std::int64_t total = Count(
      u"SELECT count(*) FROM singlelog WHERE (sender=? or recver=?) and (chat_type=1 or chat_type=2)"_qs,
      {id, id});
  for (auto _ : state) {
    std::vector<std::int64_t> rows;
    ForEachRow(MainDatabasePath(),
               u"SELECT id FROM singlelog WHERE (sender=? or recver=?) and (chat_type=1 or "
               u"chat_type=2) order by logtime limit ?,50"_qs,
               {id, id, std::max<std::int64_t>(0, total - 50)},
               [&](const CSqlite& db) { rows.push_back(db.GetInt64At(0)); });
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_Newest50FromIndexes)
    ->Arg(kLargePartner)
    ->Arg(kTypicalPartner)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Newest50ByOffset)
    ->Arg(kLargePartner)
    ->Arg(kTypicalPartner)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Arg 1: each show starts with the main database's page cache emptied, as after other work.
void BM_PaneNewestPage(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  state.SetLabel(cold ? "page cache emptied first" : "again");
  CChatRecordDlg pane(nullptr, kOwn);
  pane.CreateHidden();
  pane.resize(375, 500);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      ExecuteOnPath(MainDatabasePath(), u"PRAGMA shrink_memory"_qs, {});
      state.ResumeTiming();
    }
    pane.LoadSinglePage(kLargePartner, -1);
    benchmark::DoNotOptimize(pane.View()->document()->characterCount());
  }
  if (pane.PageCount() != ChatRecordPages::PageCount(Messages() / 5))
    state.SkipWithError("the pane did not count the conversation");
}

void BM_PaneNewestPageQuery(benchmark::State& state) {
  const ChatRecordPages::Conversation conversation{false, false, kLargePartner};
  for (auto _ : state) {
    const ChatRecordPages::Page page = ChatRecordPages::ReadPage(
        conversation, -1, kOwn, [](std::int32_t id) { return QString::number(id); });
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_PaneNewestPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneNewestPageQuery)->Unit(benchmark::kMillisecond);

void BM_InsertOne(benchmark::State& state) {
  const QString table = state.range(0) ? u"singlelog"_qs : u"plainlog"_qs;
  state.SetLabel(state.range(0) ? "with the index" : "without");
  int i = 0;
  for (auto _ : state) {
    ExecuteOnPath(MainDatabasePath(),
                  QStringLiteral("INSERT INTO %1 (sender,recver,chat_type,message_type,content,"
                                 "logtime) VALUES (?,?,1,1,?,?)")
                      .arg(table),
                  {kOwn, 5, u"benchmark message 你好世界 %1"_qs.arg(++i), 1800000000 + i});
  }
}
BENCHMARK(BM_InsertOne)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(200);

// The figures of the export and import runs, for the summary printed at the end.
struct TransferFigures {
  double plainCopyMs = 0;
  double boundMs = 0;
  double importMs = 0;
  double importReadWaitMs = 0;
  double importWriteWaitMs = 0;
};
TransferFigures g_figures;

// Runs a small read and a small write on the main database in turn every few milliseconds, as
// the user-interface thread does while an export or import runs (the shared handle), and samples
// the resident memory.
class Watcher {
 public:
  Watcher() : m_startRss(BenchMeasures::RssKb()) {
    ExecuteOnPath(
        MainDatabasePath(),
        u"CREATE TABLE IF NOT EXISTS bench_ui_write (id INTEGER PRIMARY KEY, n INTEGER)"_qs, {});
    m_thread = std::thread([this] { Run(); });
  }
  ~Watcher() { Stop(); }
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  void Report(benchmark::State& state) {
    Stop();
    state.counters["longest_read_wait_ms"] = m_longestMs[0];
    state.counters["longest_write_wait_ms"] = m_longestMs[1];
    state.counters["rss_growth_MB"] = static_cast<double>(m_peakRss - m_startRss) / 1024.0;
  }
  double LongestReadMs() const { return m_longestMs[0]; }
  double LongestWriteMs() const { return m_longestMs[1]; }

 private:
  void Run() {
    for (int turn = 0; !m_stop; ++turn) {
      const bool write = turn % 2 != 0;
      const auto start = BenchMeasures::Clock::now();
      if (write) {
        ExecuteOnPath(MainDatabasePath(),
                      u"INSERT OR REPLACE INTO bench_ui_write (id,n) VALUES (1,?)"_qs, {turn});
      } else {
        Count(u"SELECT count(*) FROM contact"_qs, {});
      }
      double& longest = m_longestMs[write ? 1 : 0];
      longest = std::max(longest, BenchMeasures::Seconds(start) * 1000.0);
      m_peakRss = std::max(m_peakRss, BenchMeasures::RssKb());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  long m_startRss;
  long m_peakRss = 0;
  double m_longestMs[2] = {0, 0};  // read, write
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

QString ExportPath() {
  return FilePath(u"all.msr"_qs);
}

void BM_ExportToMsr(benchmark::State& state) {
  ExportRequest request;
  request.kind = HistoryKind::kSingle;
  request.byPartner = true;
  request.path = ExportPath();
  request.ownId = kOwn;
  request.account = SessionPaths::Account();
  for (auto _ : state) {
    Watcher watcher;
    const TransferOutcome outcome = HistoryExport::ExportToMsr(request);
    if (!outcome.ok) state.SkipWithError(outcome.error.toStdString().c_str());
    state.counters["rows"] = static_cast<double>(outcome.rows);
    watcher.Report(state);
  }
}

// The reference: the same rows read in one statement and written into a keyed file in one
// transaction (the main database held throughout).
void BM_PlainCopyToKeyedFile(benchmark::State& state) {
  const QString path = FilePath(u"plain.db"_qs);
  for (auto _ : state) {
    QFile::remove(path);
    Watcher watcher;
    const auto start = BenchMeasures::Clock::now();
    CSqlite target;
    CSqlite source;
    std::int64_t rows = 0;
    if (target.OpenOwnConnection(path) != 0 ||
        target.Execute(u"CREATE TABLE singlelog (sender,recver,chat_type,message_type,style,"
                       u"content,logtime)"_qs) != 0 ||
        target.Execute(u"BEGIN"_qs) != 0 || source.Open(MainDatabasePath()) != 0 ||
        source.ExecuteQuery(u"SELECT sender,recver,chat_type,message_type,style,content,logtime "
                            u"FROM singlelog WHERE (chat_type=1 or chat_type=2)"_qs) != 0) {
      state.SkipWithError("copy");
      break;
    }
    while (source.NextRow() == 0) {
      (void)target.Execute(
          u"INSERT INTO singlelog VALUES (?,?,?,?,?,?,?)"_qs,
          {source.GetInt64At(0), source.GetInt64At(1), source.GetInt64At(2), source.GetInt64At(3),
           source.GetTextAt(4), source.GetTextAt(5), source.GetInt64At(6)});
      ++rows;
    }
    source.Close();
    (void)target.Execute(u"COMMIT"_qs);
    g_figures.plainCopyMs = BenchMeasures::Seconds(start) * 1000.0;
    state.counters["rows"] = static_cast<double>(rows);
    watcher.Report(state);
  }
}

// Sets up another account's keyed main database, laid out like the first, and makes it the
// signed-in one until the object goes; false in ok when that failed.
class OtherAccount {
 public:
  explicit OtherAccount(const QString& account) : m_first(SessionPaths::Account()) {
    SessionPaths::SetAccount(account);
    ok = UserFolders::Setup() &&
         UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath());
  }
  ~OtherAccount() {
    WaitForHistorySearchIndexing();
    SessionPaths::SetAccount(m_first);
    UserFolders::Setup();
  }
  bool ok = false;

 private:
  QString m_first;
};

// The bound of the import: the one-to-one rows of the export file written into another
// account's main database, laid out like the first (the table with its indexes, the search index
// and the conversation counts), in one transaction that holds the database throughout, the way
// the import writes them (triggers off, the search index and the counts filled in one statement
// each at the end) and with the import's page cache; no duplicate check, no user-interface turns.
void BM_ImportBoundOneTransaction(benchmark::State& state) {
  const OtherAccount account(u"bench3@demo.pelquardo"_qs);
  if (!account.ok) state.SkipWithError("third account");
  for (auto _ : state) {
    const auto start = BenchMeasures::Clock::now();
    CSqlite file;
    CSqlite target;
    std::int64_t rows = 0;
    if (MsrExportFile::OpenForImport(file, ExportPath()) != 0 ||
        target.OpenOwnConnection(MainDatabasePath()) != 0 ||
        target.Execute(u"PRAGMA cache_size = -32768"_qs) != 0 || target.Execute(u"BEGIN"_qs) != 0 ||
        file.ExecuteQuery(u"SELECT sender,recver,chat_type,message_type,style,content,logtime "
                          u"FROM singlelog ORDER BY rowid"_qs) != 0) {
      state.SkipWithError("no export file: run BM_ExportToMsr first");
      break;
    }
    {
      SearchIndexBulk search(target, u"singlelog"_qs);
      while (file.NextRow() == 0) {
        if (target.Execute(
                u"insert into singlelog (sender,recver,chat_type,message_type,style,"
                u"content,logtime) values(?,?,?,?,?,?,?)"_qs,
                {file.GetInt64At(0), file.GetInt64At(1), file.GetInt64At(2), file.GetInt64At(3),
                 file.GetTextAt(4), file.GetTextAt(5), file.GetInt64At(6)}) != 0) {
          state.SkipWithError("insert");
          break;
        }
        search.Added(target.GetLastInsertId());
        ++rows;
      }
      if (!search.Finish()) state.SkipWithError("search index");
    }
    if (target.Execute(u"COMMIT"_qs) != 0) state.SkipWithError("commit");
    g_figures.boundMs = BenchMeasures::Seconds(start) * 1000.0;
    state.counters["rows"] = static_cast<double>(rows);
  }
}

// Into a second account's keyed main database, laid out like the first.
void BM_ImportMsr(benchmark::State& state) {
  const QString first = SessionPaths::Account();
  const OtherAccount account(u"bench2@demo.pelquardo"_qs);
  if (!account.ok) state.SkipWithError("second account");
  ImportRequest request{ExportPath(), kOwn, first};
  MsrKeyRow key;
  {
    CSqlite file;
    if (MsrExportFile::OpenForImport(file, request.path) != 0 || !MsrExportFile::ReadKey(file, key))
      state.SkipWithError("no export file: run BM_ExportToMsr first");
  }
  for (auto _ : state) {
    Watcher watcher;
    const auto start = BenchMeasures::Clock::now();
    const TransferOutcome outcome = HistoryImport::ImportMsr(request, key);
    g_figures.importMs = BenchMeasures::Seconds(start) * 1000.0;
    if (!outcome.ok) state.SkipWithError(outcome.error.toStdString().c_str());
    state.counters["rows"] = static_cast<double>(outcome.rows);
    watcher.Report(state);
    g_figures.importReadWaitMs = watcher.LongestReadMs();
    g_figures.importWriteWaitMs = watcher.LongestWriteMs();
  }
}

// The aims of the import, each with its figure of this run.
void PrintImportAims() {
  const TransferFigures& f = g_figures;
  if (f.plainCopyMs <= 0 || f.importMs <= 0) return;
  const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  const double ratio = f.importMs / f.plainCopyMs;
  std::printf("import %.0f ms / plain copy %.0f ms = %.2fx (aim 3x: %s)\n", f.importMs,
              f.plainCopyMs, ratio, verdict(ratio <= 3.0));
  if (f.boundMs > 0) {
    std::printf(
        "bound: one transaction into the same schema %.0f ms = %.2fx the plain copy; the "
        "import reaches %.0f%% of its speed\n",
        f.boundMs, f.boundMs / f.plainCopyMs, 100.0 * f.boundMs / f.importMs);
  }
  const double wait = std::max(f.importReadWaitMs, f.importWriteWaitMs);
  std::printf(
      "longest user-interface wait during the import: read %.1f ms, write %.1f ms (aim "
      "50 ms: %s)\n",
      f.importReadWaitMs, f.importWriteWaitMs, verdict(wait < 50.0));
}

BENCHMARK(BM_ExportToMsr)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainCopyToKeyedFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportBoundOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportMsr)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // As the program starts: two memory pools for every thread, and the engine's options.
  if (!LimitAllocatorArenas()) std::fprintf(stderr, "the allocator kept a pool per thread\n");
  if (!ConfigureDatabaseEngine()) std::fprintf(stderr, "the engine kept its memory statistics\n");
  // The history pane is a window: an application on the offscreen platform unless one is set.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  TakeMessagesOption(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!Ready()) {
    std::fprintf(stderr, "the database could not be generated\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  PrintImportAims();
  benchmark::Shutdown();
  return 0;
}
