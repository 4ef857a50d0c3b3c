#pragma once
// The optional clauses that the history queries share, each a piece of statement text with
// its bound values: the content search and the time span.

#include <QString>

#include <cstdint>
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
// of characters and the index covers the log; the index alone when its pairs find exactly what
// LIKE finds (SearchPhraseIsExact). A longer text that LIKE confirms asks the index only for its
// rarest pairs by the log's sample (SearchGramSample), when there is one. Every plan finds the
// same rows.
SqlClause MakeContentSearch(const QString& table, const QString& text,
                            SearchPlan plan = SearchPlan::kCandidates);
// The time span on logtime; none: no clause.
SqlClause MakeTimeFilter(const HistoryTimeRange& range);
