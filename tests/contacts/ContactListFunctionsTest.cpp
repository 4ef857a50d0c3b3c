/*
 * Checks the helpers that turn contact records and member lists into row texts, filter matches and
 * lists of ids, and the way records are copied. The text and filter tests build their records in
 * memory. Collecting ids needs the department tree, so that test seeds the contact table, rebuilds
 * the store from it and then names the signed-in user. Several tests run a table of cases whose
 * label or input is printed on failure.
 */
#include <gtest/gtest.h>

#include "ContactIdCollection.h"
#include "ContactListFunctions.h"
#include "ContactsTestSupport.h"

TEST(MemberLists, IdsInTextsAndLevels) {
  struct Case {
    std::int32_t id;
    QString list;
    bool found;
  };
  // Ids are compared whole: 12 and 11 are both part of the text 112 but are not found in 112,5.
  const Case cases[] = {{12, u"112,5"_qs, false}, {5, u"112,5"_qs, true}, {112, u"112,5"_qs, true},
                        {11, u"112,5"_qs, false}, {5, QString(), false},  {-1, u"1,-1"_qs, true}};
  for (const Case& c : cases)
    EXPECT_EQ(IsIdInList(c.id, c.list), c.found) << c.id << " in " << c.list.toStdString();
  const std::vector<std::int32_t> administrators{4, 9};
  // An id in the administrators' list has level 2 and one outside it level 3, also when the list
  // is empty.
  EXPECT_EQ(GetMemberLevel(administrators, 9), 2);
  EXPECT_EQ(GetMemberLevel(administrators, 5), 3);
  EXPECT_EQ(GetMemberLevel({}, 5), 3);
}

TEST(DisplayNames, PersonsAndVisitors) {
  struct Case {
    const char* what;
    ContactInfo info;
    QString name;
  };
  // The remark goes into m_strDescription, the same field that holds a person's signature;
  // m_bIsVisitor decides how the text is used.
  const auto visitor = [](std::int32_t type, const char* remark, const char* province,
                          const char* city) {
    ContactInfo info;
    info.m_bIsVisitor = 1;
    info.m_nVisitorType = type;
    info.m_strName = u"访客7"_qs;
    info.m_strDescription = QString::fromUtf8(remark);
    info.EditDetails().m_strProvince = QString::fromUtf8(province);
    info.EditDetails().m_strCity = QString::fromUtf8(city);
    return info;
  };
  ContactInfo person;
  person.m_strName = u"Bob"_qs;
  ContactInfo signed_ = person;
  signed_.m_strDescription = u"busy"_qs;
  // A signature follows a person's name in brackets, while a visitor's remark comes first and the
  // name goes into the brackets. The location precedes the name, and a province equal to its city
  // is written once.
  const Case cases[] = {
      {"a person without signature", person, u"Bob"_qs},
      {"a person with signature", signed_, u"Bob(busy)"_qs},
      {"province equal to city", visitor(2, "", "上海", "上海"), u"上海的访客7"_qs},
      {"province and city", visitor(2, "", "浙江", "杭州"), u"浙江杭州的访客7"_qs},
      {"with a remark", visitor(3, "vip", "浙江", "杭州"), u"vip(浙江杭州的访客7)"_qs},
      {"a WeChat follower has no location", visitor(1, "vip", "浙江", "杭州"), u"vip(访客7)"_qs},
      {"nothing known", visitor(1, "", "", ""), u"访客7"_qs},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatUserDisplayName(c.info), c.name) << c.what;
  EXPECT_EQ(PersonRowText(signed_), u"Bob(busy)"_qs);
}

