/*
 * Reads one conversation's messages from SQLite: counts, slices, ends and positions, with optional
 * time and content filters. For turns a query into sets of conditions, the sides, which the
 * readers join to a table. CountWithKeys chooses between a plain count, reading rows, and the
 * search index; the index route lists candidate ids, keeps those among the conversation's places
 * and confirms them with LIKE where the phrase alone does not decide. A search's count comes with
 * keys sorted by time and id, which ReadKeys can page through. Parallel parts share atomic flags
 * and write to result vectors of their own.
 */
#include "ConversationLog.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <thread>

#include "CandidateStream.h"
#include "ConversationCounts.h"
#include "HistoryKind.h"
#include "HistorySearchIndex.h"
#include "LikePattern.h"
#include "ParallelReads.h"
#include "SearchGramSample.h"
#include "StatementSupport.h"

namespace {

constexpr int kNullColumn = 5;  // the engine's type of a NULL value

// Kind 1 holds the member chats and their notices, except notices with a visitor; the visitor
// kinds hold every chat type but the member chat. Over the log or its counts table.
QString SingleLogKindClause(std::int32_t kind, const QString& table) {
  // The clause goes behind a side's condition, hence the leading " and ". Inside the subquery the
  // log's columns carry the table's name, since a bare name is looked up in visitor first; so the
  // name given must be that of the table the side is run over.
  if (kind == HistoryKind::kSingle)
    return QStringLiteral(
               " and (chat_type=1 or chat_type=2) and not (chat_type=2 and exists (select 1 from "
               "visitor where visitor.id in (%1.sender,%1.recver)))")
        .arg(table);
  return QStringLiteral(" and chat_type<>1");
}

// Reads by position: columns 0 to 7 must match the lists the constructor chooses, and db must
// stand on a row.
LogRow ReadLogRow(const CSqlite& db) {
  LogRow row;
  row.id = db.GetIntAt(0);
  row.sender = db.GetIntAt(1);
  row.receiver = db.GetIntAt(2);
  row.style = db.GetTextAt(3);
  row.chatType = db.GetIntAt(4);
  row.content = db.GetTextAt(5);
  row.time = db.GetInt64At(6);
  row.messageType = static_cast<std::int32_t>(db.GetInt64At(7));
  return row;
}

}  // namespace

// Both lists have eight columns in one order, with a constant 0 for the receiver and chat type of
// the group log, so that ReadLogRow serves both tables. The body tests m_table because table has
// already been moved from.
ConversationLog::ConversationLog(QString table) : m_table(std::move(table)) {
  m_columns = m_table == u"singlelog"
                  ? QStringLiteral("id,sender,recver,style,chat_type,content,logtime,message_type")
                  : QStringLiteral(
                        "id,sender,0 as recver,style,0 as chat_type,content,logtime,"
                        "message_type");
}

