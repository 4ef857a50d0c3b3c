#include "HistoryPartnerStatements.h"

#include <QStringList>

#include <functional>

#include "HistoryKind.h"

namespace HistoryPartnerStatements {
namespace {

constexpr QStringView kSides[] = {u"sender", u"recver"};

// The common tables <side>_ids(id) of the distinct values of each side column, NULL among
// them when a row has none: each next value is the smallest above the last, found in the
// side's index.
QString DistinctSideValues() {
  QStringList tables;
  for (QStringView side : kSides)
    tables << QStringLiteral(
                  "%1_walk(id) AS (SELECT min(%1) FROM singlelog UNION ALL SELECT (SELECT min(%1) "
                  "FROM singlelog WHERE %1>%1_walk.id) FROM %1_walk WHERE %1_walk.id IS NOT NULL),"
                  "%1_ids(id) AS (SELECT id FROM %1_walk WHERE id IS NOT NULL UNION ALL SELECT "
                  "NULL WHERE EXISTS (SELECT 1 FROM singlelog WHERE %1 IS NULL))")
                  .arg(side);
  return QStringLiteral("WITH RECURSIVE ") + tables.join(u',');
}

// For each side, the candidates (a statement of ids for that side) that have a row of the
// condition on that side, with the newest time of those rows; grouped by id.
QString NewestWhere(const QString& with, const std::function<QString(QStringView side)>& candidates,
                    const QString& condition) {
  QStringList parts;
  for (QStringView side : kSides) {
    const QString rows =
        QStringLiteral("FROM singlelog WHERE %1 IS c.id AND (%2)").arg(side).arg(condition);
    parts << QStringLiteral(
                 "SELECT c.id AS id,(SELECT logtime %1 ORDER BY logtime DESC LIMIT 1) AS t FROM "
                 "(%2) AS c WHERE EXISTS (SELECT 1 %1)")
                 .arg(rows, candidates(side));
  }
  return with + QStringLiteral(
                    " SELECT id,max(t) AS newest FROM (%1) GROUP BY id ORDER BY "
                    "newest DESC,id")
                    .arg(parts.join(QStringLiteral(" UNION ALL ")));
}

}  // namespace

QString NewestRowPerPartner(std::int32_t kind) {
  if (kind == HistoryKind::kSingle)
    return NewestWhere(
        DistinctSideValues(),
        [](QStringView side) { return QStringLiteral("SELECT id FROM %1_ids").arg(side); },
        QStringLiteral("chat_type=1 or chat_type=2"));
  if (HistoryKind::IsVisitor(kind)) {
    const QString visitors =
        QStringLiteral("SELECT id FROM visitor WHERE type IN %1").arg(VisitorTypes(kind));
    return NewestWhere(
        {}, [&](QStringView) { return visitors; }, QStringLiteral("chat_type<>1"));
  }
  return {};
}

QString OldestRowPerId() {
  QStringList parts;
  for (QStringView side : kSides)
    parts << QStringLiteral(
                 "SELECT id,(SELECT min(logtime) FROM singlelog WHERE %1 IS c.id) AS t FROM "
                 "%1_ids AS c")
                 .arg(side);
  return DistinctSideValues() + QStringLiteral(" SELECT id,min(t) FROM (%1) GROUP BY id")
                                    .arg(parts.join(QStringLiteral(" UNION ALL ")));
}

QString VisitorTypes(std::int32_t kind) {
  return kind == HistoryKind::kVisitorApp ? QStringLiteral("(3,4)")
                                          : QStringLiteral("(%1)").arg(kind - 7);
}

}  // namespace HistoryPartnerStatements
