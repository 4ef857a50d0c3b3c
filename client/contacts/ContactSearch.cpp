/*
 * Answers contact searches partly from the store's memory and partly from the main database, which
 * each table search opens for itself. SearchContacts() chooses its source by AccountIsMailAddress
 * and filters both by DomainAdmits(); the department functions read the table, except
 * CollectAncestorDepartments(), which follows the store's parent chain. Results are appended to
 * the caller's containers, and a database that cannot be opened or queried is logged and adds
 * nothing.
 */
#include "ContactSearch.h"

#include "ContactStore.h"
#include "LikePattern.h"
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

// What "text LIKE '%needle%'" with every wildcard of the needle escaped matches: the needle
// anywhere in the text, ASCII letters in either case.
bool LikeContains(const QString& text, const QString& needle) {
  // Folds only A to Z, as SQLite's LIKE does by default: "Ä" and "ä" stay different.
  const auto fold = [](char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
  };
  const qsizetype n = text.size();
  const qsizetype m = needle.size();
  // An empty needle matches at once, even in an empty text, as the pattern "%%" would. A needle
  // longer than the text never enters the loop.
  for (qsizetype i = 0; i + m <= n; ++i) {
    qsizetype j = 0;
    while (j < m && fold(text[i + j].unicode()) == fold(needle[j].unicode()))
      ++j;
    if (j == m) return true;
  }
  return false;
}

using DomainLabels = std::vector<std::pair<QString, QString>>;  // domain name, display name

// Whether a found person is listed, and with which domain label: a domain of the
// organisation's domains, or, without any, the own domain.
bool DomainAdmits(const DomainLabels& domains, const QString& ownDomain, const QString& domain,
                  QString& label) {
  // The label stays empty here, as there is no display name to take.
  if (domains.empty()) return domain == ownDomain;
  const auto found = std::find_if(domains.begin(), domains.end(),
                                  [&](const auto& entry) { return entry.first == domain; });
  if (found == domains.end()) return false;
  label = found->second;
  return true;
}

// Relies on the selects starting with id, account, name and parent_id in this order. The domain in
// column 4 is left to the caller that filters by it.
SearchResultRecord ReadResult(const CSqlite& db) {
  SearchResultRecord record;
  record.nId = db.GetIntAt(0);
  record.strAccount = db.GetTextAt(1);
  record.strName = db.GetTextAt(2);
  record.nParentId = db.GetIntAt(3);
  return record;
}

}  // namespace


void SearchContacts(const CContactStore& store, const QString& account, const QString& name,
                    std::vector<SearchResultRecord>& results) {
  CSqlite db;
  if (!OpenMain(db)) return;
  DomainLabels domains;
  // A failure here ends the search before any person is looked at: an empty list would mean
  // filtering by the own domain, which is a different result.
  if (db.ExecuteQuery(QStringLiteral("select domain_name,show_name from multi_domain")) != 0) {
    LogQueryFailure(db);
    return;
  }
  while (db.NextRow() == 0)
    domains.emplace_back(db.GetTextAt(0), db.GetTextAt(1));
  db.Finalize();
  const QString& ownDomain = store.OwnRecord().m_strDomain;
  const std::int32_t ownId = store.OwnRecord().m_nId;
  // At least one condition is always in force. Account "li" with no name searches by account
  // alone; with both texts empty the name is searched for an empty text, which also keeps the SQL
  // condition below from being empty.
  const bool byName = account.isEmpty() || !name.isEmpty();

  if (AccountIsMailAddress.load()) {
    // The persons of the contact table are the store's persons: searched in memory, as the
    // table would match them, in the table's order.
    for (const ContactInfo& person : store.PersonsInTableOrder()) {
      if (person.m_nId == ownId || person.m_nType != 2) continue;
      if (!account.isEmpty() && !LikeContains(person.m_strAccount, account)) continue;
      if (byName && !LikeContains(person.m_strRealName, name)) continue;
      SearchResultRecord record;
      if (!DomainAdmits(domains, ownDomain, person.m_strDomain, record.strDomainLabel)) continue;
      record.nId = person.m_nId;
      record.nParentId = person.m_nParentId;
      record.strName = person.m_strRealName;
      record.strAccount = person.m_strAccount;
      results.push_back(std::move(record));
    }
  } else {
    // Under a numeric account the sign-in names are searched, which only the table holds.
    const QString like = QStringLiteral(" like ? ESCAPE '\\'");
    QString where;
    std::vector<SqlValue> params;
    // The brackets keep the three alternatives together, since "and" binds tighter than "or". The
    // single arg() fills all three %1, so the same pattern is bound three times.
    if (!account.isEmpty()) {
      where = QStringLiteral("(login_cname%1 or login_email%1 or login_mobile%1 )").arg(like);
      for (int i = 0; i < 3; ++i)
        params.emplace_back(LikeContainsPattern(account));
    }
    if (byName) {
      if (!where.isEmpty()) where += QStringLiteral(" and ");
      where += QStringLiteral("name") + like;
      params.emplace_back(LikeContainsPattern(name));
    }
    // Values are bound by position: the three account patterns if present, the name pattern if
    // present, then the own id. A new condition must add its value at the matching place.
    params.emplace_back(ownId);
    const QString sql = QStringLiteral(
                            "SELECT id,%1,name,parent_id,domain_name FROM contact WHERE "
                            "%2 and id<>? and type=2")
                            .arg(AccountColumn(), where);
    // After a failed query the function still goes on, so records already in results get their
    // paths.
    if (db.ExecuteQuery(sql, params) != 0) {
      LogQueryFailure(db);
    } else {
      while (db.NextRow() == 0) {
        SearchResultRecord record = ReadResult(db);
        if (DomainAdmits(domains, ownDomain, db.GetTextAt(4), record.strDomainLabel))
          results.push_back(std::move(record));
      }
    }
  }
  db.Close();
  // Built from the departments in memory, so the database can be closed before. An unknown parent
  // gives an empty path.
  for (SearchResultRecord& record : results)
    record.strDeptPath = store.DepartmentPath(record.nParentId);
}

// Type 1 limits the match to departments; an empty name matches each department that has a name.
void SearchDepartmentIds(const QString& name, std::vector<std::int32_t>& ids) {
  CSqlite db;
  if (!OpenMain(db)) return;
  if (db.ExecuteQuery(QStringLiteral("SELECT id FROM contact WHERE name like ? ESCAPE '\\' and "
                                     "type=1"),
                      {LikeContainsPattern(name)}) != 0) {
    LogQueryFailure(db);
    return;
  }
  while (db.NextRow() == 0)
    ids.push_back(db.GetIntAt(0));
}

// Id and parent are swapped on insertion: a row with id 12 and parent 3 is stored as 3 -> 12, so
// equal_range(3) gives the children of 3.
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
  // Without ids there is nothing to ask for, and the "in" list would have no entries.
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

// The department itself is not added, only parents. For 12 under 3 under a top department with
// parent 0, the result is 3, 0. A parent id that the store does not know is still added as the
// last one.
void CollectAncestorDepartments(const CContactStore& store, std::int32_t departmentId,
                                std::vector<std::int32_t>& ids) {
  for (const ContactInfo* department : store.DepartmentChain(departmentId))
    ids.push_back(department->m_nParentId);
}
