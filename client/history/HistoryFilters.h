#pragma once
// The optional clauses that the history queries share, each a piece of statement text with
// its bound values: the content search and the time span.

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "HistoryRecords.h"
#include "SqlValue.h"

struct SqlClause {
  QString text;  // empty, or starts with " and "
  SqlParams params;
  void Append(const SqlClause& other);
};

// The search of a text anywhere in the column the kind searches (content; filename for files;
// style for system messages and broadcasts; subject for kind 14): a bound LIKE pattern in which
// the text's "\", "_" and "%" stand for themselves and ASCII letters match either case. Empty
// text: no clause.
SqlClause MakeLikeFilter(std::int32_t kind, const QString& text);
// The column that kind's search reads.
QString LikeColumn(std::int32_t kind);
// How a content search finds its rows: by the index's candidates, each row then read by its
// id (kCandidates); or by reading each row of the walk and testing its text, with no use of
// the index (kReadEachRow).
enum class SearchPlan { kCandidates, kReadEachRow };
// The search of a text in the messages of a chat log ("singlelog" or "multilogatt"): the LIKE
// clause, narrowed first to the candidates of the log's search index when the text has a pair
// of characters and the index covers the log; the index alone when its whole phrase finds
// exactly what LIKE finds (SearchIndexDecides). A longer text asks the index only for a part of
// it (SearchIndexWindow), which LIKE then confirms. Every plan finds the same rows.
SqlClause MakeContentSearch(const QString& table, const QString& text,
                            SearchPlan plan = SearchPlan::kCandidates);
// The part of a search text that the log's index is asked for when it is not the whole text:
// for a text of more than four characters, the run of three characters (two pairs in a row)
// that the fewest rows of the log's sample hold (SearchGramSample), with that number of rows;
// nothing otherwise or without a sample. The phrase of a long text costs the index far more
// than the phrase of two pairs and the confirmation of their candidates, also where its pairs
// alone would decide (SearchPhraseIsExact).
std::optional<std::pair<QString, int>> SearchIndexWindow(const QString& table, const QString& text);
// Whether the search of the text in the log asks the index for its whole phrase and its pairs
// alone decide, so that no row is read to confirm it.
bool SearchIndexDecides(const QString& table, const QString& text);
// The time span on logtime; none: no clause.
SqlClause MakeTimeFilter(const HistoryTimeRange& range);
