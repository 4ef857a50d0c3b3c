#include "ConversationMatches.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "ConversationCounts.h"
#include "HistoryFilters.h"
#include "HistoryKind.h"
#include "HistorySearchIndex.h"
#include "LikePattern.h"
#include "SearchGramSample.h"
#include "StatementSupport.h"

namespace ConversationMatches {
namespace {

const QString kLog = QStringLiteral("singlelog");

// One direction of a conversation, walked through the time index of the side that has fewer
// rows in the log.
struct Direction {
  std::int32_t sender = 0;
  std::int32_t receiver = 0;
  std::int64_t rows = 0;
  bool bySender = true;
};

// A conversation's key as GROUP BY orders it: NULL before every number.
using PairKey = std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>;

PairKey KeyOf(std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
  return a < b ? PairKey{a, b} : PairKey{b, a};
}

std::optional<std::int64_t> OptionalAt(const CSqlite& db, int column) {
  if (db.GetTypeAt(column) == SQLITE_NULL) return std::nullopt;
  return db.GetInt64At(column);
}

bool Newer(const ConversationNewest& a, const ConversationNewest& b) {
  return std::pair(a.time, a.id) > std::pair(b.time, b.id);
}

// The conversations' directions from the counts kept beside the log, keyed by conversation;
// nothing when the database keeps no counts or a conversation has a side that is not a number
// (it cannot be walked), or when it cannot be read.
std::optional<std::map<PairKey, std::vector<Direction>>> ReadDirections(CSqlite& db,
                                                                        std::int64_t& logRows) {
  if (!HasConversationCounts(db, kLog)) return std::nullopt;
  std::set<std::int64_t> visitors;
  if (!RunQuery(db, QStringLiteral("SELECT id FROM visitor"))) return std::nullopt;
  while (db.NextRow() == 0)
    if (db.GetTypeAt(0) == SQLITE_INTEGER) visitors.insert(db.GetInt64At(0));
  struct Counted {
    std::int64_t sender, receiver, chatType, rows;
  };
  std::vector<Counted> counted;
  if (!RunQuery(db, QStringLiteral("SELECT sender,recver,chat_type,n FROM %1")
                        .arg(ConversationCountsTable(kLog))))
    return std::nullopt;
  bool walkable = true;
  while (db.NextRow() == 0) {
    if (db.GetTypeAt(0) != SQLITE_INTEGER || db.GetTypeAt(1) != SQLITE_INTEGER) walkable = false;
    counted.push_back({db.GetInt64At(0), db.GetInt64At(1), db.GetInt64At(2), db.GetInt64At(3)});
  }
  db.Finalize();
  if (!walkable) return std::nullopt;
  std::map<std::int64_t, std::int64_t> sent;
  std::map<std::int64_t, std::int64_t> received;
  std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> directed;
  logRows = 0;
  for (const Counted& row : counted) {
    logRows += row.rows;
    sent[row.sender] += row.rows;
    received[row.receiver] += row.rows;
    if ((row.chatType == 1 || row.chatType == 2) && row.rows > 0 &&
        !visitors.contains(row.sender) && !visitors.contains(row.receiver))
      directed[{row.sender, row.receiver}] += row.rows;
  }
  std::map<PairKey, std::vector<Direction>> pairs;
  for (const auto& [key, rows] : directed) {
    const auto [sender, receiver] = key;
    pairs[KeyOf(sender, receiver)].push_back({static_cast<std::int32_t>(sender),
                                              static_cast<std::int32_t>(receiver), rows,
                                              sent[sender] <= received[receiver]});
  }
  return pairs;
}

// A direction's walk newest-first in chunks of rows read from its time index: the rows at or
// before cursor not read yet, a match found, or none left.
struct Walk {
  const Direction* direction = nullptr;
  std::int64_t cursor = std::numeric_limits<std::int64_t>::max();
  bool done = false;
  std::optional<ConversationNewest> match;
};

// Reads the walk's next chunk of at most rows rows (the rows of its oldest time left for the
// next chunk when the chunk is full, so that no row of one time is split between chunks); its
// newest match becomes the walk's. False on failure (logged).
bool ReadChunk(CSqlite& db, Walk& walk, const QString& text, const SqlClause& time,
               std::int64_t rows, std::int64_t& read) {
  const Direction& direction = *walk.direction;
  const QString walked = direction.bySender ? QStringLiteral("sender") : QStringLiteral("recver");
  const QString other = direction.bySender ? QStringLiteral("recver") : QStringLiteral("sender");
  SqlParams params;
  if (!text.isEmpty()) params.emplace_back(LikeContainsPattern(text));
  params.emplace_back(direction.bySender ? direction.sender : direction.receiver);
  params.emplace_back(direction.bySender ? direction.receiver : direction.sender);
  params.emplace_back(walk.cursor);
  params.insert(params.end(), time.params.begin(), time.params.end());
  params.emplace_back(rows);
  if (!RunQuery(db,
                QStringLiteral("SELECT id,logtime,%1 FROM singlelog INDEXED BY "
                               "singlelog_%2_logtime_type_index WHERE %2=? AND %3=? AND "
                               "(chat_type=1 or chat_type=2) AND logtime<=?%4 ORDER BY logtime "
                               "DESC LIMIT ?")
                    .arg(text.isEmpty() ? QStringLiteral("1")
                                        : QStringLiteral("content LIKE ? ESCAPE '\\'"),
                         walked, other, time.text),
                params))
    return false;
  struct Read {
    std::int64_t id, time;
    bool match;
  };
  std::vector<Read> chunk;
  while (db.NextRow() == 0)
    chunk.push_back({db.GetInt64At(0), db.GetInt64At(1), db.GetIntAt(2) != 0});
  db.Finalize();
  read += static_cast<std::int64_t>(chunk.size());
  const bool full = static_cast<std::int64_t>(chunk.size()) == rows;
  const std::int64_t oldest = chunk.empty() ? 0 : chunk.back().time;
  for (const Read& row : chunk) {
    if (full && row.time == oldest) break;
    if (row.match &&
        (!walk.match || std::pair(row.time, row.id) > std::pair(walk.match->time, walk.match->id)))
      walk.match =
          ConversationNewest{direction.sender, direction.receiver, 0, row.time, row.id, {}};
  }
  walk.done = !full;
  walk.cursor = oldest;
  return true;
}

// Reads the chosen row's kind and text; false on failure (logged).
bool ReadChosen(CSqlite& db, ConversationNewest& row) {
  if (!RunQuery(db, QStringLiteral("SELECT chat_type,content FROM singlelog WHERE id=?"), {row.id}))
    return false;
  if (db.NextRow() == 0) {
    row.chatType = db.GetIntAt(0);
    row.content = db.GetTextAt(1);
  }
  db.Finalize();
  return true;
}

// Each conversation's directions walked newest-first together, in chunks that double, until
// no row left unread in any of them can be newer than the newest match found: a direction
// with no match is read only as far back as the other's match. Nothing on failure (logged) or
// once more than budget rows are read.
std::optional<std::vector<ConversationNewest>> NewestByWalks(
    CSqlite& db, const std::map<PairKey, std::vector<Direction>>& pairs, const QString& text,
    const HistoryTimeRange& time, std::int64_t firstChunk, std::int64_t budget) {
  const SqlClause timeClause = MakeTimeFilter(time);
  std::vector<ConversationNewest> rows;
  std::int64_t read = 0;
  for (const auto& [key, directions] : pairs) {
    std::vector<Walk> walks;
    for (const Direction& direction : directions) {
      Walk walk;
      walk.direction = &direction;
      walks.push_back(walk);
    }
    std::optional<ConversationNewest> newest;
    for (std::int64_t chunk = firstChunk;; chunk *= 2) {
      bool open = false;
      for (Walk& walk : walks) {
        // A walk ends at its first match, or when what is left is older than the newest.
        if (walk.done || walk.match || (newest && walk.cursor < newest->time)) continue;
        if (!ReadChunk(db, walk, text, timeClause, chunk, read) || read > budget)
          return std::nullopt;
        if (walk.match && (!newest || Newer(*walk.match, *newest))) newest = walk.match;
        open = open || !(walk.done || walk.match);
      }
      if (!open) break;
    }
    if (!newest) continue;
    if (!ReadChosen(db, *newest)) return std::nullopt;
    rows.push_back(std::move(*newest));
  }
  return rows;
}

// Every matching row's place read in the table's order (or through the index's candidates),
// the newest of each conversation kept, then those rows read by id.
std::optional<std::vector<ConversationNewest>> NewestByReading(CSqlite& db,
                                                               const SqlClause& filters) {
  struct Newest {
    std::int64_t time = 0;
    std::int64_t id = 0;
  };
  std::map<PairKey, Newest> newest;
  if (!RunQuery(db,
                QStringLiteral("SELECT id,sender,recver,logtime FROM singlelog WHERE (chat_type=1 "
                               "or chat_type=2)%1 AND sender NOT IN (SELECT id FROM visitor) AND "
                               "recver NOT IN (SELECT id FROM visitor)")
                    .arg(filters.text),
                filters.params))
    return std::nullopt;
  while (db.NextRow() == 0) {
    const Newest row{db.GetInt64At(3), db.GetInt64At(0)};
    const auto [at, added] = newest.try_emplace(KeyOf(OptionalAt(db, 1), OptionalAt(db, 2)), row);
    if (!added && std::pair(row.time, row.id) > std::pair(at->second.time, at->second.id))
      at->second = row;
  }
  db.Finalize();
  std::vector<ConversationNewest> rows;
  for (const auto& [key, place] : newest) {
    if (!RunQuery(
            db,
            QStringLiteral(
                "SELECT sender,recver,chat_type,logtime,id,content FROM singlelog WHERE id=?"),
            {place.id}))
      return std::nullopt;
    if (db.NextRow() == 0)
      rows.push_back({db.GetIntAt(0), db.GetIntAt(1), db.GetIntAt(2), db.GetInt64At(3),
                      db.GetInt64At(4), db.GetTextAt(5)});
    db.Finalize();
  }
  return rows;
}

// For a text whose index query is a part of it, the rows of a sample of sampleRows that hold
// that part (as many as its candidates); nothing otherwise.
std::optional<std::int64_t> CandidateHits(const QString& text, std::int64_t sampleRows) {
  const std::optional<std::pair<QString, int>> window = SearchIndexWindow(kLog, text);
  const std::optional<int> sampled = SearchGramSample::SampledRows(kLog);
  if (!window || !sampled || *sampled <= 0) return std::nullopt;
  return static_cast<std::int64_t>(window->second) * sampleRows / *sampled;
}

// The first chunk of a walk: about two matches by the estimate.
std::int64_t FirstChunk(const ListSearchEstimate& estimate) {
  const double share =
      estimate.sampleRows > 0 && estimate.sampleHits > 0
          ? static_cast<double>(estimate.sampleHits) / static_cast<double>(estimate.sampleRows)
          : 1.0 / kListSearchSampleRows;
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(2.0 / share), 4, 1024);
}

// Each multi-person conversation or group walked newest-first in chunks that double, until its
// first match: the newest time of each that has one, newest first, then by id. Nothing on
// failure (logged) or once more than budget rows are read.
std::optional<std::vector<MultiNewest>> MultiByWalks(CSqlite& db,
                                                     const std::vector<std::int64_t>& ids,
                                                     const QString& text,
                                                     const HistoryTimeRange& time,
                                                     std::int64_t firstChunk, std::int64_t budget) {
  const SqlClause timeClause = MakeTimeFilter(time);
  std::vector<MultiNewest> rows;
  std::int64_t read = 0;
  for (const std::int64_t id : ids) {
    std::int64_t cursor = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t chunk = firstChunk;; chunk *= 2) {
      SqlParams params;
      if (!text.isEmpty()) params.emplace_back(LikeContainsPattern(text));
      params.emplace_back(id);
      params.emplace_back(cursor);
      params.insert(params.end(), timeClause.params.begin(), timeClause.params.end());
      params.emplace_back(chunk);
      if (!RunQuery(db,
                    QStringLiteral("SELECT logtime,%1 FROM multilogatt INDEXED BY "
                                   "multilogatt_multilogid_logtime_index WHERE multilog_id=? AND "
                                   "logtime<=?%2 ORDER BY logtime DESC LIMIT ?")
                        .arg(text.isEmpty() ? QStringLiteral("1")
                                            : QStringLiteral("content LIKE ? ESCAPE '\\'"),
                             timeClause.text),
                    params))
        return std::nullopt;
      // The first match read is the newest: what is left is no newer.
      std::int64_t got = 0;
      std::optional<std::int64_t> match;
      while (!match && db.NextRow() == 0) {
        ++got;
        cursor = db.GetInt64At(0);
        if (db.GetIntAt(1) != 0) match = cursor;
      }
      db.Finalize();
      read += got;
      if (read > budget) return std::nullopt;
      if (match) rows.push_back({static_cast<std::int32_t>(id), *match});
      // A full chunk without a match reads on from its oldest time, whose rows it may not have
      // read to the end.
      if (match || got < chunk) break;
    }
  }
  std::ranges::sort(rows, [](const MultiNewest& a, const MultiNewest& b) {
    return a.time != b.time ? a.time > b.time : a.id < b.id;
  });
  return rows;
}

}  // namespace

