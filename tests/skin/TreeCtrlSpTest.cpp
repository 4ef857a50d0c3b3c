// The owner-painted tree: the collection order over any tree, the keyboard moves, the delete
// glyph's zone, and the painted rows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>

#include <map>

#include "SkinTestSupport.h"
#include "TreeCtrlSp.h"
#include "TreeRowRules.h"

namespace {

// A tree that is not a widget: parent -> children by name. Collection must work on it too.
class NamedTree : public CTreeItemWalk {
 public:
  // "A:B,C;B:D;C:F" - roots are the names that are nobody's child, in order of appearance.
  explicit NamedTree(const std::string& shape) {
    // Each round takes one group up to the next semicolon, so "A:B,C;B:D" is read as "A:B,C" and
    // then "B:D". The last group has no semicolon: substr takes the whole remainder and rest
    // becomes empty, which ends the loop.
    std::string rest = shape;
    while (!rest.empty()) {
      const auto end = rest.find(';');
      const std::string part = rest.substr(0, end);
      rest = end == std::string::npos ? "" : rest.substr(end + 1);
      const auto colon = part.find(':');
      const char parent = part[0];
      Ensure(parent);
      // Names are single characters, so stepping by two skips the commas: in "A:B,C" the colon is
      // at 1 and the children are read at 2 and 4. Every group needs its colon.
      for (std::size_t i = colon + 1; i < part.size(); i += 2) {
        Ensure(part[i]);
        m_children[Handle(parent)].push_back(Handle(part[i]));
        m_parent[Handle(part[i])] = Handle(parent);
      }
    }
  }
  HTREEITEM GetRootItem() const override { return Roots().empty() ? HTREEITEM{} : Roots()[0]; }
  HTREEITEM GetChildItem(HTREEITEM item) const override {
    // A list is created only when a child is pushed into it, so a list that is found is not empty
    // and front() is valid.
    const auto found = m_children.find(item);
    return found == m_children.end() ? HTREEITEM{} : found->second.front();
  }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const override {
    const auto parent = m_parent.find(item);
    // Roots have no parent entry, so their siblings are the other roots. The item must belong to
    // the tree, because std::next is applied to its position without a check for absence.
    const std::vector<HTREEITEM> level =
        parent == m_parent.end() ? Roots() : m_children.at(parent->second);
    const auto at = std::find(level.begin(), level.end(), item);
    return std::next(at) == level.end() ? HTREEITEM{} : *std::next(at);
  }
  // The character code serves as the handle, so a letter can't collide with the null handle
  // HTREEITEM{}, and Names can turn handles back into text.
  static HTREEITEM Handle(char name) { return static_cast<HTREEITEM>(name); }
  static std::string Names(const std::vector<HTREEITEM>& items) {
    std::string names;
    for (HTREEITEM item : items)
      names += static_cast<char>(item);
    return names;
  }

 private:
  void Ensure(char name) {
    // A name may appear first as a child and later as a parent, like B in "A:B;B:C". It is kept
    // once, at its first appearance.
    if (std::find(m_order.begin(), m_order.end(), name) == m_order.end()) m_order.push_back(name);
  }
  std::vector<HTREEITEM> Roots() const {
    std::vector<HTREEITEM> roots;
    // For "R:X,W;X:Y;S:Z" the order is R, X, W, Y, S, Z. Dropping the names with a parent leaves R
    // and S.
    for (char name : m_order) {
      if (!m_parent.count(Handle(name))) roots.push_back(Handle(name));
    }
    return roots;
  }
  std::vector<char> m_order;
  std::map<HTREEITEM, std::vector<HTREEITEM>> m_children;
  std::map<HTREEITEM, HTREEITEM> m_parent;
};

}  // namespace

TEST(TreeCollection, ChildrenBeforeGrandchildrenWithinEachSubtree) {
  struct Case {
    const char* tree;
    char from;
    const char* items;
  };
  // The first case tells this order apart from a plain level-by-level walk: from A come the
  // children B and C, then everything below B (D, G), then F below C. Level by level, F would come
  // before G.
  const Case cases[] = {
      {"A:B,C;B:D;D:G;C:F", 'A', "BCDGF"}, {"A:B,C;B:D,E;C:F", 'A', "BCDEF"},
      {"A:B,C;B:D,E;C:F", 'B', "DE"},      {"A:B,C;B:D,E;C:F", 'F', ""},
      {"A:B;B:C;C:D", 'A', "BCD"},
  };
  for (const Case& c : cases) {
    const NamedTree tree(c.tree);
    EXPECT_EQ(NamedTree::Names(CollectTreeItems(tree, NamedTree::Handle(c.from))), c.items)
        << c.tree << " from " << c.from;
  }
  EXPECT_TRUE(CollectTreeItems(NamedTree("A:B"), HTREEITEM{}).empty());
}

