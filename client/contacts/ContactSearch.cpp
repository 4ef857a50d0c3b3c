#include "ContactSearch.h"

#include "ContactStore.h"
#include "Log.h"
#include "SignInValues.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

QString AccountColumn() {
  return AccountIsMailAddress.load() ? QStringLiteral("account") : QStringLiteral("login_cname");
}

bool OpenMain(CSqlite& db) {
  if (db.Open(UserFolders::MainDbPath()) == 0) return true;
  LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
  return false;
}

void LogQueryFailure(CSqlite& db) {
  LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
}

SearchResultRecord ReadResult(const CSqlite& db) {
  SearchResultRecord record;
  record.nId = db.GetIntAt(0);
  record.strAccount = db.GetTextAt(1);
  record.strName = db.GetTextAt(2);
  record.nParentId = db.GetIntAt(3);
  return record;
}

}  // namespace

QString ContainsPattern(const QString& text) {
  QString escaped;
  escaped.reserve(text.size() + 2);
  escaped += QLatin1Char('%');
  for (const QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('%'))
      escaped += QLatin1Char('\\');
    escaped += c;
  }
  escaped += QLatin1Char('%');
  return escaped;
}

void SearchContacts(const CContactStore& store, const QString& account, const QString& name,
                    std::vector<SearchResultRecord>& results) {
  const QString column = AccountColumn();
  const QString like = QStringLiteral(" like ? ESCAPE '\\'");
  QString where;
  std::vector<SqlValue> params;
  if (!account.isEmpty()) {
    if (AccountIsMailAddress.load()) {
      where = column + like;
      params.emplace_back(ContainsPattern(account));
    } else {
      where = QStringLiteral("(login_cname%1 or login_email%1 or login_mobile%1 )").arg(like);
      for (int i = 0; i < 3; ++i)
        params.emplace_back(ContainsPattern(account));
    }
  }
  if (account.isEmpty() || !name.isEmpty()) {
    if (!where.isEmpty()) where += QStringLiteral(" and ");
    where += QStringLiteral("name") + like;
    params.emplace_back(ContainsPattern(name));
  }
  params.emplace_back(store.OwnRecord().m_nId);
  const QString sql =
      QStringLiteral(
          "SELECT id,%1,name,parent_id,domain_name FROM contact WHERE %2 and id<>? and "
          "type=2")
          .arg(column, where);

  CSqlite db;
  if (!OpenMain(db)) return;
  std::vector<std::pair<QString, QString>> domains;  // domain name, display name
  if (db.ExecuteQuery(QStringLiteral("select domain_name,show_name from multi_domain")) != 0) {
    LogQueryFailure(db);
    return;
  }
  while (db.NextRow() == 0)
    domains.emplace_back(db.GetTextAt(0), db.GetTextAt(1));
  if (db.ExecuteQuery(sql, params) != 0) {
    LogQueryFailure(db);
  } else {
    const QString& ownDomain = store.OwnRecord().m_strDomain;
    while (db.NextRow() == 0) {
      SearchResultRecord record = ReadResult(db);
      const QString domain = db.GetTextAt(4);
      if (domains.empty()) {
        if (domain != ownDomain) continue;
      } else {
        const auto found = std::find_if(domains.begin(), domains.end(),
                                        [&](const auto& entry) { return entry.first == domain; });
        if (found == domains.end()) continue;
        record.strDomainLabel = found->second;
      }
      results.push_back(std::move(record));
    }
  }
  db.Close();
  for (SearchResultRecord& record : results)
    record.strDeptPath = store.DepartmentPath(record.nParentId);
}

void SearchDepartmentIds(const QString& name, std::vector<std::int32_t>& ids) {
  CSqlite db;
  if (!OpenMain(db)) return;
  if (db.ExecuteQuery(QStringLiteral("SELECT id FROM contact WHERE name like ? ESCAPE '\\' and "
                                     "type=1"),
                      {ContainsPattern(name)}) != 0) {
    LogQueryFailure(db);
    return;
  }
  while (db.NextRow() == 0)
    ids.push_back(db.GetIntAt(0));
}

void LoadDepartmentParents(std::multimap<std::int32_t, std::int32_t>& parents) {
  CSqlite db;
  if (!OpenMain(db)) return;
  if (db.ExecuteQuery(
          QStringLiteral("SELECT id,parent_id FROM contact WHERE parent_id!=0 and type=1")) != 0) {
    LogQueryFailure(db);
    return;
  }
  while (db.NextRow() == 0)
    parents.emplace(db.GetIntAt(1), db.GetIntAt(0));
}

void SearchContactsInDepartments(const std::vector<std::int32_t>& departmentIds,
                                 std::vector<SearchResultRecord>& results) {
  if (departmentIds.empty()) return;
  CSqlite db;
  if (!OpenMain(db)) return;
  const std::vector<SqlValue> params(departmentIds.begin(), departmentIds.end());
  const QString sql =
      QStringLiteral(
          "SELECT id,%1,name,parent_id,domain_name FROM contact WHERE parent_id in (%2) "
          "and type=2")
          .arg(AccountColumn(), SqlPlaceholders(static_cast<int>(departmentIds.size())));
  if (db.ExecuteQuery(sql, params) != 0) {
    LogQueryFailure(db);
    return;
  }
  while (db.NextRow() == 0)
    results.push_back(ReadResult(db));
}

void CollectAncestorDepartments(const CContactStore& store, std::int32_t departmentId,
                                std::vector<std::int32_t>& ids) {
  for (const ContactInfo* department : store.DepartmentChain(departmentId))
    ids.push_back(department->m_nParentId);
}
