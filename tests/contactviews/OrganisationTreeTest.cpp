// The organisation pane builds the rows below a department only when they are needed: its
// first showing builds the top level, a department's rows come when it opens, and a located
// person, a presence change, the persons a department's commands go to and its counts work for
// people whose department was never opened. What the pane shows is the same as with every row
// built.

#include <gtest/gtest.h>

#include "PaneTestSupport.h"
#include "SkinTestSupport.h"
#include "contactviews/panes/PaneSending.h"
#include "contactviews/trees/TreeItems.h"

namespace {

class OrganisationTree : public PaneFixture {
 protected:
  // Two top-level departments, one with a nested department two levels deep, and a person of
  // an unknown department (a top-level row).
  void SetUp() override {
    AddContact({.id = 10, .type = 1, .nickname = QStringLiteral("研发中心")});
    AddContact({.id = 11, .parentId = 10, .type = 1, .nickname = QStringLiteral("测试组")});
    AddContact({.id = 12, .parentId = 11, .type = 1, .nickname = QStringLiteral("自动化")});
    AddContact({.id = 20, .type = 1, .nickname = QStringLiteral("市场部")});
    AddContact({.id = kOwnId, .parentId = 10, .nickname = QStringLiteral("我自己")});
    AddContact({.id = 1002, .parentId = 10, .nickname = QStringLiteral("王小明")});
    AddContact({.id = 1003, .parentId = 11, .nickname = QStringLiteral("李娜")});
    AddContact({.id = 1004, .parentId = 12, .nickname = QStringLiteral("赵六")});
    AddContact({.id = 1005, .parentId = 12, .nickname = QStringLiteral("钱七")});
    AddContact({.id = 1006, .parentId = 20, .nickname = QStringLiteral("孙八")});
    AddContact({.id = 1007, .parentId = 99, .nickname = QStringLiteral("Anna")});
    RebuildStore();
    m_store.ApplyPresence(kOwnId, 2, 0);
    m_store.ApplyPresence(1004, 2, 0);
  }

  static HTREEITEM TopRow(const CUserListDlg& pane, int index) {
    return pane.List().Items().ChildAt(HTREEITEM{}, index);
  }
  // The row of the department with the id among the built rows; none when not built.
  static HTREEITEM DepartmentRow(const CUserListDlg& pane, std::int32_t id) {
    const CUserList& list = pane.List();
    std::vector<HTREEITEM> pending = list.Items().Children(HTREEITEM{});
    while (!pending.empty()) {
      const HTREEITEM item = pending.back();
      pending.pop_back();
      const ContactInfo* record = list.GetItemContact(item);
      if (record && record->m_nType == 1 && record->m_nId == id) return item;
      for (HTREEITEM child : list.Items().Children(item))
        pending.push_back(child);
    }
    return HTREEITEM{};
  }
  // A left click on the middle of the item's row, as the user opens a department.
  static void ClickRow(CUserListDlg& pane, HTREEITEM item) {
    QRect row;
    ASSERT_TRUE(pane.List().GetItemRect(item, &row, false));
    PressMouse(pane.List().viewport(), row.center());
    ReleaseMouse(pane.List().viewport(), row.center());
    ProcessEvents();
  }
};

}  // namespace

TEST_F(OrganisationTree, TheFirstShowingBuildsTheTopLevelAndAnOpeningItsChildren) {
  auto pane = MakePane(0);
  EXPECT_EQ(ShownRows(*pane), (QStringList{"研发中心", "市场部", "Anna"}));
  EXPECT_EQ(pane->ItemCount(), 3);
  // The departments show that they hold rows before those are built.
  EXPECT_TRUE(pane->List().ItemHasChildren(TopRow(*pane, 0)));
  EXPECT_TRUE(pane->List().ItemHasChildren(TopRow(*pane, 1)));
  EXPECT_FALSE(pane->List().ItemHasChildren(TopRow(*pane, 2)));

  // Opening a department builds its own rows, not those of the departments below it.
  ClickRow(*pane, TopRow(*pane, 0));
  EXPECT_EQ(ShownRows(*pane),
            (QStringList{"研发中心", "  测试组", "  我自己", "  王小明", "市场部", "Anna"}));
  EXPECT_EQ(pane->ItemCount(), 6);
  const HTREEITEM qa = DepartmentRow(*pane, 11);
  EXPECT_TRUE(pane->List().ChildrenPending(qa));

  // Closed and opened again, nothing is built twice.
  ClickRow(*pane, TopRow(*pane, 0));
  EXPECT_EQ(ShownRows(*pane), (QStringList{"研发中心", "市场部", "Anna"}));
  ClickRow(*pane, TopRow(*pane, 0));
  EXPECT_EQ(pane->ItemCount(), 6);

  ClickRow(*pane, qa);
  EXPECT_EQ(ShownRows(*pane), (QStringList{"研发中心", "  测试组", "    自动化", "    李娜",
                                           "  我自己", "  王小明", "市场部", "Anna"}));
  // A refresh builds the top level again.
  pane->RefreshList();
  EXPECT_EQ(pane->ItemCount(), 3);
}