TEST(TreeCollection, AllItemsStartWithTheRoots) {
  std::vector<HTREEITEM> out{NamedTree::Handle('x')};  // appended to, not replaced
  // After the existing x come the roots R and S, then R's subtree as X, W, Y, then S's child Z.
  CTreeCtrlSp::CollectAllItems(NamedTree("R:X,W;X:Y;S:Z"), out);
  EXPECT_EQ(NamedTree::Names(out), "xRSXWYZ");
}

TEST(TreeRowRules, DeleteGlyphZoneAndPlace) {
  // Row (0, 30) 200 x 30: x 181..192, y 40..49 hit; the glyph is drawn at (182, 41).
  const QRect row(0, 30, 200, 30);
  struct Hit {
    QPoint pt;
    bool inside;
  };
  // The two hits are opposite corners of the zone, and each miss lies one pixel beyond a different
  // side. The zone is larger than the 9 x 7 glyph: one pixel more on the left and top, two on the
  // right and bottom.
  const Hit hits[] = {{{181, 40}, true},  {{192, 49}, true},  {{180, 45}, false},
                      {{193, 45}, false}, {{186, 39}, false}, {{186, 50}, false}};
  for (const Hit& h : hits)
    EXPECT_EQ(DeleteGlyphHitZone(row).contains(h.pt), h.inside) << h.pt.x() << "," << h.pt.y();
  EXPECT_EQ(DeleteGlyphRect(row, 30), QRect(182, 41, 9, 7));
  // The text stops three pixels short of the hit zone, which starts at 181.
  EXPECT_EQ(GlyphRowTextRight(row), 178);
}

TEST(TreeRowRules, HotItemMoves) {
  const auto h = [](int n) { return static_cast<HTREEITEM>(n); };
  const std::vector<HTREEITEM> items{h(1), h(2), h(3)};
  struct Case {
    HTREEITEM hot;
    bool forward;
    HTREEITEM next;
  };
  // Handle 9 is not in the list and acts like no hot item: forward starts at the first item, back
  // at the last. At either end the hot item stays instead of wrapping round.
  const Case cases[] = {
      {HTREEITEM{}, true, h(1)},  {h(1), true, h(2)},  {h(3), true, h(3)},  {h(9), true, h(1)},
      {HTREEITEM{}, false, h(3)}, {h(2), false, h(1)}, {h(1), false, h(1)}, {h(9), false, h(3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepHotItem(items, c.hot, c.forward), c.next)
        << static_cast<int>(c.hot) << (c.forward ? " forward" : " back");
  }
  EXPECT_EQ(StepHotItem({}, h(1), true), HTREEITEM{});
}

namespace {

// Records the region of every paint of a widget.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget* target) { target->installEventFilter(this); }
  QRegion m_painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Regions add up over several paint events until a test resets the field, so the result
    // doesn't depend on how Qt groups the updates.
    if (event->type() == QEvent::Paint) m_painted += static_cast<QPaintEvent*>(event)->region();
    // Returning false lets the event go on to the widget; true would stop it from painting.
    return false;
  }
};

const QColor kNormalGlyph(220, 0, 0);
const QColor kHotGlyph(0, 0, 220);

class TreeWidgetTest : public ::testing::Test {
 protected:
  // The frames lie in the order normal, hot, each 9 x 7 like the rectangle DeleteGlyphRect gives.
  TreeWidgetTest() : m_glyph(MakeFrameStrip({kNormalGlyph, kHotGlyph}, 9, 7)) {
    m_tree.resize(220, 90);
    m_tree.SetItemHeight(30);
  }
  void Fill(const QStringList& texts) {
    for (const QString& text : texts)
      m_items.push_back(m_tree.InsertTextItem(text));
  }
  QRect Row(int n) const {
    QRect row;
    EXPECT_TRUE(m_tree.GetItemRect(m_items[static_cast<std::size_t>(n)], &row, false));
    return row;
  }
  QColor Pixel(const QImage& image, const QPoint& pt) const { return image.pixelColor(pt); }

  // Declared before the tree and so destroyed after it, because tests give the tree a pointer to
  // this image.
  QImage m_glyph;
  CTreeCtrlSp m_tree;
  // Handles in the order of the Fill texts. Deleting from the tree doesn't remove them here, so
  // the indexes stay stable.
  std::vector<HTREEITEM> m_items;
};

}  // namespace

