#include "contactviews/trees/TreeItems.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two groups of three leaves, the first expanded: rows G1 a b c G2.
struct TwoGroups {
  CTreeItems items;
  HTREEITEM g1 = items.Insert(HTREEITEM{}, CTreeItems::kLast, 30);
  HTREEITEM g2 = items.Insert(HTREEITEM{}, CTreeItems::kLast, 30);
  std::vector<HTREEITEM> a = {items.Insert(g1, CTreeItems::kLast, 46),
                              items.Insert(g1, CTreeItems::kLast, 68),
                              items.Insert(g1, CTreeItems::kLast, 46)};
  std::vector<HTREEITEM> b = {items.Insert(g2, CTreeItems::kLast, 46),
                              items.Insert(g2, CTreeItems::kLast, 46),
                              items.Insert(g2, CTreeItems::kLast, 46)};
  TwoGroups() { items.SetExpanded(g1, true); }

  std::vector<HTREEITEM> Rows() const {
    std::vector<HTREEITEM> rows;
    for (int r = 0; r < items.RowCount(); ++r)
      rows.push_back(items.RowItem(r));
    return rows;
  }
};

TEST(TreeItems, RowsFollowExpandStatesAndHeightsAddUp) {
  TwoGroups t;
  EXPECT_EQ(t.Rows(), (std::vector<HTREEITEM>{t.g1, t.a[0], t.a[1], t.a[2], t.g2}));
  EXPECT_EQ(t.items.TotalHeight(), 30 + 46 + 68 + 46 + 30);
  // Hit tests at the edges of each row.
  const std::vector<std::pair<int, int>> cases = {{0, 0},    {29, 0},  {30, 1},  {75, 1},
                                                  {76, 2},   {143, 2}, {144, 3}, {219, 4},
                                                  {220, -1}, {-1, -1}};
  for (const auto& [y, row] : cases)
    EXPECT_EQ(t.items.RowAt(y), row) << y;
  t.items.SetExpanded(t.g1, false);
  t.items.SetExpanded(t.g2, true);
  EXPECT_EQ(t.Rows(), (std::vector<HTREEITEM>{t.g1, t.g2, t.b[0], t.b[1], t.b[2]}));
  EXPECT_EQ(t.items.RowOf(t.a[1]), -1);
  EXPECT_EQ(t.items.RowTop(2), 60);
}

TEST(TreeItems, MovingALeafAmongLeavesKeepsTheLayoutAndTops) {
  TwoGroups t;
  const int layouts = (t.items.RowCount(), t.items.RowLayouts());
  // The 68-pixel row moves to the end of its group: the rows after it shift up in place.
  ASSERT_TRUE(t.items.MoveAmongSiblings(t.a[1], 2));
  EXPECT_EQ(t.Rows(), (std::vector<HTREEITEM>{t.g1, t.a[0], t.a[2], t.a[1], t.g2}));
  EXPECT_EQ(t.items.RowTop(3), 30 + 46 + 46);
  EXPECT_EQ(t.items.RowTop(4), 30 + 46 + 46 + 68);
  EXPECT_EQ(t.items.RowOf(t.a[1]), 3);
  EXPECT_EQ(t.items.SiblingIndex(t.a[2]), 1);
  ASSERT_TRUE(t.items.MoveAmongSiblings(t.a[1], 0));
  EXPECT_EQ(t.Rows(), (std::vector<HTREEITEM>{t.g1, t.a[1], t.a[0], t.a[2], t.g2}));
  EXPECT_EQ(t.items.RowAt(30 + 68), 2);
  EXPECT_EQ(t.items.RowLayouts(), layouts);
  // A move past an expanded group lays the rows out again, and correctly.
  ASSERT_TRUE(t.items.MoveAmongSiblings(t.g2, 0));
  EXPECT_EQ(t.Rows(), (std::vector<HTREEITEM>{t.g2, t.g1, t.a[1], t.a[0], t.a[2]}));
  EXPECT_EQ(t.items.RowLayouts(), layouts + 1);
}