// Works out all conditions up front, so that the const readers only choose among them. m_sides
// follows the candidates plan when searching, m_readSides tests each row, m_unsearchedSides keeps
// just the time filter, and m_countedSides has no filter. m_readSides and m_unsearchedSides stay
// empty without a search. A kind that belongs to neither log gives nothing.
std::optional<ConversationLog> ConversationLog::For(const HistoryQuery& query, bool withSearch) {
  if (!HistoryKind::IsSingleLog(query.kind) && !HistoryKind::IsMultiLog(query.kind))
    return std::nullopt;
  const QString table = HistoryKind::IsMultiLog(query.kind) ? QStringLiteral("multilogatt")
                                                            : QStringLiteral("singlelog");
  // The sides over the log or its counts, each with the extra conditions.
  const auto sides = [&](const QString& over, const SqlClause& extra) -> std::vector<Side> {
    const auto side = [&](QString where, SqlParams params) {
      // Parameters are bound by position, so the extra ones follow the side's own just as
      // extra.text follows where.
      params.insert(params.end(), extra.params.begin(), extra.params.end());
      return Side{where + extra.text, std::move(params)};
    };
    if (HistoryKind::IsMultiLog(query.kind))
      return {side(QStringLiteral("multilog_id=?"), {query.id})};
    const QString kindClause = SingleLogKindClause(query.kind, over);
    // The second side leaves out the rows the first one has (a note to oneself).
    return {side(QStringLiteral("sender=?") + kindClause, {query.id}),
            side(QStringLiteral("recver=? and sender<>?") + kindClause, {query.id, query.id})};
  };
  const bool searching = withSearch && !query.contentFilter.isEmpty();
  const bool exact = searching && SearchIndexDecides(table, query.contentFilter);
  const auto filtered = [&](std::optional<SearchPlan> plan) {
    SqlClause filters = MakeTimeFilter(query.time);
    if (plan) filters.Append(MakeContentSearch(table, query.contentFilter, *plan));
    return sides(table, filters);
  };
  ConversationLog log(table);
  log.m_sides = filtered(searching ? std::optional(SearchPlan::kCandidates) : std::nullopt);
  if (searching) log.m_readSides = filtered(SearchPlan::kReadEachRow);
  if (searching && IsHistorySearchReady(table)) {
    // When the index decides the whole text, that text is looked up itself and no window is
    // needed.
    std::optional<std::pair<QString, int>> window =
        exact ? std::nullopt : SearchIndexWindow(table, query.contentFilter);
    // The rarest pair instead, where the sample has it in hardly more messages than the window:
    // its look-up reads one list of the index where the window's reads two and their positions
    // (about twice as long), which outweighs confirming the few more candidates it gives.
    if (window) {
      const std::optional<std::pair<QString, int>> pair =
          SearchGramSample::RarestWindow(table, query.contentFilter, 2);
      // Scaled to compare in whole numbers: at a percentage of 120, a pair held by 1200 messages
      // would still replace a window held by 1000, as 120000 <= 120000.
      if (pair && pair->second * 100 <= window->second * kPairOverWindowPercent) window = pair;
    }
    // A window is only a piece of the text, so its phrase can list messages that lack the rest.
    // That is why the LIKE pattern below is made from the whole filter and not from this.
    const QString asked = window ? window->first : query.contentFilter;
    log.m_matchPhrase = SearchMatchPhrase(asked);
    log.m_phraseDecides = exact;
    if (log.m_matchPhrase) {
      const std::optional<int> holding =
          window ? std::optional(window->second) : SearchGramSample::RowsHolding(table, asked);
      const std::optional<int> sampled = SearchGramSample::SampledRows(table);
      // If either figure is missing this stays false, and CountCandidates then lists the ids
      // before it reads any places.
      log.m_placesAtOnce = holding && sampled && *holding * kDenseShare >= *sampled;
    }
    log.m_likePattern = LikeContainsPattern(query.contentFilter);
  }
  // For the steps where the index's ids already stand for the search: no content condition, but
  // the time filter still applies.
  if (searching) log.m_unsearchedSides = filtered(std::nullopt);
  log.m_countedSides = sides(ConversationCountsTable(table), {});
  // Tells OverSides that the count kept beside the log, which knows no filters, cannot answer.
  log.m_filtered = searching || query.time.from || query.time.to;
  log.m_countReadsEachRow =
      searching && !(SearchMatchPhrase(query.contentFilter) && IsHistorySearchReady(table));
  return log;
}

// Asks the counts table without time or content conditions, so even during a search this is the
// size of the whole conversation. Gives nothing when there is no such table, and callers must have
// another way.
std::optional<std::int64_t> ConversationLog::StoredCount(CSqlite& db) const {
  if (!HasConversationCounts(db, m_table)) return std::nullopt;
  return Combined(db, QStringLiteral("sum(n)"), ConversationCountsTable(m_table), m_countedSides,
                  {}, Combine::kCount);
}

// Returns a reference to one of the two members, and CountWithKeys compares its address to learn
// which was chosen, so returning a copy would break that test. An unknown size falls to m_sides.
const std::vector<ConversationLog::Side>& ConversationLog::SidesFor(CSqlite& db) const {
  if (m_readSides.empty()) return m_sides;
  // Reading a small conversation row by row costs less than gathering the index's candidates.
  const std::optional<std::int64_t> size = StoredCount(db);
  if (size && *size <= kReadEachRowUpTo) return m_readSides;
  return m_sides;
}

// Appends to rows and leaves what they already hold. UNION ALL keeps duplicates, so the sides must
// not overlap; the second side's sender<>? sees to that. The extra clause is repeated in each
// side, so its parameters are too, ahead of the one limit and offset.
bool ConversationLog::Read(CSqlite& db, const SqlClause& extra, bool descending,
                           std::int32_t offset, std::int32_t limit, std::vector<LogRow>& rows,
                           Order order) const {
  QString sql;
  SqlParams params;
  for (const Side& side : SidesFor(db)) {
    if (!sql.isEmpty()) sql += QStringLiteral(" UNION ALL ");
    sql += QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
               .arg(m_columns, m_table, side.where, extra.text);
    params.insert(params.end(), side.params.begin(), side.params.end());
    params.insert(params.end(), extra.params.begin(), extra.params.end());
  }
  // The sides arrive in index order and are merged; the page stops the merge.
  const QString direction = descending ? QStringLiteral(" DESC") : QString();
  // The id settles the order of messages with the same time; without it, slices cut by offset
  // could repeat or miss some of them.
  sql += order == Order::kTime ? QStringLiteral(" ORDER BY logtime%1,id%1").arg(direction)
                               : QStringLiteral(" ORDER BY id%1").arg(direction);
  sql += QStringLiteral(" LIMIT ? OFFSET ?");
  params.emplace_back(limit);
  params.emplace_back(offset);
  if (!RunQuery(db, sql, params)) return false;
  while (db.NextRow() == 0)
    rows.push_back(ReadLogRow(db));
  return true;
}

