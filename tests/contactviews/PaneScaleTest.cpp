// A pane of the whole organisation (50,000 people): rows are items of one tree painted per row;
// a presence change moves the one row it changes at the cost of the distance it moves, without
// laying the 50,000 rows out again, and a refill of the same people re-uses every row.

#include <gtest/gtest.h>

#include <algorithm>

#include "PaneTestSupport.h"
#include "contactviews/trees/TreeItems.h"

namespace {

constexpr int kPeople = 50000;

class PaneScale : public PaneFixture {
 protected:
  void SetUp() override {
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("BEGIN")), 0);
    for (int i = 0; i < kPeople; ++i) {
      ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO contact (id,parent_id,type,nickname,"
                                          "update_time) VALUES (?,0,2,?,1)"),
                           {100000 + i, QStringLiteral("P%1").arg(i)}),
                0);
    }
    ASSERT_EQ(db.Execute(QStringLiteral("COMMIT")), 0);
    RebuildStore();
  }
};

}  // namespace

TEST_F(PaneScale, APresenceChangeMovesOneRowOfFiftyThousand) {
  auto pane = MakePane(7);
  ASSERT_EQ(pane->ItemCount(), kPeople);
  const CTreeItems& items = pane->List().Items();
  ASSERT_GT(items.RowCount(), 0);  // laid out once
  const int layouts = items.RowLayouts();

  const std::int32_t id = 100000 + 10;  // the eleventh row
  m_store.ApplyPresence(id, 2, 0);
  const CUserList::PresenceChange change{id, 2, 0};
  pane->ApplyPresence(std::span(&change, 1));
  EXPECT_EQ(items.RowItem(0), ItemOf(*pane, id));
  EXPECT_EQ(items.RowLayouts(), layouts);

  // The same people again: every row is re-used.
  const std::vector<HTREEITEM> before = items.Children(HTREEITEM{});
  pane->RefreshList();
  EXPECT_EQ(items.Children(HTREEITEM{}), before);
}
