#include "HistoryFilters.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

#include "HistoryKind.h"
#include "HistorySearchIndex.h"
#include "LikePattern.h"
#include "SearchGramSample.h"

namespace {

// A long search that LIKE confirms asks the index for this many of its pairs, the rarest.
constexpr qsizetype kRarestGrams = 2;

// The index query of a search text with a pair: its phrase; for a text of more pairs whose rows
// LIKE confirms anyway, only its rarest pairs by the log's sample, each of which a match holds.
QString IndexQuery(const QString& table, const QString& text, const QString& phrase) {
  if (SearchPhraseIsExact(text)) return phrase;
  QStringList grams = SearchGrams(text).split(u' ', Qt::SkipEmptyParts);
  grams.removeDuplicates();
  if (grams.size() <= kRarestGrams + 1) return phrase;
  std::vector<std::pair<int, QString>> rated;
  for (const QString& gram : grams) {
    const std::optional<int> rows = SearchGramSample::RowsWith(table, gram);
    if (!rows) return phrase;
    rated.emplace_back(*rows, gram);
  }
  std::ranges::stable_sort(rated, {}, &std::pair<int, QString>::first);
  QStringList terms;
  for (qsizetype i = 0; i < kRarestGrams; ++i)
    terms << u'"' + rated[i].second + u'"';
  return terms.join(u' ');
}

}  // namespace

void SqlClause::Append(const SqlClause& other) {
  text += other.text;
  params.insert(params.end(), other.params.begin(), other.params.end());
}

QString LikeColumn(std::int32_t kind) {
  switch (kind) {
    case HistoryKind::kFile:
      return QStringLiteral("filename");
    case HistoryKind::kSystem:
    case HistoryKind::kBroadcast:
      return QStringLiteral("style");
    case HistoryKind::kSystemSubject:
      return QStringLiteral("subject");
    default:
      return QStringLiteral("content");
  }
}

SqlClause MakeLikeFilter(std::int32_t kind, const QString& text) {
  if (text.isEmpty()) return {};
  return {QStringLiteral(" and %1 like ? ESCAPE '\\' ").arg(LikeColumn(kind)),
          {LikeContainsPattern(text)}};
}

SqlClause MakeContentSearch(const QString& table, const QString& text, SearchPlan plan) {
  SqlClause clause;
  if (text.isEmpty()) return clause;
  const std::optional<QString> phrase = SearchMatchPhrase(text);
  if (phrase && plan != SearchPlan::kReadEachRow && IsHistorySearchReady(table)) {
    clause = {QStringLiteral(" and %1.id IN (SELECT docid FROM %1_search WHERE grams MATCH ?)")
                  .arg(table),
              {IndexQuery(table, text, *phrase)}};
    if (SearchPhraseIsExact(text)) return clause;
  }
  clause.text += QStringLiteral(" and %1.content like ? ESCAPE '\\' ").arg(table);
  clause.params.emplace_back(LikeContainsPattern(text));
  return clause;
}

SqlClause MakeTimeFilter(const HistoryTimeRange& range) {
  SqlClause clause;
  if (range.from) {
    clause.text += QStringLiteral(" and logtime>=?");
    clause.params.emplace_back(*range.from);
  }
  if (range.to) {
    clause.text += QStringLiteral(" and logtime<=?");
    clause.params.emplace_back(*range.to);
  }
  return clause;
}
