/*
 * Exercises CUserSelModel without a window: a Source of departments and persons is built in
 * memory, moved into a model, and the tree rows that come back are compared as text. Rows carry
 * pointers to the model's own records, so a test that chooses someone first takes the record from
 * OrganisationRows and then hands it to Add, Remove or AnyUnchosen of the same model. Confirm
 * turns the chosen entries into a list of ids. The domain test at the end reads the multi_domain
 * table instead of an in-memory Source.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ContactsTestSupport.h"
#include "UserSelModel.h"

namespace {

constexpr std::int32_t kOwnId = 100;

// A department is a record of type 1. The account matters only as a sort key among siblings here,
// so tests that don't look at the order leave it empty.
ContactInfo Department(std::int32_t id, std::int32_t parent, const QString& name,
                       const QString& account = {}) {
  ContactInfo record;
  record.m_nId = id;
  record.m_nParentId = parent;
  record.m_nType = 1;
  record.m_strName = name;
  record.m_strAccount = account;
  record.m_strDomain = QStringLiteral("a.example");
  return record;
}

ContactInfo Person(std::int32_t id, std::int32_t parent, const QString& name,
                   const QString& domain = QStringLiteral("a.example")) {
  ContactInfo record;
  record.m_nId = id;
  record.m_nParentId = parent;
  record.m_nType = 2;
  record.m_strName = name;
  record.m_strAccount = QStringLiteral("u%1@%2").arg(id).arg(domain);
  record.m_strDomain = domain;
  record.m_nState = 2;
  record.m_bMergedMember = 1;
  return record;
}

// Sales stands before both its parent Head and its sibling Ops, so the tree order the tests expect
// cannot come from the input order. The own id is also among the persons, and person 204 names a
// department, 99, that does not exist.
CUserSelModel::Source Organisation() {
  CUserSelModel::Source source;
  source.own = Person(kOwnId, 10, QStringLiteral("Me"));
  source.departments = {Department(11, 10, QStringLiteral("Sales"), QStringLiteral("b")),
                        Department(10, 0, QStringLiteral("Head"), QStringLiteral("a")),
                        Department(12, 10, QStringLiteral("Ops"), QStringLiteral("a"))};
  source.persons = {Person(kOwnId, 10, QStringLiteral("Me")),
                    Person(201, 11, QStringLiteral("zhang wei")),
                    Person(202, 12, QStringLiteral("Zhou li")),
                    Person(203, 11, QStringLiteral("li zhao")),
                    Person(204, 99, QStringLiteral("nobody's")),
                    Person(205, 10, QStringLiteral("zhu other"), QStringLiteral("b.example"))};
  source.persons[3].m_nState = 0;  // offline: after the online ones
  // Person 202 is shown as "Zhou li" but has a lower-case full name, so "zh" can reach it only
  // through the full name and "Zh" only through the name.
  source.persons[2].m_strRealName = QStringLiteral("zhou full");
  return source;
}

// The rows as "parent text > text" (top-level rows "> text").
std::vector<QString> Shape(const std::vector<CUserSelModel::TreeRow>& rows) {
  std::vector<QString> shape;
  for (const CUserSelModel::TreeRow& row : rows) {
    // A row's parent is an index into the same vector, and a negative one marks a top-level row.
    const QString parent =
        row.parent < 0 ? QString() : rows[static_cast<std::size_t>(row.parent)].text;
    shape.push_back(parent + QStringLiteral(" > ") + row.text);
  }
  return shape;
}

// The model's record of the id, as its organisation tree shows it.
ContactInfo* RecordOf(std::vector<CUserSelModel::TreeRow>& rows, std::int32_t id) {
  for (CUserSelModel::TreeRow& row : rows) {
    if (row.record->m_nId == id) return row.record;
  }
  // ADD_FAILURE records the failure but does not end the test, so the caller goes on with a null
  // record.
  ADD_FAILURE() << "no row of " << id;
  return nullptr;
}

}  // namespace

// Departments come first, then the persons. 201, 202, 204 and 205 are online and keep their source
// order; 203 has state 0 and moves behind 205.
TEST(UserSelModelTest, OrganisationTreeLevelsByAccountPersonsInPresenceOrder) {
  CUserSelModel model(Organisation());
  const auto rows = model.OrganisationRows();
  // Ops before Sales by account; the own id left out; the unknown department's person at the
  // top; the offline person last.
  EXPECT_EQ(Shape(rows),
            (std::vector<QString>{u" > Head"_qs, u"Head > Ops"_qs, u"Head > Sales"_qs,
                                  u"Sales > zhang wei"_qs, u"Ops > Zhou li"_qs, u" > nobody's"_qs,
                                  u"Head > zhu other"_qs, u"Sales > li zhao"_qs}));
  EXPECT_FALSE(rows[0].person);
  EXPECT_TRUE(rows[3].person);
}

// Departments 1 and 2 are each other's parent, and 3 hangs below 2. Walking up from any of them
// never reaches a root, so the model has to cut the loop at one department: three rows, exactly
// one of them top-level.
TEST(UserSelModelTest, ParentChainThatLoopsStillPlacesEveryDepartment) {
  CUserSelModel::Source source;
  source.own = Person(kOwnId, 0, QStringLiteral("Me"));
  source.departments = {Department(1, 2, QStringLiteral("One")),
                        Department(2, 1, QStringLiteral("Two")),
                        Department(3, 2, QStringLiteral("Three"))};
  CUserSelModel model(std::move(source));
  const auto rows = model.OrganisationRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.parent < 0; }),
            1);
}

TEST(UserSelModelTest, CustomGroupingPlacesPersonsByFriendGroupElseUnderFirstDepartment) {
  CUserSelModel::Source source = Organisation();
  source.showType = 2;
  // The group id wins over the parent: 201 belongs to department 11 but is expected under Ops,
  // which is 12. Person 204 has neither a group nor a known department and lands under Head, where
  // the default grouping leaves it at the top.
  source.persons[1].m_nReserved2 = 12;  // zhang wei in the group of id 12
  CUserSelModel model(std::move(source));
  const auto shape = Shape(model.OrganisationRows());
  EXPECT_NE(std::find(shape.begin(), shape.end(), u"Ops > zhang wei"_qs), shape.end());
  EXPECT_NE(std::find(shape.begin(), shape.end(), u"Head > nobody's"_qs), shape.end());
}

TEST(UserSelModelTest, OwnDomainModeKeepsOnlyTheOwnDomain) {
  CUserSelModel::Source source = Organisation();
  source.mode = 2;
  CUserSelModel model(std::move(source));
  // Of the six persons only 205 is in b.example. The own record counts among the five that stay,
  // although the tree leaves it out.
  EXPECT_EQ(model.Persons().size(), 5u);
  for (const ContactInfo& person : model.Persons())
    EXPECT_EQ(person.m_strDomain, u"a.example"_qs);
}

TEST(UserSelModelTest, SearchIsACaseSensitivePrefixOfNameFullNameOrAccount) {
  CUserSelModel model(Organisation());
  std::vector<CUserSelModel::TreeRow> rows;
  struct Case {
    QString typed;
    std::vector<QString> found;
  };
  const Case cases[] = {
      // "li zhao" only contains it; "Zhou li" has the full name "zhou full".
      {u"zh"_qs, {u"zhang wei"_qs, u"Zhou li"_qs, u"zhu other"_qs}},
      {u"Zh"_qs, {u"Zhou li"_qs}},      // the upper case is another person
      {u" zhou "_qs, {u"Zhou li"_qs}},  // by the full name, trimmed
      {u"u203@"_qs, {u"li zhao"_qs}},   // by the account
      {u"Me"_qs, {}},                   // never the own record
  };
  for (const Case& c : cases) {
    // The cases share one model. Forgetting the last text makes each a first search, which has to
    // answer kRebuilt whatever was typed before.
    model.ForgetLastSearch();
    ASSERT_EQ(model.Search(c.typed, rows), CUserSelModel::SearchStep::kRebuilt)
        << c.typed.toStdString();
    std::vector<QString> found;
    for (const auto& row : rows)
      found.push_back(row.text);
    EXPECT_EQ(found, c.found) << c.typed.toStdString();
    // A search that finds nobody, as for "Me", is still a running search.
    EXPECT_TRUE(model.Searching());
  }
}

TEST(UserSelModelTest, SameSearchTextAgainChangesNothingAndEmptyTextEndsTheSearch) {
  CUserSelModel model(Organisation());
  std::vector<CUserSelModel::TreeRow> rows;
  EXPECT_EQ(model.Search(u"zh"_qs, rows), CUserSelModel::SearchStep::kRebuilt);
  rows.clear();
  // The text is trimmed before it is compared with the last one, so "zh " equals "zh". The rows
  // were cleared beforehand to show that the call leaves them alone.
  EXPECT_EQ(model.Search(u"zh "_qs, rows), CUserSelModel::SearchStep::kUnchanged);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(model.Search(u"  "_qs, rows), CUserSelModel::SearchStep::kEnded);
  EXPECT_FALSE(model.Searching());
  // Ending the search also drops the remembered text; otherwise this second "zh" would count as
  // unchanged.
  EXPECT_EQ(model.Search(u"zh"_qs, rows), CUserSelModel::SearchStep::kRebuilt);
}

TEST(UserSelModelTest, SearchWithDomainsGroupsMatchesUnderTheDomainsShownName) {
  CUserSelModel::Source source = Organisation();
  source.domains[u"a.example"_qs] = {1, u"a.example"_qs, u"Company A"_qs};
  CUserSelModel model(std::move(source));
  std::vector<CUserSelModel::TreeRow> rows;
  // Persons 201 and 205 match by name and 202 by full name, which gives two matches in a.example
  // and one in b.example.
  model.Search(u"z"_qs, rows);
  // b.example is not in the table: its node has no caption.
  EXPECT_EQ(Shape(rows),
            (std::vector<QString>{u" > Company A"_qs, u"Company A > zhang wei"_qs,
                                  u"Company A > Zhou li"_qs, u" > "_qs, u" > zhu other"_qs}));
  // A domain node has the same type as a person, so only its id of 0 tells the two records apart.
  EXPECT_EQ(rows[0].record->m_nId, 0);
  EXPECT_EQ(rows[0].record->m_nType, 2);
}

TEST(UserSelModelTest, FixedPresetCannotBeRemovedAndShowsItsMark) {
  CUserSelModel model(Organisation());
  // The second argument says whether the entry may be removed. With false, Remove refuses and the
  // person stays chosen.
  model.AddPreset({model.Own()}, false);
  ASSERT_EQ(model.Entries().size(), 1u);
  EXPECT_EQ(model.Entries()[0].text, u"* Me"_qs);
  EXPECT_FALSE(model.CanRemove(0));
  EXPECT_FALSE(model.Remove(0));
  EXPECT_TRUE(model.IsChosen(kOwnId));

  CUserSelModel removable(Organisation());
  removable.AddPreset({removable.Own()}, true);
  EXPECT_EQ(removable.Entries()[0].text, u"Me"_qs);
  EXPECT_TRUE(removable.Remove(0));
  EXPECT_FALSE(removable.IsChosen(kOwnId));
}

TEST(UserSelModelTest, AddingAChosenIdAgainChangesNothing) {
  CUserSelModel model(Organisation());
  auto rows = model.OrganisationRows();
  ContactInfo* person = RecordOf(rows, 201);
  ContactInfo* other = RecordOf(rows, 202);
  // Add returns the new entry, or null when the id is already chosen.
  ASSERT_NE(model.Add(person), nullptr);
  EXPECT_EQ(model.Add(person), nullptr);
  EXPECT_EQ(model.Entries().size(), 1u);
  // One unchosen record in the list is enough for true.
  EXPECT_FALSE(model.AnyUnchosen(std::vector<ContactInfo*>{person}));
  EXPECT_TRUE(model.AnyUnchosen(std::vector<ContactInfo*>{person, other}));
  // Removing it makes it addable again.
  EXPECT_TRUE(model.Remove(model.EntryOf(person)));
  EXPECT_NE(model.Add(person), nullptr);
}

TEST(UserSelModelTest, ConfirmListsPersonsThenDepartmentMembersEachOnce) {
  CUserSelModel model(Organisation());
  model.AddPreset({model.Own()}, false);
  auto rows = model.OrganisationRows();
  model.Add(RecordOf(rows, 11));   // Sales: 201, 203
  model.Add(RecordOf(rows, 201));  // also in Sales
  model.Add(RecordOf(rows, 12));   // Ops: 202
  const CUserSelModel::Result result = model.Confirm();
  // Four entries were chosen: the preset, Sales, person 201 and Ops. The ids list the persons 100
  // and 201 first; Sales then adds just 203, because 201 is already there, and Ops adds 202.
  ASSERT_EQ(result.selected.size(), 4u);
  EXPECT_EQ(result.selected[1].m_nType, 1);
  // The own id stays as the preset person; the departments add the others once.
  EXPECT_EQ(result.ids, (std::vector<std::int32_t>{kOwnId, 201, 203, 202}));

  // Head holds the sub-departments and the own id, which a department never adds.
  CUserSelModel head(Organisation());
  // Person 204 is missing from Head's members because its department 99 is not below Head.
  auto headRows = head.OrganisationRows();
  head.Add(RecordOf(headRows, 10));
  const auto ids = head.Confirm().ids;
  EXPECT_EQ(std::count(ids.begin(), ids.end(), kOwnId), 0);
  EXPECT_EQ(ids.size(), 4u);  // 201, 203, 202 and 205
}

class UserSelDomainsTest : public ContactsFixture {};

TEST_F(UserSelDomainsTest, LoadsEveryDomainOrOnlyTheOwnOneWhateverItsText) {
  Exec(u"DELETE FROM multi_domain"_qs);
  // The doubled quote is SQL's way of writing one quote, so the stored domain is o'brien.example.
  Exec(
      u"INSERT INTO multi_domain (g_id,domain_name,show_name) VALUES (1,'a.example','A'),"
      u"(2,'o''brien.example','B')"_qs);
  const auto all = CUserSelModel::LoadDomains(0, u"a.example"_qs);
  EXPECT_EQ(all.size(), 2u);
  const auto own = CUserSelModel::LoadDomains(2, u"o'brien.example"_qs);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own.begin()->second.shownName, u"B"_qs);
  EXPECT_EQ(own.begin()->second.id, 2);
  // The text is matched as a plain value and equals no domain. Read as part of the SQL, its OR
  // would match both rows.
  EXPECT_TRUE(CUserSelModel::LoadDomains(2, u"x' OR '1'='1"_qs).empty());
}