// Runs one scalar subquery for each side in a single statement. ifnull makes a side without rows
// count as 0, as one NULL would make the whole sum NULL. Sides giving 12 and 30 yield 42 as a
// count and 30 as a newest id.
std::optional<std::int64_t> ConversationLog::Combined(CSqlite& db, const QString& aggregate,
                                                      const QString& table,
                                                      const std::vector<Side>& sides,
                                                      const SqlClause& extra,
                                                      Combine combine) const {
  QStringList parts;
  SqlParams params;
  for (const Side& side : sides) {
    parts << QStringLiteral("ifnull((SELECT %1 FROM %2 WHERE %3%4),0)")
                 .arg(aggregate, table, side.where, extra.text);
    params.insert(params.end(), side.params.begin(), side.params.end());
    params.insert(params.end(), extra.params.begin(), extra.params.end());
  }
  QString expression = parts.join(u'+');
  // With a single argument SQLite's max is an aggregate, so the scalar form is used for two or
  // more sides only.
  if (combine == Combine::kMaxId && parts.size() > 1)
    expression = QStringLiteral("max(%1)").arg(parts.join(u','));
  if (!RunQuery(db, QStringLiteral("SELECT ") + expression, params)) return std::nullopt;
  if (db.NextRow() != 0) return 0;
  return db.GetInt64At(0);
}

std::optional<std::int64_t> ConversationLog::OverSides(CSqlite& db, Combine combine,
                                                       const SqlClause& extra) const {
  if (combine == Combine::kMaxId)
    return Combined(db, QStringLiteral("max(id)"), m_table, m_sides, extra, combine);
  // Without filters the count is the one kept beside the log.
  if (!m_filtered && extra.text.isEmpty()) {
    if (const std::optional<std::int64_t> stored = StoredCount(db)) return stored;
  }
  return Combined(db, QStringLiteral("count(*)"), m_table, SidesFor(db), extra, combine);
}

// Counts a search by intersecting the index's ids with the conversation's places. Needs
// m_matchPhrase to be set, which CountWithKeys checks. The order matters: the list decides whether
// the places are worth reading at all.
std::optional<ConversationLog::Counted> ConversationLog::CountCandidates(CSqlite& db) const {
  if (m_placesAtOnce && !m_phraseDecides && CanReadInParts(db)) return CountStreamed(db);
  // Where the sample says the ids are many, the index's ids (on the caller's connection) and
  // the places of the halves of each side of the conversation are read at once, each on a
  // connection of its own. The places are given up as soon as the ids turn out few.
  std::vector<Side> placeSides = m_unsearchedSides;
  if (m_placesAtOnce) {
    std::optional<std::vector<Side>> halves = PlaceParts(db);
    if (!halves) return std::nullopt;
    placeSides = std::move(*halves);
  }
  std::vector<std::int32_t> candidates;  // ascending once read
  std::vector<std::vector<LogKey>> sidePlaces(placeSides.size());
  std::atomic<bool> placesNeeded{true};
  const int sideParts = m_placesAtOnce ? static_cast<int>(placeSides.size()) : 0;
  const auto read = [&](CSqlite& connection, int part) {
    if (part > 0) {
      const auto side = static_cast<std::size_t>(part - 1);
      return ReadPlaces(connection, placesNeeded, placeSides[side], sidePlaces[side]);
    }
    const bool listed = ListCandidates(connection, candidates);
    // A failed list lowers the flag as well, so the place readers stop instead of finishing work
    // whose result is dropped.
    if (!listed || FewCandidates(connection, candidates.size())) placesNeeded = false;
    return listed;
  };
  if (!ReadInParts(db, sideParts + 1, read)) return std::nullopt;
  // Few candidates are looked up one by one, which costs less than reading the conversation's
  // places.
  if (!placesNeeded) return ReadCandidates(db, candidates);
  // When nothing was read alongside the list, the places are read now, one side after the other on
  // the caller's connection.
  if (sideParts == 0) {
    for (std::size_t side = 0; side < placeSides.size(); ++side) {
      if (!ReadPlaces(db, placesNeeded, placeSides[side], sidePlaces[side])) return std::nullopt;
    }
  }
  // The index lists matches from the whole log, the places come from this conversation only.
  // Candidates 3, 8 and 15 against places with ids 8, 9 and 15 leave 8 and 15.
  const std::function<bool(std::int32_t)> listed = IdSet(candidates);
  auto keys = std::make_shared<std::vector<LogKey>>();
  for (const std::vector<LogKey>& places : sidePlaces) {
    std::copy_if(places.begin(), places.end(), std::back_inserter(*keys),
                 [&listed](const LogKey& key) { return listed(key.id); });
  }
  if (!m_phraseDecides) {
    std::optional<std::vector<LogKey>> confirmed = Confirmed(db, *keys);
    if (!confirmed) return std::nullopt;
    *keys = std::move(*confirmed);
  }
  std::sort(keys->begin(), keys->end());
  // Braced initialisers are evaluated left to right, so the size is taken before the pointer is
  // moved; the same form is used in the other counting methods.
  return Counted{static_cast<std::int32_t>(keys->size()), std::move(keys)};
}