TEST(QuickFilter, NameAccountAndFullName) {
  ContactInfo info;
  info.m_strName = u"Bob"_qs;
  info.m_strAccount = u"bob@x"_qs;
  info.m_strRealName = u"Robert Brown"_qs;
  // The filter matches any part of the name or account, as with @x inside bob@x. The last
  // argument, when true, leaves m_strRealName out of the search.
  EXPECT_TRUE(ContactMatchesFilter(u"Bo"_qs, info, true));
  EXPECT_TRUE(ContactMatchesFilter(u"@x"_qs, info, true));
  EXPECT_FALSE(
      ContactMatchesFilter(u"Robert"_qs, info, true));  // account sign-in: not the full name
  EXPECT_TRUE(ContactMatchesFilter(u"Robert"_qs, info, false));
  EXPECT_FALSE(ContactMatchesFilter(u"bOb"_qs, info, false));  // case-sensitive
  // An empty filter lets the record through.
  EXPECT_TRUE(ContactMatchesFilter({}, info, false));
}

namespace {

class IdCollection : public ContactsFixture {};

}  // namespace

// A department and one of its members selected together give each person once, the
// signed-in user never, sub-departments included.
TEST_F(IdCollection, SelectionsWithDuplicates) {
  // Company 1 holds 1001, 1002 and department 2, which holds 1003 and 1004. Department 3 is its
  // own parent and holds 1005, so a walk down the tree that did not remember its departments would
  // never end.
  AddContact({.id = 1, .type = 1, .nickname = u"Company"_qs});
  AddContact({.id = 2, .parentId = 1, .type = 1, .nickname = u"Sales"_qs});
  AddContact({.id = 3, .parentId = 3, .type = 1, .nickname = u"Loop"_qs});
  // The first pair spells out its type so that the type of the whole list can be deduced.
  for (const auto& [id, parent] : {std::pair{1001, 1}, {1002, 1}, {1003, 2}, {1004, 2}, {1005, 3}})
    AddContact({.id = id, .parentId = parent, .nickname = QString::number(id)});
  ASSERT_TRUE(m_store.Rebuild());
  // The store has to know the own id before collecting, or 1001 would not be left out.
  ASSERT_TRUE(m_store.LoadOwnContact(1001));

  struct Case {
    const char* what;
    std::vector<SelectedRow> selection;
    std::vector<std::int32_t> ids;
  };
  // The order of the results counts too. A person keeps the place of the first appearance, so 1004
  // stays ahead of 1003, and persons of a sub-department come before those directly in the
  // selected one.
  const Case cases[] = {
      {"one person", {{1003, false}}, {1003}},
      {"the own id is left out", {{1001, false}, {1002, false}}, {1002}},
      {"a person twice", {{1004, false}, {1004, false}}, {1004}},
      {"a department and its member", {{1004, false}, {2, true}}, {1004, 1003}},
      {"a department with sub-departments", {{1, true}}, {1003, 1004, 1002}},
      {"the same department twice", {{2, true}, {2, true}}, {1003, 1004}},
      {"a department whose parent is itself", {{3, true}}, {1005}},
      {"an empty department", {{42, true}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CollectSelectedPersonIds(m_store, c.selection), c.ids);
  }
}

TEST(ContactRecords, ACopyKeepsItsListMarkAndChangesItsDetailsAlone) {
  ContactInfo source;
  source.m_nId = 1002;
  source.EditDetails().m_strBoundMobile = u"13800000000"_qs;
  ContactInfo copy;
  // Set before the copy, so that a copy of every field would overwrite it with the source's value
  // and be noticed.
  copy.m_bListMark = 1;
  CopyContactInfo(source, copy);
  EXPECT_EQ(copy.m_nId, 1002);
  EXPECT_EQ(copy.m_bListMark, 1);                 // the list's own expansion mark stays
  EXPECT_EQ(&copy.Details(), &source.Details());  // held once while nobody changes it
  // Editing gives the copy details of its own first; otherwise the source's number would change
  // with it.
  copy.EditDetails().m_strBoundMobile = u"13900000000"_qs;
  EXPECT_EQ(source.Details().m_strBoundMobile, u"13800000000"_qs);
  EXPECT_EQ(copy.Details().m_strBoundMobile, u"13900000000"_qs);
  // New records start with the same empty details, whatever another record changed.
  EXPECT_TRUE(ContactInfo{}.Details().m_strBoundMobile.isEmpty());
  // Addresses are compared, not contents: two new records must point to one shared empty object.
  EXPECT_EQ(&ContactInfo{}.Details(), &ContactInfo{}.Details());
}
