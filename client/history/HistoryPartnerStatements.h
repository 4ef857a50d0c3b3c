#pragma once
// The statements behind the message manager's partner lists over the one-to-one log: each
// partner once with the time of its newest row, and each id with the time of its oldest row.
// The answers are those of grouping every row by partner, but each id costs a few steps on the
// (side, logtime) indexes of singlelog instead of a pass over every row: the ids of a side are
// walked through its index one distinct value at a time (a row without one counts as the id
// NULL, as grouping counts it). No values are bound.

#include <QString>

#include <cstdint>

namespace HistoryPartnerStatements {

// Rows (id, newest), newest first then by id: for kind 1 every id on either side of a member
// chat or notice (chat types 1 and 2); for a visitor kind (8-10) every visitor of the kind's
// types on either side of a row of another chat type than 1. Nothing for other kinds.
QString NewestRowPerPartner(std::int32_t kind);
// Rows (id, oldest): every id on either side of any row, with its earliest time.
QString OldestRowPerId();
// "(types)" of a visitor kind's visitor types: 企业APP (kind 10) covers types 3 and 4.
QString VisitorTypes(std::int32_t kind);

}  // namespace HistoryPartnerStatements