std::optional<std::vector<ConversationNewest>> NewestOfEach(
    CSqlite& db, const HistoryTimeRange& time, const QString& text,
    std::optional<ListSearchPlan> plan, std::optional<std::int64_t> firstChunk) {
  ListSearchEstimate estimate;
  const std::optional<std::map<PairKey, std::vector<Direction>>> pairs =
      ReadDirections(db, estimate.logRows);
  if (pairs) {
    for (const auto& [key, directions] : *pairs)
      for (const Direction& direction : directions)
        estimate.walkRows.push_back(direction.rows);
  }
  estimate.candidates = SearchMatchPhrase(text) && IsHistorySearchReady(kLog);
  // Without the counts the log's size is unknown: its candidates are read when it has some.
  if (!pairs || !SampleListSearch(db, kLog, text, estimate)) estimate.sampleRows = 0;
  const bool chosen = !plan;
  if (chosen) {
    estimate.candidateHits = CandidateHits(text, estimate.sampleRows);
    plan = pairs
               ? ChooseListSearchPlan(estimate)
               : (estimate.candidates ? ListSearchPlan::kCandidates : ListSearchPlan::kReadEachRow);
  }
  if (*plan == ListSearchPlan::kNewestFirst && pairs) {
    const std::int64_t chunk = firstChunk.value_or(FirstChunk(estimate));
    // Walks that read more than the estimate foretold (the text rarer in some conversations
    // than in the newest messages), or a database without the time indexes (logged), give way
    // to the best plan without them.
    if (std::optional<std::vector<ConversationNewest>> rows = NewestByWalks(
            db, *pairs, text, time, chunk,
            chosen ? ListSearchWalkBudget(estimate) : std::numeric_limits<std::int64_t>::max()))
      return rows;
    estimate.walkRows.clear();
    plan = ChooseListSearchPlan(estimate);
  }
  SqlClause filters = MakeTimeFilter(time);
  filters.Append(MakeContentSearch(
      kLog, text,
      *plan == ListSearchPlan::kCandidates ? SearchPlan::kCandidates : SearchPlan::kReadEachRow));
  return NewestByReading(db, filters);
}