TEST(TreeItems, DeletedHandlesStayDeadAndUnreadCountsFollow) {
  TwoGroups t;
  t.items.SetUnread(t.a[0], true);
  t.items.SetUnread(t.a[2], true);
  EXPECT_EQ(t.items.UnreadBelow(t.g1), 2);
  t.items.SetUnread(t.a[2], false);
  EXPECT_EQ(t.items.UnreadBelow(t.g1), 1);
  // A nested group: its marks count for its parent too, and leave with it.
  const HTREEITEM sub = t.items.Insert(t.g1, CTreeItems::kFirst, 30);
  const HTREEITEM leaf = t.items.Insert(sub, CTreeItems::kLast, 46);
  t.items.SetUnread(leaf, true);
  EXPECT_EQ(t.items.UnreadBelow(t.g1), 2);
  EXPECT_EQ(t.items.SiblingIndex(t.a[0]), 1);
  ASSERT_TRUE(t.items.Delete(sub));
  EXPECT_EQ(t.items.UnreadBelow(t.g1), 1);
  EXPECT_FALSE(t.items.IsItem(leaf));
  EXPECT_FALSE(t.items.Delete(leaf));
  EXPECT_EQ(t.items.SiblingIndex(t.a[0]), 0);
  // After Clear no old handle names a new item.
  t.items.Clear();
  const HTREEITEM fresh = t.items.Insert(HTREEITEM{}, CTreeItems::kLast, 20);
  for (const HTREEITEM old : {t.g1, t.g2, t.a[0], t.b[2]}) {
    EXPECT_FALSE(t.items.IsItem(old));
    EXPECT_NE(old, fresh);
  }
  EXPECT_EQ(t.items.Count(), 1);
}

TEST(TreeItems, InsertPlacesAndReorderChecksThePermutation) {
  CTreeItems items;
  const HTREEITEM g = items.Insert(HTREEITEM{}, CTreeItems::kLast, 20);
  const HTREEITEM x = items.Insert(g, CTreeItems::kLast, 20);
  const HTREEITEM y = items.Insert(g, CTreeItems::kFirst, 20);
  const HTREEITEM z = items.Insert(g, y, 20);
  EXPECT_EQ(items.Children(g), (std::vector<HTREEITEM>{y, z, x}));
  EXPECT_EQ(items.Insert(g, g, 20), HTREEITEM{});  // g is no child of g
  const std::vector<HTREEITEM> twice{x, x, y};
  EXPECT_FALSE(items.ReorderChildren(g, twice));
  const std::vector<HTREEITEM> order{x, y, z};
  ASSERT_TRUE(items.ReorderChildren(g, order));
  EXPECT_EQ(items.NextSibling(x), y);
  EXPECT_EQ(items.PrevSibling(z), y);
  EXPECT_EQ(items.Depth(z), 1);
}

TEST(TreeItems, AppendedLeavesFollowTheChildrenInOrder) {
  TwoGroups t;
  const std::vector<HTREEITEM> added = t.items.AppendLeaves(t.g1, 3, 24);
  ASSERT_EQ(added.size(), 3u);
  std::vector<HTREEITEM> children = t.a;
  children.insert(children.end(), added.begin(), added.end());
  EXPECT_EQ(t.items.Children(t.g1), children);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t.items.SiblingIndex(added[i]), 3 + i);
    EXPECT_EQ(t.items.Parent(added[i]), t.g1);
    EXPECT_EQ(t.items.Depth(added[i]), t.items.Depth(t.a[0]));
    EXPECT_EQ(t.items.Height(added[i]), 24);
  }
  EXPECT_EQ(t.items.NextSibling(t.a[2]), added[0]);
  // The group is open: the new rows show before the second group.
  EXPECT_EQ(t.items.RowOf(added[2]), 6);
  EXPECT_EQ(t.items.RowTop(7), 30 + 46 + 68 + 46 + 3 * 24);
  EXPECT_EQ(t.items.Count(), 11);
  // Root items too; nothing for an unknown parent or no count.
  const std::vector<HTREEITEM> roots = t.items.AppendLeaves(HTREEITEM{}, 1, 30);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(t.items.PrevSibling(roots[0]), t.g2);
  ASSERT_TRUE(t.items.Delete(t.a[0]));
  EXPECT_TRUE(t.items.AppendLeaves(t.a[0], 2, 24).empty());
  EXPECT_TRUE(t.items.AppendLeaves(t.g2, 0, 24).empty());
  EXPECT_EQ(t.items.Count(), 11);
}

}  // namespace
