#pragma once
// The newest message of each conversation among its messages within a time span that hold a
// text (all of them for an empty text): the rows of the message manager's lists of one-to-one
// conversations (singlelog: chat types 1 and 2, no visitor on either side, the conversation
// being the unordered pair of people; the newest is the latest by (time, id)) and of
// multi-person conversations and groups (multilogatt, by multilog id). The plan is chosen by
// ChooseListSearchPlan; every plan gives the same rows. Every value is bound.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "HistoryFilters.h"
#include "HistoryRecords.h"
#include "ListSearchPlan.h"

class CSqlite;

struct ConversationNewest {
  std::int32_t sender = 0;
  std::int32_t receiver = 0;
  std::int32_t chatType = 0;
  std::int64_t time = 0;
  std::int64_t id = 0;
  QString content;
  bool operator==(const ConversationNewest&) const = default;
};

namespace ConversationMatches {

// One row per conversation that has such a message, in the order of (lower id, higher id).
// kNewestFirst walks the two directions of each conversation together, newest first, in
// chunks of rows that double, the first of about two matches by the estimate, until no row
// left unread can be newer than the newest match found. plan and firstChunk: the plan and first
// chunk to run instead of the chosen ones (tests). Nothing when the database could not be read
// (logged).
std::optional<std::vector<ConversationNewest>> NewestOfEach(
    CSqlite& db, const HistoryTimeRange& time, const QString& text,
    std::optional<ListSearchPlan> plan = std::nullopt,
    std::optional<std::int64_t> firstChunk = std::nullopt);

// The newest time of each multi-person conversation or group of scope (a condition on
// multilog_id, e.g. " and multilog_id=?", with its values) that has such a message, newest
// first, then by multilog id; each conversation walked alone, until its first match; plan and
// firstChunk as above. Nothing when the database could not be read (logged).
struct MultiNewest {
  std::int32_t id = 0;
  std::int64_t time = 0;
  bool operator==(const MultiNewest&) const = default;
};
std::optional<std::vector<MultiNewest>> NewestOfEachMulti(
    CSqlite& db, const HistoryTimeRange& time, const QString& text, const SqlClause& scope,
    std::optional<ListSearchPlan> plan = std::nullopt,
    std::optional<std::int64_t> firstChunk = std::nullopt);

}  // namespace ConversationMatches
