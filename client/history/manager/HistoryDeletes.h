#pragma once
// Deleting stored history from the message manager, each delete in one transaction of the
// main database: the whole conversation (or file or broadcast row) behind a list row, and
// everything of a tree node (a category or one partner) within a time span. Every value is
// bound. A delete that fails changes nothing, is logged and reports false.

#include <QString>

#include <cstdint>
#include <functional>

#include "HistoryRecords.h"

namespace HistoryDeletes {

// The partner whose conversation a row stands for: kind 1 the row's id, or its sender when
// the id is the user's own; visitor kinds the row's id when it is a visitor, else its sender.
std::int32_t RowPartner(const HistoryRecord& record, std::int32_t ownId,
                        const std::function<bool(std::int32_t)>& isVisitor);

// The row's whole history: a one-to-one or visitor conversation with the partner (whatever
// time the view showed), a multi-person conversation with its messages, a file or broadcast
// row. Other kinds delete nothing and succeed.
bool DeleteRow(const QString& databasePath, const HistoryRecord& record, std::int32_t partner);

// A node's history within the span: id -1 the whole category (one-to-one conversations spare
// every visitor; the 企业APP category covers visitor types 3 and 4; multi-person
// conversations lose their messages in the span and then the conversations left without
// messages), else one partner of the category.
bool DeleteNodeRange(const QString& databasePath, int kind, std::int32_t id,
                     const HistoryTimeRange& range);

}  // namespace HistoryDeletes