std::optional<std::vector<MultiNewest>> NewestOfEachMulti(CSqlite& db, const HistoryTimeRange& time,
                                                          const QString& text,
                                                          const SqlClause& scope,
                                                          std::optional<ListSearchPlan> plan,
                                                          std::optional<std::int64_t> firstChunk) {
  const QString log = QStringLiteral("multilogatt");
  // The conversations of the scope with their rows, from the counts kept beside the log.
  ListSearchEstimate estimate;
  std::vector<std::int64_t> ids;
  bool walkable = HasConversationCounts(db, log);
  if (walkable) {
    if (!RunQuery(db,
                  QStringLiteral("SELECT multilog_id,n FROM %1 WHERE n>0%2")
                      .arg(ConversationCountsTable(log), scope.text),
                  scope.params))
      return std::nullopt;
    while (db.NextRow() == 0) {
      if (db.GetTypeAt(0) != SQLITE_INTEGER) walkable = false;
      ids.push_back(db.GetInt64At(0));
      estimate.walkRows.push_back(db.GetInt64At(1));
    }
    db.Finalize();
    if (!RunQuery(
            db,
            QStringLiteral("SELECT ifnull(sum(n),0) FROM %1").arg(ConversationCountsTable(log))) ||
        db.NextRow() != 0)
      return std::nullopt;
    estimate.logRows = db.GetInt64At(0);
    db.Finalize();
  }
  if (!walkable) estimate.walkRows.clear();
  estimate.candidates = SearchMatchPhrase(text) && IsHistorySearchReady(log);
  if (!walkable || !SampleListSearch(db, log, text, estimate)) estimate.sampleRows = 0;
  const bool chosen = !plan;
  if (chosen) plan = ChooseListSearchPlan(estimate);
  if (*plan == ListSearchPlan::kNewestFirst && walkable) {
    // As for the one-to-one list: walks that read more than foretold, or that fail (logged),
    // give way to the best plan without them.
    if (std::optional<std::vector<MultiNewest>> rows = MultiByWalks(
            db, ids, text, time, firstChunk.value_or(FirstChunk(estimate)),
            chosen ? ListSearchWalkBudget(estimate) : std::numeric_limits<std::int64_t>::max()))
      return rows;
    estimate.walkRows.clear();
    plan = ChooseListSearchPlan(estimate);
  }
  std::vector<MultiNewest> rows;
  SqlClause filters = MakeTimeFilter(time);
  filters.Append(MakeContentSearch(
      log, text,
      *plan == ListSearchPlan::kCandidates ? SearchPlan::kCandidates : SearchPlan::kReadEachRow));
  filters.Append(scope);
  if (!RunQuery(db,
                QStringLiteral("SELECT multilog_id,max(logtime) AS newest FROM multilogatt WHERE "
                               "1%1 GROUP BY multilog_id ORDER BY newest DESC,multilog_id")
                    .arg(filters.text),
                filters.params))
    return std::nullopt;
  while (db.NextRow() == 0)
    rows.push_back({db.GetIntAt(0), db.GetInt64At(1)});
  db.Finalize();
  return rows;
}

}  // namespace ConversationMatches
