// The search box's model: the row texts of the drop list, narrowing while the user keeps typing
// the same word and scanning anew otherwise, the cap on the rows shown, and what the send menu
// allows for the people entered.

#include <gtest/gtest.h>

#include "FakeSearchSource.h"
#include "QuickSearchModel.h"

namespace {

ContactInfo Person(std::int32_t id, const QString& name, const QString& account,
                   const QString& fullName = {}) {
  ContactInfo info;
  info.m_nId = id;
  info.m_nType = 2;
  info.m_strName = name;
  info.m_strAccount = account;
  info.m_strRealName = fullName;
  return info;
}
ContactInfo Person(std::int32_t id, const char* name, const char* account,
                   const char* fullName = "") {
  return Person(id, QString::fromUtf8(name), QString::fromUtf8(account),
                QString::fromUtf8(fullName));
}

TEST(QuickSearchModelTest, TheRowTextFollowsTheFirstCaseThatApplies) {
  ContactInfo visitor = Person(9, "访客9", "v9");
  visitor.m_bIsVisitor = 1;
  struct Case {
    ContactInfo info;
    bool accountDisplay;
    const char* text;
  };
  const Case cases[] = {
      {Person(1, "Li Lei", "lilei", "Lei Li"), true, "Li Lei(lilei);"},
      {visitor, true, "访客9(v9);"},
      {visitor, false, "visitor text"},
      {Person(1, "Li Lei", "lilei", "Lei Li"), false, "Li Lei(lilei)Lei Li"},
      {Person(1, "Li Lei", ""), false, "Li Lei"},
      {Person(1, "Li Lei", "lilei"), false, "Li Lei(lilei)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuickSearchRowText(c.info, c.accountDisplay, QStringLiteral("visitor text")),
              QString::fromUtf8(c.text));
  }
}

TEST(QuickSearchModelTest, ANarrowerQueryFiltersThePreviousResultsWithoutAScan) {
  FakeSearchSource source;
  source.people = {Person(1, "Zhang Wei", "a"), Person(2, "Zhao Li", "b"),
                   Person(3, "Wang Zhang", "c"), Person(4, "Li Na", "d")};
  QuickSearchModel model;
  ASSERT_TRUE(model.Search(QStringLiteral("Zh"), source));
  EXPECT_EQ(source.scans, 1);
  EXPECT_EQ(model.Results().size(), 3u);
  // A third letter narrows: the three results are looked at again, the store is not.
  ASSERT_TRUE(model.Search(QStringLiteral("Zha"), source));
  EXPECT_EQ(source.scans, 1);
  EXPECT_EQ(model.Scanned(), 3);
  ASSERT_EQ(model.Results().size(), 3u);
  ASSERT_TRUE(model.Search(QStringLiteral("Zhan"), source));
  ASSERT_EQ(model.Results().size(), 2u);
  EXPECT_EQ(model.Results()[0].id, 1);
  EXPECT_EQ(model.Results()[1].id, 3);
  // A word that does not hold the previous one scans anew.
  ASSERT_TRUE(model.Search(QStringLiteral("Li"), source));
  EXPECT_EQ(source.scans, 2);
  EXPECT_EQ(model.Results().size(), 2u);
  // Deleting the word forgets it: the next word scans again even when it holds the old one.
  EXPECT_FALSE(model.Search(QString(), source));
  EXPECT_TRUE(model.PreviousText().isEmpty());
  ASSERT_TRUE(model.Search(QStringLiteral("Li N"), source));
  EXPECT_EQ(source.scans, 3);
  EXPECT_EQ(model.Results().size(), 1u);
}

TEST(QuickSearchModelTest, NarrowingReadsThePeopleAsTheyAreNow) {
  FakeSearchSource source;
  source.people = {Person(1, "Zhang Wei", "a"), Person(2, "Zhang Li", "b"),
                   Person(3, "Zhang Na", "c")};
  QuickSearchModel model;
  ASSERT_TRUE(model.Search(QStringLiteral("Zh"), source));
  ASSERT_EQ(model.Results().size(), 3u);
  // Between two keys one person leaves and another is renamed: the narrowing drops both, and
  // the drop list never shows a row of someone who is gone.
  source.people.erase(source.people.begin());
  source.people[0].m_strName = QStringLiteral("Wang Li");
  ASSERT_TRUE(model.Search(QStringLiteral("Zha"), source));
  EXPECT_EQ(source.scans, 1);
  EXPECT_EQ(model.Results(), (std::vector<QuickSearchHit>{{3, false}}));
  EXPECT_EQ(model.Rows(false, source).staffIds, std::vector<std::int32_t>{3});
}

TEST(QuickSearchModelTest, VisitorsAndStaffGoToTheirListsAndTheRowsAreCapped) {
  FakeSearchSource source;
  for (int i = 0; i < 500; ++i)
    source.people.push_back(
        Person(100 + i, QStringLiteral("Person %1").arg(i), QStringLiteral("p")));
  ContactInfo visitor = Person(7, QStringLiteral("Person visitor"), QString());
  visitor.m_bIsVisitor = 1;
  source.people.insert(source.people.begin(), visitor);
  QuickSearchModel model;
  ASSERT_TRUE(model.Search(QStringLiteral("Person"), source));
  EXPECT_EQ(model.Results().size(), 501u);
  const QuickSearchResults rows = model.Rows(false, source);
  EXPECT_EQ(rows.visitorIds, std::vector<std::int32_t>{7});
  EXPECT_EQ(rows.visitorTexts, std::vector<QString>{QStringLiteral("visitor 7")});
  EXPECT_EQ(rows.staffIds.size() + rows.visitorIds.size(),
            static_cast<std::size_t>(kMaxQuickSearchRows));
  EXPECT_EQ(rows.staffIds.front(), 100);
  EXPECT_EQ(rows.staffTexts.front(), QStringLiteral("Person 0(p)"));
}

TEST(QuickSearchModelTest, TheSendMenuAllowsWhatTheEntriesPermit) {
  FakeSearchSource source;
  ContactInfo visitor = Person(7, "guest", "");
  visitor.m_bIsVisitor = 1;
  source.people = {Person(1, "Li", "li"), Person(2, "Wang", "wang"), visitor};
  struct Case {
    std::vector<std::int32_t> ids;
    bool message;
    bool file;
    std::vector<std::int32_t> persons;
  };
  const Case cases[] = {
      {{}, false, false, {}},
      {{7}, true, false, {}},      // only a visitor: file and broadcast greyed
      {{1, 7}, true, false, {1}},  // the last entry is a visitor: no file
      {{7, 2}, true, true, {2}},
      {{1, 2}, true, true, {1, 2}},
      {{1, 99}, true, false, {1}},  // an unknown last entry: no file
  };
  for (const Case& c : cases) {
    const SearchSendMenuState state = SearchSendMenuFor(c.ids, source);
    EXPECT_EQ(state.message, c.message);
    EXPECT_EQ(state.file, c.file);
    EXPECT_EQ(state.persons, c.persons);
  }
}

}  // namespace