// The pane looks the same whether the rows below its departments are built or not: closed,
// and with one department opened.
TEST_F(OrganisationTree, ThePictureIsThatOfTheWholeTree) {
  auto lazy = MakePane(0);
  auto whole = MakePane(0);
  // Every row built: opened all, then closed again.
  ExpandAll(*whole);
  std::vector<HTREEITEM> opened = whole->List().Items().Children(HTREEITEM{});
  while (!opened.empty()) {
    const HTREEITEM item = opened.back();
    opened.pop_back();
    whole->List().Expand(item, false);
    for (HTREEITEM child : whole->List().Items().Children(item))
      opened.push_back(child);
  }
  ProcessEvents();
  ASSERT_EQ(whole->ItemCount(), 11);
  ASSERT_EQ(lazy->ItemCount(), 3);
  const QImage lazyClosed = Grab(lazy.get());
  SaveScreenshot(lazyClosed, QStringLiteral("contactviews-organisation-first-showing"));
  EXPECT_EQ(lazyClosed, Grab(whole.get()));

  for (CUserListDlg* pane : {lazy.get(), whole.get()}) {
    ClickRow(*pane, TopRow(*pane, 0));
    ClickRow(*pane, DepartmentRow(*pane, 11));
  }
  ASSERT_LT(lazy->ItemCount(), whole->ItemCount());
  const QImage lazyOpen = Grab(lazy.get());
  SaveScreenshot(lazyOpen, QStringLiteral("contactviews-organisation-opened"));
  EXPECT_EQ(lazyOpen, Grab(whole.get()));
}

// Locating a person (a search result, a conversation) opens the departments down to him and
// selects him, building those departments' rows only.
TEST_F(OrganisationTree, ALocatedPersonInADepartmentNeverOpenedIsShownAndSelected) {
  auto pane = MakePane(0);
  pane->SelectContactRow(1005);
  const HTREEITEM caret = pane->List().GetSelectedItem();
  ASSERT_NE(caret, HTREEITEM{});
  EXPECT_EQ(pane->List().GetItemContact(caret)->m_nId, 1005);
  EXPECT_GE(pane->List().Items().RowOf(caret), 0);
  EXPECT_EQ(ShownRows(*pane),
            (QStringList{"研发中心", "  测试组", "    自动化", "      赵六", "      钱七",
                         "    李娜", "  我自己", "  王小明", "市场部", "Anna"}));
  // The other department stays as it was.
  EXPECT_TRUE(pane->List().ChildrenPending(TopRow(*pane, 1)));
  // A person of no known department and an unknown id.
  pane->SelectContactRow(1007);
  EXPECT_EQ(pane->List().GetItemContact(pane->List().GetSelectedItem())->m_nId, 1007);
  pane->SelectContactRow(4242);
  EXPECT_EQ(pane->List().GetItemContact(pane->List().GetSelectedItem())->m_nId, 1007);
}

// A presence change of a person whose row is not built yet shows once his department opens:
// his presence, and his place before the offline colleagues.
TEST_F(OrganisationTree, APresenceChangeBeforeTheDepartmentOpensShowsWhenItDoes) {
  auto pane = MakePane(0);
  ASSERT_TRUE(pane->List().ItemsOfPerson(1006).empty());
  AddContact({.id = 1008, .parentId = 20, .nickname = QStringLiteral("周九")});
  RebuildStore();
  pane->RefreshList();
  for (const auto& [id, state] : {std::pair{1008, 2}, std::pair{1006, 0}}) {
    m_store.ApplyPresence(id, state, 0);
    const CUserList::PresenceChange change{id, state, 0};
    pane->ApplyPresence(std::span(&change, 1));
  }
  ClickRow(*pane, TopRow(*pane, 1));
  EXPECT_EQ(ShownRows(*pane).mid(1, 3), (QStringList{"市场部", "  周九", "  孙八"}));
  const std::vector<HTREEITEM> rows = pane->List().ItemsOfPerson(1008);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(pane->List().GetItemContact(rows.front())->m_nState, 2);

  // Once built, the row follows the next change.
  m_store.ApplyPresence(1008, 0, 0);
  const CUserList::PresenceChange offline{1008, 0, 0};
  pane->ApplyPresence(std::span(&offline, 1));
  EXPECT_EQ(pane->List().GetItemContact(rows.front())->m_nState, 0);
}

// A department's commands go to every person below it, and its tip counts them, before its
// rows are built; the user is left out.
TEST_F(OrganisationTree, ADepartmentNeverOpenedGivesItsPersonsAndCounts) {
  auto pane = MakePane(0);
  const HTREEITEM research = TopRow(*pane, 0);
  EXPECT_EQ(CollectPersonIds(*pane, std::span(&research, 1)),
            (std::vector<std::int32_t>{1002, 1003, 1004, 1005}));
  EXPECT_EQ(pane->ItemCount(), 3);  // counted from the store, nothing built
  // Opened one level: the rows built and those still pending together.
  ClickRow(*pane, research);
  EXPECT_EQ(CollectPersonIds(*pane, std::span(&research, 1)),
            (std::vector<std::int32_t>{1002, 1003, 1004, 1005}));
  pane->List().SelectItem(TopRow(*pane, 0));
  EXPECT_EQ(pane->SelectedIds(), (std::vector<std::uint32_t>{1002, 1003, 1004, 1005}));

  // The pointer resting on the department: its tip counts everyone below it, online or not.
  ClickRow(*pane, research);  // closed again
  QRect row;
  ASSERT_TRUE(pane->List().GetItemRect(TopRow(*pane, 0), &row, false));
  MoveMouse(pane->List().viewport(), row.center());
  ProcessEvents();
  EXPECT_EQ(pane->List().HotItem(), TopRow(*pane, 0));
  EXPECT_EQ(pane->List().DepartmentTip(TopRow(*pane, 0)), QStringLiteral("研发中心 (2/5)"));
}
