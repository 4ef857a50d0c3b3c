// The reader's names: the map of every contact and visitor and the lookups on it.

#include "DisplayNames.h"
#include "MsgDB.h"
#include "SearchGramSample.h"
#include "StatementSupport.h"
#include "TextHelpers.h"
#include "TextLists.h"

void CMsgDB::LoadContactNameMap() {
  m_names.clear();
  m_visitors.clear();
  LoadPartnerNameMap(m_names);
  // Every visitor, named or not (a visitor of type 1 has a name only with a WeChat profile).
  ForEachRow(m_path, QStringLiteral("select id from visitor"), {},
             [this](const CSqlite& db) { m_visitors.insert(db.GetIntAt(0)); });
  // The lists below name their members, so the names come first.
  LoadFirstMessageTimes();
  LoadMultiLogMap(false);
  LoadMultiLogMap(true);
  // The samples by which a long search chooses the pairs it asks the search index for.
  CSqlite db;
  if (db.Open(m_path) != 0) return;
  for (const QString& log : {QStringLiteral("singlelog"), QStringLiteral("multilogatt")})
    SearchGramSample::Refresh(db, m_path, log);
}

QString CMsgDB::GetPartnerName(std::int32_t id) const {
  const auto found = m_names.find(id);
  if (found == m_names.end() || found->second.displayName.isEmpty()) return QString::number(id);
  return found->second.displayName;
}

bool CMsgDB::GetPartnerItem(std::int32_t id, HistoryNodeData& item) const {
  item.id = id;
  const auto found = m_names.find(id);
  if (found == m_names.end()) return false;
  item.displayName = found->second.displayName;
  item.name = found->second.name;
  item.avatar = std::max(0, found->second.avatar);
  return true;
}

QString CMsgDB::MemberNames(const QString& members) const {
  QStringList parts;
  SplitString(members, QStringLiteral(","), parts);
  QStringList names;
  for (const QString& part : parts) {
    // Text that is not a number reads 0, as a decimal prefix would.
    names << GetPartnerName(ParseDecimalPrefix(part));
  }
  return names.join(QStringLiteral("; "));
}

void CMsgDB::FindPartnersByName(const QString& text, std::vector<std::int32_t>& ids) const {
  if (text.isEmpty()) return;
  for (const auto& [id, entry] : m_names) {
    if (entry.name.contains(text)) ids.push_back(id);
  }
}

bool CMsgDB::IsVisitor(std::int32_t id) const {
  return m_visitors.contains(id);
}