TEST_F(TreeWidgetTest, TextMapHoldsTheTextsAndTheRowsEndWithAnEllipsis) {
  m_tree.m_bTextMap = true;
  const QString longText = QStringLiteral("a very long account name that cannot fit the row");
  Fill({QStringLiteral("short"), longText});
  EXPECT_EQ(m_tree.GetItemText(m_items[1]), QStringLiteral("1"));
  EXPECT_EQ(m_tree.GetItemTextEx(m_items[1]), longText);
  // This removes the row as well as its mapped text. Index 1 still names the long text, now the
  // only row left.
  m_tree.DeleteItemData(m_items[0]);
  EXPECT_EQ(m_tree.GetCount(), 1);
  EXPECT_EQ(m_tree.m_mapText.count(m_items[0]), 0u);

  m_tree.show();
  const QImage image = Grab(&m_tree);
  SaveScreenshot(image, QStringLiteral("tree_text_map"));
  // The long text runs to the row's right end: ink close to the edge, but none past it.
  const QRect row = Row(1);
  // The strip covers the pixels from 30 to 5 left of the row's right edge; the next check wants
  // the last two columns free of ink.
  EXPECT_TRUE(HasInk(image, QRect(row.right() - 30, row.top(), 26, row.height()), Qt::black));
  EXPECT_FALSE(HasInk(image, QRect(row.right() - 1, row.top(), 2, row.height()), Qt::black));
}

