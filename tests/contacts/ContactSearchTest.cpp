/*
 * Runs contact and department searches against a small company seeded for every test: two nested
 * departments and nine persons, among them the signed-in one, a removed one and one of another
 * domain. Rows go into the database first and are then loaded into the store; each test calls the
 * search functions and compares the ids, labels and paths they return. Contact searches take the
 * store as an argument, while the department searches are called without it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ContactSearch.h"
#include "ContactsTestSupport.h"
#include "SignInValues.h"

namespace {

class ContactSearch : public ContactsFixture {
 protected:
  void SetUp() override {
    AddContact({.id = 6, .type = 1, .nickname = u"Company"_qs, .fullName = u"Company"_qs});
    AddContact({.id = 7,
                .parentId = 6,
                .type = 1,
                .nickname = u"Sales"_qs,
                .fullName = u"O'Brien dept"_qs});
    Person(1001, u"O'Brien me"_qs, u"me"_qs);
    Person(1002, u"O'Brien"_qs, u"obrien"_qs, 7);
    Person(1003, u"a_b"_qs, u"ab"_qs);
    Person(1004, u"axb"_qs, u"axb"_qs);
    Person(1005, u"50%off"_qs, u"pct"_qs);
    Person(1006, u"50 off"_qs, u"space"_qs);
    Person(1007, u"back\\slash"_qs, u"bs"_qs);
    Person(1008, u"Outsider O'Brien"_qs, u"out"_qs, 0, u"other.example"_qs);
    Person(1009, u"O'Brien removed"_qs, u"gone"_qs);
    // The removed person keeps its row, with type 0, so it still counts in the table but must not
    // be found.
    Exec(u"UPDATE contact SET type=0 WHERE id=1009"_qs);
    Exec(
        u"UPDATE contact SET login_cname='ob',login_email='ob@mail.example',"
        u"login_mobile='13800' WHERE id=1002"_qs);
    // Comes after the direct UPDATEs so that the store is built from the final rows. 1001 becomes
    // the own record, which searches skip although its name contains O'Brien.
    ASSERT_TRUE(m_store.Rebuild());
    ASSERT_TRUE(m_store.LoadOwnContact(1001));
  }
  void Person(std::int32_t id, const QString& name, const QString& user, std::int32_t parent = 0,
              const QString& domain = u"demo.pelquardo"_qs) {
    AddContact({.id = id,
                .parentId = parent,
                .account = user + u"@"_qs + domain,
                .nickname = name,
                .domain = domain,
                .fullName = name});
  }
  std::vector<std::int32_t> Ids(const QString& account, const QString& name) {
    std::vector<SearchResultRecord> results;
    SearchContacts(m_store, account, name, results);
    std::vector<std::int32_t> ids;
    for (const SearchResultRecord& record : results)
      ids.push_back(record.nId);
    // Sorted so that the comparison does not depend on the order in which matches arrive.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

}  // namespace

TEST_F(ContactSearch, TextsAreMatchedLiterally) {
  struct Case {
    QString account;
    QString name;
    std::vector<std::int32_t> ids;
  };
  // An empty account or name sets no condition; when both are given, both must match, so "obrien"
  // with "Bri" finds 1002 but with "zzz" nobody. The account "_" finds nobody because no account
  // contains an underscore; as a wildcard it would match them all.
  const Case cases[] = {
      {{}, u"'"_qs, {1002}},  // not the own record, the department, the removed person or
                              // the person of another domain
      {{}, u"_"_qs, {1003}},  // not "axb"
      {{}, u"%"_qs, {1005}},  // not "50 off"
      {{}, u"0%o"_qs, {1005}},
      {{}, u"\\"_qs, {1007}},
      {{}, u"o'b"_qs, {1002}},  // LIKE ignores ASCII case
      {u"obrien"_qs, {}, {1002}},
      {u"obrien"_qs, u"Bri"_qs, {1002}},
      {u"obrien"_qs, u"zzz"_qs, {}},
      {u"_"_qs, {}, {}},
      {u"'; DROP TABLE contact; --"_qs, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.account + u" / "_qs + c.name).toStdString());
    EXPECT_EQ(Ids(c.account, c.name), c.ids);
  }
  // Two departments and nine persons, the removed one included: the quoted statement above ran as
  // search text only.
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM contact"_qs), 11);
}

TEST_F(ContactSearch, DomainFilterAndLabels) {
  Exec(
      u"INSERT INTO multi_domain (g_id,domain_name,show_name) VALUES (1,'other.example','Other'),"
      u"(1,'demo.pelquardo','Demo')"_qs);
  std::vector<SearchResultRecord> results;
  SearchContacts(m_store, {}, u"O'Brien"_qs, results);
  ASSERT_EQ(results.size(), 2u);
  std::sort(results.begin(), results.end(),
            [](const auto& a, const auto& b) { return a.nId < b.nId; });
  EXPECT_EQ(results[0].strDomainLabel, u"Demo"_qs);
  // The path joins nicknames from the top down: 1002 sits in 7 "Sales", whose parent is 6
  // "Company". 1008 has parent 0 and so an empty path.
  EXPECT_EQ(results[0].strDeptPath, u"Company->Sales"_qs);
  EXPECT_EQ(results[0].strAccount, u"obrien@demo.pelquardo"_qs);
  EXPECT_EQ(results[1].strDomainLabel, u"Other"_qs);
  EXPECT_EQ(results[1].strDeptPath, QString());

  // With only other.example left in the table, 1002 drops out and 1008 stays.
  Exec(u"DELETE FROM multi_domain WHERE domain_name='demo.pelquardo'"_qs);
  EXPECT_EQ(Ids({}, u"O'Brien"_qs), (std::vector<std::int32_t>{1008}));
}

TEST_F(ContactSearch, NumericAccountSearchesTheSignInNames) {
  AccountIsMailAddress = false;
  // Each text is part of a login column of 1002: name, mail and mobile. Whichever one matched, the
  // result shows the login name as the account.
  for (const QString& text : {u"ob"_qs, u"mail.example"_qs, u"1380"_qs}) {
    std::vector<SearchResultRecord> results;
    SearchContacts(m_store, text, {}, results);
    ASSERT_EQ(results.size(), 1u) << text.toStdString();
    EXPECT_EQ(results[0].nId, 1002);
    EXPECT_EQ(results[0].strAccount, u"ob"_qs);
  }
  EXPECT_TRUE(Ids(u"obrien"_qs, {}).empty());  // the account column is not searched then
}

TEST_F(ContactSearch, DepartmentsAndTheirPersons) {
  std::vector<std::int32_t> departments;
  SearchDepartmentIds(u"O'Brien"_qs, departments);
  EXPECT_EQ(departments, (std::vector<std::int32_t>{7}));
  // Maps parent to child. Department 6 has parent 0 and adds no entry.
  std::multimap<std::int32_t, std::int32_t> parents;
  LoadDepartmentParents(parents);
  ASSERT_EQ(parents.size(), 1u);
  EXPECT_EQ(parents.begin()->first, 6);
  EXPECT_EQ(parents.begin()->second, 7);
  std::vector<SearchResultRecord> persons;
  SearchContactsInDepartments({7, 6}, persons);
  ASSERT_EQ(persons.size(), 1u);
  EXPECT_EQ(persons[0].nId, 1002);
  std::vector<std::int32_t> ancestors;
  CollectAncestorDepartments(m_store, 7, ancestors);
  // Nearest ancestor first, without the starting department, ending with the root's parent 0.
  EXPECT_EQ(ancestors, (std::vector<std::int32_t>{6, 0}));
}