// Lists the ids of the whole log that match the phrase, sorted ascending on success. Given a
// stream, it also hands them on in runs while still reading, so other parts can begin before the
// list is complete.
bool ConversationLog::ListCandidates(CSqlite& db, std::vector<std::int32_t>& candidates,
                                     CandidateStream* stream) const {
  if (!RunQuery(db, QStringLiteral("SELECT docid FROM %1_search WHERE grams MATCH ?").arg(m_table),
                {*m_matchPhrase}))
    return false;
  int rc = 0;
  std::size_t handed = 0;
  const auto handOver = [&] {
    stream->Add(std::span(candidates).subspan(handed));
    handed = candidates.size();
  };
  while ((rc = db.NextRow()) == 0) {
    candidates.push_back(db.GetIntAt(0));
    if (stream && candidates.size() - handed == kHandOverIds) {
      // Breaking here leaves rc at 0, so a stopped listing returns false below and its partial
      // list is not taken for a full one.
      if (stream->Stopped()) break;
      handOver();
    }
  }
  db.Finalize();
  // 101 is SQLITE_DONE; with any other code the list was cut short.
  if (rc != 101) return false;
  // The last run must go out before the sort, because handed is a position in the order of
  // reading.
  if (stream) handOver();
  if (!std::is_sorted(candidates.begin(), candidates.end()))
    std::sort(candidates.begin(), candidates.end());
  return true;
}

// Looks at needed before each row. When another thread lowers it, the reading ends early and still
// returns true, so a caller must check the flag before it uses places. False means a database
// error.
bool ConversationLog::ReadPlaces(CSqlite& db, const std::atomic<bool>& needed, const Side& side,
                                 std::vector<LogKey>& places) const {
  if (!needed) return true;
  if (!RunQuery(db, QStringLiteral("SELECT logtime,id FROM %1 WHERE %2").arg(m_table, side.where),
                side.params))
    return false;
  int rc = 0;
  while (needed && (rc = db.NextRow()) == 0)
    places.push_back({db.GetInt64At(0), db.GetIntAt(1)});
  db.Finalize();
  return !needed || rc == 101;
}

// Looks the candidates up by id, a batch at a time so that no statement holds more than
// kConfirmBatch id placeholders. Each batch is run against every unsearched side, which drops ids
// of other conversations or outside the time filter. LIKE is added only where the phrase does not
// decide. As the sides do not overlap, no key comes twice.
std::optional<ConversationLog::Counted> ConversationLog::ReadCandidates(
    CSqlite& db, const std::vector<std::int32_t>& candidates) const {
  auto keys = std::make_shared<std::vector<LogKey>>();
  for (std::size_t first = 0; first < candidates.size(); first += kConfirmBatch) {
    const std::size_t end = std::min(first + kConfirmBatch, candidates.size());
    SqlClause extra{QStringLiteral(" and id IN (%1)")
                        .arg(SqlPlaceholders(static_cast<std::int32_t>(end - first))),
                    {}};
    for (std::size_t i = first; i < end; ++i)
      extra.params.emplace_back(candidates[i]);
    if (!m_phraseDecides)
      extra.Append({QStringLiteral(" and content like ? ESCAPE '\\'"), {m_likePattern}});
    for (const Side& side : m_unsearchedSides) {
      SqlParams params = side.params;
      params.insert(params.end(), extra.params.begin(), extra.params.end());
      if (!RunQuery(db,
                    QStringLiteral("SELECT logtime,id FROM %1 WHERE %2%3")
                        .arg(m_table, side.where, extra.text),
                    params))
        return std::nullopt;
      int rc = 0;
      while ((rc = db.NextRow()) == 0)
        keys->push_back({db.GetInt64At(0), db.GetIntAt(1)});
      db.Finalize();
      if (rc != 101) return std::nullopt;
    }
  }
  std::sort(keys->begin(), keys->end());
  return Counted{static_cast<std::int32_t>(keys->size()), std::move(keys)};
}

// Few is measured against the whole conversation's stored size. Without that size the answer is
// false, and the callers carry on with the places.
bool ConversationLog::FewCandidates(CSqlite& db, std::size_t candidates) const {
  const std::optional<std::int64_t> size = StoredCount(db);
  return size && static_cast<std::int64_t>(candidates) * kDenseShare < *size;
}

