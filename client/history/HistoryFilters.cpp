#include "HistoryFilters.h"

#include "HistoryKind.h"
#include "HistorySearchIndex.h"
#include "LikePattern.h"
#include "SearchGramSample.h"

namespace {

// A search text of more characters than this asks the index for a part only, its rows then
// confirmed by LIKE, even where its whole phrase would need no confirmation: the phrase of a
// longer text of common pairs costs the index seconds over a million messages, its rarest part
// and the confirmation of its candidates a few milliseconds more than a rare phrase at most.
constexpr qsizetype kWholePhraseUpTo = 4;

}  // namespace

std::optional<std::pair<QString, int>> SearchIndexWindow(const QString& table,
                                                         const QString& text) {
  if (text.toUcs4().size() <= kWholePhraseUpTo) return std::nullopt;
  return SearchGramSample::RarestWindow(table, text);
}

bool SearchIndexDecides(const QString& table, const QString& text) {
  return SearchPhraseIsExact(text) && !SearchIndexWindow(table, text);
}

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
              {*phrase}};
    const std::optional<std::pair<QString, int>> window = SearchIndexWindow(table, text);
    if (window) clause.params.front() = SearchMatchPhrase(window->first).value_or(*phrase);
    if (!window && SearchPhraseIsExact(text)) return clause;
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