TEST_F(TreeWidgetTest, HotRowFollowsTheMouseAndRepaintsOnlyTheRowsThatChanged) {
  Fill({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
  m_tree.m_nMode = 1;
  m_tree.m_pGlyphImage = &m_glyph;
  m_tree.show();
  ProcessEvents();
  MoveMouse(m_tree.viewport(), Row(0).center());
  ASSERT_EQ(m_tree.m_hHotItem, m_items[0]);

  // Installed after the first hover, so the tree's initial paint isn't recorded.
  PaintRecorder painted(m_tree.viewport());
  MoveMouse(m_tree.viewport(), Row(2).center());
  ProcessEvents();
  EXPECT_EQ(m_tree.m_hHotItem, m_items[2]);
  // The middle row is neither left nor entered, so it must be missing from the region.
  EXPECT_EQ(painted.m_painted, QRegion(Row(0)) + QRegion(Row(2)));

  // The glyph shows on the hot row only, in its normal look, and hovered inside its zone.
  QImage image = Grab(&m_tree);
  const QRect glyph = DeleteGlyphRect(Row(2), Row(2).top());
  EXPECT_EQ(Pixel(image, glyph.center()), kNormalGlyph);
  EXPECT_EQ(Pixel(image, DeleteGlyphRect(Row(0), Row(0).top()).center()), Qt::white);
  EXPECT_EQ(Pixel(image, QPoint(1, Row(2).center().y())), QColor(209, 229, 255));
  EXPECT_EQ(Pixel(image, QPoint(1, Row(0).center().y())), Qt::white);

  // Cleared so that the next check sees only what the move within the hot row repaints.
  painted.m_painted = QRegion();
  MoveMouse(m_tree.viewport(), DeleteGlyphHitZone(Row(2)).topLeft());
  ProcessEvents();
  EXPECT_TRUE(m_tree.m_bGlyphHot);
  EXPECT_EQ(painted.m_painted, QRegion(Row(2)));
  image = Grab(&m_tree);
  EXPECT_EQ(Pixel(image, glyph.center()), kHotGlyph);
  SaveScreenshot(image, QStringLiteral("tree_glyph_hovered"));

  // One pixel left of the zone is still the same row, but the glyph must lose its hovered state.
  MoveMouse(m_tree.viewport(), DeleteGlyphHitZone(Row(2)).topLeft() - QPoint(1, 0));
  EXPECT_FALSE(m_tree.m_bGlyphHot);
}

TEST_F(TreeWidgetTest, KeyboardMovesStopAtTheEnds) {
  Fill({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
  m_tree.SelectPrevItem();  // no hot row: the last becomes hot
  EXPECT_EQ(m_tree.m_hHotItem, m_items[2]);
  EXPECT_EQ(m_tree.GetSelectedItem(), m_items[2]);
  m_tree.SelectNextItem();  // the last stays
  EXPECT_EQ(m_tree.m_hHotItem, m_items[2]);
  EXPECT_EQ(m_tree.GetSelectedItem(), m_items[2]);
  // Three steps back from the third row reach the second, the first, and then the first again,
  // which proves the stop.
  m_tree.SelectPrevItem();
  m_tree.SelectPrevItem();
  m_tree.SelectPrevItem();
  EXPECT_EQ(m_tree.m_hHotItem, m_items[0]);

  // A child row comes after all the roots (collection order).
  const HTREEITEM child = m_tree.InsertItem(QStringLiteral("child"), m_items[0]);
  m_tree.m_hHotItem = m_items[2];
  // The order is one, two, three, child, so the step from the last root reaches the child, though
  // the test never expands its parent.
  m_tree.SelectNextItem();
  EXPECT_EQ(m_tree.m_hHotItem, child);
  // Deleting a parent takes its children, the hot row and the selection with it.
  EXPECT_TRUE(m_tree.DeleteItem(m_items[0]));
  EXPECT_EQ(m_tree.GetCount(), 2);
  EXPECT_EQ(m_tree.m_hHotItem, HTREEITEM{});
  EXPECT_EQ(m_tree.GetSelectedItem(), HTREEITEM{});
  // The child went with its parent, so its old handle is refused.
  EXPECT_FALSE(m_tree.DeleteItem(child));
}

TEST_F(TreeWidgetTest, ShownRowsFollowExpansionAndDeletion) {
  Fill({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
  const HTREEITEM b1 = m_tree.InsertItem(QStringLiteral("b1"), m_items[1]);
  const HTREEITEM b2 = m_tree.InsertItem(QStringLiteral("b2"), m_items[1]);
  const HTREEITEM deep = m_tree.InsertItem(QStringLiteral("deep"), b1);
  // Lists the rows as seen on screen by hit-testing the top pixel of each row height; places
  // without a row are skipped.
  const auto rows = [this] {
    QStringList shown;
    for (int y = 0; y < m_tree.viewport()->height(); y += m_tree.GetItemHeight()) {
      const HTREEITEM item = m_tree.HitTest(QPoint(5, y));
      if (item != HTREEITEM{}) shown << m_tree.GetItemTextEx(item);
    }
    return shown.join(u',');
  };
  // Six expanded rows of 30 need 180 pixels, more than the fixture's 90.
  m_tree.resize(220, 300);
  m_tree.show();
  ProcessEvents();
  EXPECT_EQ(rows(), QStringLiteral("A,B,C"));
  m_tree.Expand(m_items[1], true);
  m_tree.Expand(b1, true);
  // On screen a child's subtree follows it at once, so "deep" stands before b2. The collection
  // order would put it after b2.
  EXPECT_EQ(rows(), QStringLiteral("A,B,b1,deep,b2,C"));
  EXPECT_EQ(m_tree.GetParentItem(deep), b1);

  EXPECT_TRUE(m_tree.DeleteItem(b1));
  EXPECT_EQ(rows(), QStringLiteral("A,B,b2,C"));
  // With the first child gone, the parent must lead to the next one.
  EXPECT_EQ(m_tree.GetChildItem(m_items[1]), b2);
  EXPECT_TRUE(m_tree.DeleteItem(m_items[1]));
  // Removing the middle root must join its two neighbours.
  EXPECT_EQ(m_tree.GetNextSiblingItem(m_items[0]), m_items[2]);
  EXPECT_EQ(rows(), QStringLiteral("A,C"));
  EXPECT_EQ(m_tree.GetCount(), 2);
  // The last root goes: a new root follows the one that is left.
  EXPECT_TRUE(m_tree.DeleteItem(m_items[2]));
  const HTREEITEM d = m_tree.InsertTextItem(QStringLiteral("D"));
  EXPECT_EQ(m_tree.GetNextSiblingItem(m_items[0]), d);
  EXPECT_EQ(rows(), QStringLiteral("A,D"));
}

TEST_F(TreeWidgetTest, PressRecordsWhetherTheGlyphWasHit) {
  Fill({QStringLiteral("one"), QStringLiteral("two")});
  m_tree.m_nMode = 1;
  m_tree.m_pGlyphImage = &m_glyph;
  int clicks = 0;
  m_tree.m_onClick = [&clicks] { ++clicks; };
  m_tree.show();
  ProcessEvents();
  // The glyph counts as hit anywhere in its zone, and no separate mouse move comes before the
  // press.
  const QPoint onGlyph = DeleteGlyphHitZone(Row(1)).center();
  PressMouse(m_tree.viewport(), onGlyph);
  ReleaseMouse(m_tree.viewport(), onGlyph);
  EXPECT_EQ(m_tree.GetSelectedItem(), m_items[1]);
  EXPECT_TRUE(m_tree.m_bGlyphHot);
  PressMouse(m_tree.viewport(), Row(0).center());
  ReleaseMouse(m_tree.viewport(), Row(0).center());
  EXPECT_EQ(m_tree.GetSelectedItem(), m_items[0]);
  EXPECT_FALSE(m_tree.m_bGlyphHot);
  // Both presses count as clicks, on the glyph or beside it; m_bGlyphHot is what tells them apart.
  EXPECT_EQ(clicks, 2);
}