// Cuts each side in two at the middle of the time span, giving four parts for a one-to-one log and
// two for a group. For a span of 100 to 201 the middle is 100 + 101 / 2 = 150, and a message at
// 150 falls in the first half only.
std::optional<std::vector<ConversationLog::Side>> ConversationLog::PlaceParts(CSqlite& db) const {
  const std::optional<std::pair<std::int64_t, std::int64_t>> span = TimeSpan(db);
  if (!span) return std::nullopt;
  const std::int64_t middle = span->first + (span->second - span->first) / 2;
  std::vector<Side> parts;
  for (const Side& side : m_unsearchedSides) {
    for (const QLatin1String half :
         {QLatin1String(" and logtime<=?"), QLatin1String(" and logtime>?")}) {
      Side part{side.where + half, side.params};
      part.params.emplace_back(middle);
      parts.push_back(std::move(part));
    }
  }
  return parts;
}

std::optional<ConversationLog::Counted> ConversationLog::CountStreamed(CSqlite& db) const {
  // The index's ids on the caller's connection, the places of each half of each side on a
  // connection of their own; every part then confirms the listed ids that are the
  // conversation's, run by run, while the index still lists. The places are given up as soon
  // as the ids turn out few, and those are read one by one instead.
  const std::optional<std::vector<Side>> placeParts = PlaceParts(db);
  if (!placeParts) return std::nullopt;
  const int places = static_cast<int>(placeParts->size());
  // Two processors are left to the list's thread and the rest of the machine: with a part on
  // every processor the list, which the count waits for, took up to twice as long.
  const int parts = std::max(
      places + 1, std::min(static_cast<int>(std::thread::hardware_concurrency()) - kProcessorsLeft,
                           kMostConfirmParts));
  CandidateStream stream(places);
  std::atomic<bool> placesNeeded{true};
  // Kept apart from placesNeeded, which a failure lowers too; only a complete short list may go on
  // to ReadCandidates.
  std::atomic<bool> fewIds{false};
  std::vector<std::int32_t> candidates;
  // Each part writes to its own vector, so no lock is needed; they are joined once ReadInParts has
  // returned.
  std::vector<std::vector<LogKey>> kept(static_cast<std::size_t>(parts));
  const auto work = [&](CSqlite& connection, int part) {
    bool ok = true;
    if (part == 0) {
      ok = ListCandidates(connection, candidates, &stream);
      stream.EndList();
      if (ok && FewCandidates(connection, candidates.size())) {
        fewIds = true;
        placesNeeded = false;
        stream.Stop();
      }
    } else if (part <= places) {
      std::vector<LogKey> keys;
      ok = ReadPlaces(connection, placesNeeded, (*placeParts)[static_cast<std::size_t>(part - 1)],
                      keys);
      std::vector<std::int32_t> ids;
      ids.reserve(keys.size());
      for (const LogKey& key : keys)
        ids.push_back(key.id);
      // The flag is tested again because ReadPlaces returns true for a reading given up half-way,
      // and an incomplete side would lose matches.
      if (ok && placesNeeded) stream.AddSide(ids);
    }
    // Each part comes here once its own reading is done, the list's part included, and confirms
    // runs until the stream gives no more.
    while (ok) {
      const std::optional<std::vector<std::int32_t>> run = stream.Next();
      if (!run) break;
      ok = ConfirmIds(connection, *run, kept[static_cast<std::size_t>(part)]);
    }
    // One failure ends the rest: the lowered flag stops the place readers at their next row, and
    // the stopped stream makes ListCandidates break off at its next hand-over.
    if (!ok) {
      placesNeeded = false;
      stream.Stop();
    }
    return ok;
  };
  if (!ReadInParts(db, parts, work)) return std::nullopt;
  // Whatever was confirmed up to then is dropped, and the complete candidate list is looked up
  // afresh.
  if (fewIds) return ReadCandidates(db, candidates);
  auto keys = std::make_shared<std::vector<LogKey>>();
  for (const std::vector<LogKey>& part : kept)
    keys->insert(keys->end(), part.begin(), part.end());
  std::sort(keys->begin(), keys->end());
  return Counted{static_cast<std::int32_t>(keys->size()), std::move(keys)};
}

// hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 1.
int ConversationLog::ConfirmParts() {
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostConfirmParts);
}

