#pragma once
// Local search of the organisation: persons by full name or account (the store's persons, which
// are the contact table's; under a numeric account the table's sign-in names), departments by
// name, and the persons of a set of departments. Texts match as the table's LIKE would, with
// "_", "%" and "\" literal (bound and escaped where the table is asked). UI thread.

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class CContactStore;

// One person found.
struct SearchResultRecord {
  std::int32_t nId = 0;
  std::int32_t nParentId = 0;
  QString strName;         // full name
  QString strAccount;      // account, or login_cname under a numeric account
  QString strDeptPath;     // "top->...->department"
  QString strDomainLabel;  // display name of the person's mail domain
};

// Persons other than the signed-in user whose account (or sign-in names) and full name
// contain the texts (an empty account text: by name alone), listed only when their domain is
// one of the organisation's domains (or, without domains, the own domain). Every record of
// results, those there before included, gets its department path.
void SearchContacts(const CContactStore& store, const QString& account, const QString& name,
                    std::vector<SearchResultRecord>& results);
// Departments whose name contains the text.
void SearchDepartmentIds(const QString& name, std::vector<std::int32_t>& ids);
// parent id -> child department id, for every department that has a parent.
void LoadDepartmentParents(std::multimap<std::int32_t, std::int32_t>& parents);
// The persons of the departments (no domain filter, no path).
void SearchContactsInDepartments(const std::vector<std::int32_t>& departmentIds,
                                 std::vector<SearchResultRecord>& results);
// The parent ids from the department up to the top; a parent chain that loops ends there.
void CollectAncestorDepartments(const CContactStore& store, std::int32_t departmentId,
                                std::vector<std::int32_t>& ids);