// Tests the text alone, without any side, so the ids must already belong to the conversation and
// its time filter. The pattern is bound last because its placeholder follows the batch's ids.
bool ConversationLog::ConfirmIds(CSqlite& db, std::span<const std::int32_t> ids,
                                 std::vector<LogKey>& keys) const {
  for (std::size_t first = 0; first < ids.size(); first += kConfirmBatch) {
    const std::span<const std::int32_t> batch =
        ids.subspan(first, std::min(kConfirmBatch, ids.size() - first));
    SqlParams params;
    for (const std::int32_t id : batch)
      params.emplace_back(id);
    params.emplace_back(m_likePattern);
    if (!RunQuery(db,
                  QStringLiteral("SELECT logtime,id FROM %1 WHERE id IN (%2) AND content like ? "
                                 "ESCAPE '\\'")
                      .arg(m_table, SqlPlaceholders(static_cast<std::int32_t>(batch.size()))),
                  params))
      return false;
    int rc = 0;
    while ((rc = db.NextRow()) == 0)
      keys.push_back({db.GetInt64At(0), db.GetIntAt(1)});
    db.Finalize();
    if (rc != 101) return false;
  }
  return true;
}

// The result is in id order within each part and not in time order; CountCandidates sorts it
// afterwards.
std::optional<std::vector<LogKey>> ConversationLog::Confirmed(
    CSqlite& db, const std::vector<LogKey>& keys) const {
  // Read in id order, the order of the log's pages, so that each page is read once; in parts
  // of consecutive ids at once where they are many.
  std::vector<std::int32_t> ids;
  ids.reserve(keys.size());
  for (const LogKey& key : keys)
    ids.push_back(key.id);
  std::sort(ids.begin(), ids.end());
  const int parts = ids.size() < kConfirmInPartsFrom ? 1 : ConfirmParts();
  std::vector<std::vector<LogKey>> kept(static_cast<std::size_t>(parts));
  const auto confirm = [&](CSqlite& connection, int part) {
    // Each part ends where the next begins, so no id is missed or read twice: 10 ids in 3 parts
    // are cut into [0, 3), [3, 6) and [6, 10).
    const std::size_t from = ids.size() * static_cast<std::size_t>(part) / parts;
    const std::size_t to = ids.size() * static_cast<std::size_t>(part + 1) / parts;
    return ConfirmIds(connection, std::span(ids).subspan(from, to - from),
                      kept[static_cast<std::size_t>(part)]);
  };
  if (!ReadInParts(db, parts, confirm)) return std::nullopt;
  std::vector<LogKey> all;
  for (const std::vector<LogKey>& part : kept)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Reads the keys of all rows that meet the sides' conditions on the one connection. An error
// part-way gives nothing, not a count that is too low.
std::optional<ConversationLog::Counted> ConversationLog::GatherKeys(
    CSqlite& db, const std::vector<Side>& sides) const {
  auto keys = std::make_shared<std::vector<LogKey>>();
  for (const Side& side : sides) {
    if (!RunQuery(db, QStringLiteral("SELECT logtime,id FROM %1 WHERE %2").arg(m_table, side.where),
                  side.params))
      return std::nullopt;
    int rc = 0;
    while ((rc = db.NextRow()) == 0)
      keys->push_back({db.GetInt64At(0), db.GetIntAt(1)});
    db.Finalize();
    if (rc != 101) return std::nullopt;
  }
  std::sort(keys->begin(), keys->end());
  return Counted{static_cast<std::int32_t>(keys->size()), std::move(keys)};
}

std::optional<ConversationLog::Counted> ConversationLog::GatherKeysInParts(
    CSqlite& db, const std::vector<Side>& sides) const {
  const int parts = ConfirmParts();
  // With one processor, or where the database cannot be read in parts, the single-connection way
  // gives the same result.
  if (parts <= 1 || !CanReadInParts(db)) return GatherKeys(db, sides);
  const std::optional<std::pair<std::int64_t, std::int64_t>> span = TimeSpan(db);
  if (!span) return std::nullopt;
  const auto [oldest, newest] = *span;
  // Each side in slices of its time span, (low, high], the first from below the oldest.
  const std::int64_t slices = std::int64_t{parts} * kSlicesPerPart;
  std::vector<Side> pieces;
  for (const Side& side : sides) {
    for (std::int64_t slice = 0; oldest <= newest && slice < slices; ++slice) {
      // For times 100 to 109 in 4 slices the bounds are 99, 101, 104, 106 and 109. Starting one
      // below the oldest keeps the message at 100, since the lower bound is exclusive, and the
      // last bound is the newest time itself.
      const std::int64_t low = oldest - 1 + (newest - oldest + 1) * slice / slices;
      const std::int64_t high = oldest - 1 + (newest - oldest + 1) * (slice + 1) / slices;
      // A span with fewer distinct times than slices gives some empty ones: 100 to 101 in 4 slices
      // leaves just (99, 100] and (100, 101].
      if (high <= low) continue;
      Side piece{side.where + QStringLiteral(" and logtime>? and logtime<=?"), side.params};
      piece.params.emplace_back(low);
      piece.params.emplace_back(high);
      pieces.push_back(std::move(piece));
    }
  }
  // The parts take the slices in turn; a part that fails (or whose count was stopped) stops
  // the others at their next slice.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> going{true};
  std::vector<std::vector<LogKey>> kept(static_cast<std::size_t>(parts));
  const auto read = [&](CSqlite& connection, int part) {
    for (std::size_t piece = next++; going && piece < pieces.size(); piece = next++) {
      if (!ReadPlaces(connection, going, pieces[piece], kept[static_cast<std::size_t>(part)])) {
        going = false;
        return false;
      }
    }
    // ReadPlaces returns true for a reading that was given up, so the flag is what tells a
    // finished part from an interrupted one.
    return going.load();
  };
  if (!ReadInParts(db, parts, read)) return std::nullopt;
  auto keys = std::make_shared<std::vector<LogKey>>();
  for (const std::vector<LogKey>& part : kept)
    keys->insert(keys->end(), part.begin(), part.end());
  std::sort(keys->begin(), keys->end());
  return Counted{static_cast<std::int32_t>(keys->size()), std::move(keys)};
}

// m_readSides is filled only for a search, so its being empty means there are no keys to gather,
// and the count comes back with a null pointer. Otherwise the sides SidesFor picked choose the
// way: a small conversation gets m_readSides, fails both address tests and is read row by row.
std::optional<ConversationLog::Counted> ConversationLog::CountWithKeys(CSqlite& db) const {
  if (!m_readSides.empty()) {
    const std::vector<Side>& sides = SidesFor(db);
    if (m_matchPhrase && &sides == &m_sides) return CountCandidates(db);
    // A long conversation whose search reads every row is read on several processors at once.
    if (m_countReadsEachRow && &sides == &m_sides) return GatherKeysInParts(db, sides);
    return GatherKeys(db, sides);
  }
  const std::optional<std::int64_t> count = OverSides(db, Combine::kCount, {});
  if (!count) return std::nullopt;
  return Counted{static_cast<std::int32_t>(*count), nullptr};
}

std::optional<std::int32_t> ConversationLog::Count(CSqlite& db) const {
  const std::optional<Counted> counted = CountWithKeys(db);
  if (!counted) return std::nullopt;
  return counted->count;
}

// keys must be sorted by time and id, as the counting methods leave them. With 45 keys, start 40
// and limit 20 the end is 45 and five rows are read. A start outside the keys succeeds with no
// rows. IN returns rows in no set order, hence the ORDER BY.
bool ConversationLog::ReadKeys(CSqlite& db, const std::vector<LogKey>& keys, std::int32_t start,
                               std::int32_t limit, std::vector<LogRow>& rows) const {
  const auto size = static_cast<std::int32_t>(keys.size());
  const std::int32_t end = std::min(start + limit, size);
  if (start < 0 || start >= end) return true;
  SqlParams ids;
  for (std::int32_t i = start; i < end; ++i)
    ids.emplace_back(keys[static_cast<std::size_t>(i)].id);
  if (!RunQuery(db,
                QStringLiteral("SELECT %1 FROM %2 WHERE id IN (%3) ORDER BY logtime,id")
                    .arg(m_columns, m_table, SqlPlaceholders(end - start)),
                ids))
    return false;
  while (db.NextRow() == 0)
    rows.push_back(ReadLogRow(db));
  return true;
}

// 0 means that no message fits the sides; nothing means that the query failed.
std::optional<std::int64_t> ConversationLog::NewestId(CSqlite& db) const {
  return OverSides(db, Combine::kMaxId, {});
}

// total must be the count under the same filters, since it places the slice from the far end. With
// a total of 45, start 0 and limit 20 leave 25 rows behind the slice, so it is read forwards;
// start 40 has 0 behind it, so five rows are read backwards from offset 0. This keeps the number
// of rows SQLite steps over small.
bool ConversationLog::ReadSlice(CSqlite& db, std::int32_t start, std::int32_t limit,
                                std::int32_t total, std::vector<LogRow>& rows) const {
  const std::int32_t end = std::min(start + limit, total);
  if (start >= end) return true;
  const std::int32_t fromEnd = total - end;
  if (fromEnd >= start) return Read(db, {}, false, start, end - start, rows);
  const std::size_t first = rows.size();
  if (!Read(db, {}, true, fromEnd, end - start, rows)) return false;
  // Turns only the rows added here back into ascending order; what the caller already had stays in
  // place.
  std::reverse(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end());
  return true;
}

// Leaves the rows newest first, unlike ReadSlice. A maxId of 0 or below sets no bound.
bool ConversationLog::ReadNewest(CSqlite& db, std::int32_t limit, std::int64_t maxId, Order order,
                                 std::vector<LogRow>& rows) const {
  SqlClause extra;
  if (maxId > 0) extra = {QStringLiteral(" and id<=?"), {maxId}};
  return Read(db, extra, true, 0, limit, rows, order);
}

// The oldest and newest times over all sides, found without the content search, so during a search
// the span can be wider than the matches. Nothing means a failed query, whereas a conversation
// without rows gives {1, 0}.
std::optional<std::pair<std::int64_t, std::int64_t>> ConversationLog::TimeSpan(CSqlite& db) const {
  QStringList parts;
  SqlParams params;
  for (const Side& side : m_unsearchedSides.empty() ? m_sides : m_unsearchedSides) {
    // Separate subqueries, because SQLite can take a minimum or maximum straight from the end of
    // an index only when it is the sole aggregate.
    for (const char* aggregate : {"min", "max"}) {
      parts << QStringLiteral("(SELECT %1(logtime) FROM %2 WHERE %3)")
                   .arg(QLatin1String(aggregate), m_table, side.where);
      params.insert(params.end(), side.params.begin(), side.params.end());
    }
  }
  if (!RunQuery(db, QStringLiteral("SELECT ") + parts.join(u','), params) || db.NextRow() != 0)
    return std::nullopt;
  std::optional<std::pair<std::int64_t, std::int64_t>> span;
  for (int column = 0; column + 1 < parts.size(); column += 2) {
    // A side without rows gives NULL, which would read as time 0 and stretch the span back to it.
    if (db.GetTypeAt(column) == kNullColumn) continue;
    const std::int64_t oldest = db.GetInt64At(column);
    const std::int64_t newest = db.GetInt64At(column + 1);
    span = span ? std::pair(std::min(span->first, oldest), std::max(span->second, newest))
                : std::pair(oldest, newest);
  }
  db.Finalize();
  // Oldest above newest marks an empty span, and the callers' oldest <= newest tests then skip
  // their loops.
  return span ? span : std::pair<std::int64_t, std::int64_t>{1, 0};
}

// Adds up to limit messages that come before below, or the newest ones without it, in ascending
// order. They are gathered in found first, so a failure leaves rows untouched.
bool ConversationLog::ReadOlderThan(CSqlite& db, const std::optional<LogKey>& below,
                                    std::int32_t limit, std::vector<LogRow>& rows) const {
  const std::optional<std::pair<std::int64_t, std::int64_t>> span = TimeSpan(db);
  if (!span) return false;
  const auto [oldest, newest] = *span;
  // Windows of time (low, high] from the newest back, each twice as long as the one before, so
  // that a side with few matches is read only as far back as the other side's matches reach.
  std::vector<LogRow> found;
  std::int64_t high = below ? below->time : newest;
  std::int64_t width = kFirstWalkWindow;
  for (bool first = true; oldest <= newest; first = false) {
    // Were the first width 100 and high 1000, the windows would be (900, 1000], (700, 900] and
    // (300, 700]. They touch without overlapping, so found stays in order from newest to oldest.
    const std::int64_t low = high - width;
    SqlClause extra;
    // Only the first window needs the exact bound, which admits messages of the same time with a
    // smaller id. The plain logtime<=? is needed beside it, as id<? alone would let in later
    // messages with smaller ids.
    if (first && below)
      extra = {QStringLiteral(" and logtime<=? and (logtime<? or id<?)"),
               {below->time, below->time, below->id}};
    else
      extra = {QStringLiteral(" and logtime<=?"), {high}};
    extra.Append({QStringLiteral(" and logtime>?"), {low}});
    if (!Read(db, extra, true, 0, limit - static_cast<std::int32_t>(found.size()), found))
      return false;
    // The comparison with oldest is strict: the lower bound is exclusive, so when low equals
    // oldest the messages at that time are still to be read.
    if (static_cast<std::int32_t>(found.size()) >= limit || low < oldest) break;
    high = low;
    width *= 2;
  }
  // found runs from newest to oldest, so it is added in reverse.
  rows.insert(rows.end(), found.rbegin(), found.rend());
  return true;
}

// Nothing is returned both for an empty conversation and for a failed read.
std::optional<LogRow> ConversationLog::ReadEnd(CSqlite& db, bool newest) const {
  std::vector<LogRow> rows;
  if (!Read(db, {}, newest, 0, 1, rows) || rows.empty()) return std::nullopt;
  return rows.front();
}

// Gives a position counted from 1 in time and id order, or nothing if the target is not in the
// conversation under its filters. The target counts itself through id<=?. With times 10, 20 and 20
// for ids 5, 7 and 9, target 7 counts id 5 and itself, so its position is 2.
std::optional<std::int32_t> ConversationLog::PositionOf(CSqlite& db, std::int32_t target) const {
  std::vector<LogRow> found;
  if (!Read(db, {QStringLiteral(" and id=?"), {target}}, false, 0, 1, found) || found.empty())
    return std::nullopt;
  const SqlClause before{QStringLiteral(" and (logtime<? or (logtime=? and id<=?))"),
                         {found.front().time, found.front().time, target}};
  const std::optional<std::int64_t> position = OverSides(db, Combine::kCount, before);
  if (!position) return std::nullopt;
  return static_cast<std::int32_t>(*position);
}
