/*
 * Drives the head grid and the two tree controls with synthetic mouse, key and leave events, then
 * checks their state, the messages their owner recorded and the colours in grabbed images. The
 * grid and plain tree tests set up their widget inline, while the drag tests share AddressBook,
 * which holds the tree, its recording owner and a clock moved by hand. A drag runs in a fixed
 * order: press, advance the clock, move with the button held, move on to the target, release.
 * Pictures, icons and marks are plain colour blocks, so finding a colour inside a row or cell
 * shows what was painted there.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <vector>

#include "ContactViewsTestSupport.h"
#include "RoleColours.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "contactviews/trees/ContactViewMessages.h"
#include "contactviews/trees/DragTreeCtrl.h"
#include "contactviews/trees/TreeCtrlEx.h"
#include "contactviews/trees/UserHeadList.h"

namespace {

// One solid colour survives scaling, so the tree tests can shrink this to a 16-pixel icon and
// still search for the exact colour.
QImage Square(const QColor& colour) {
  QImage image(48, 48, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

TEST(UserHeadList, CellsPastTheLastPictureNeitherHighlightNorSelect) {
  CUserHeadList grid;
  std::vector<QImage> pictures(10, Square(kAvatarColour));
  std::vector<QString> names;
  for (int i = 0; i < 10; ++i)
    names.push_back(QStringLiteral("head%1").arg(i));
  grid.SetPictures(pictures, names, 4);
  grid.resize(4 * 66, 3 * 65);
  grid.show();

  // Picture 9 sits in row 2, column 1; the cell after it is empty.
  struct Click {
    QPoint cell;
    // For an empty cell this is the selection left by the click before it, so the order of the
    // table matters.
    int selected;  // afterwards
    const char* hotText;
  };
  const std::vector<Click> clicks = {
      {{1, 2}, 9, "head9"}, {{2, 2}, 9, "head9"}, {{0, 0}, 0, "head0"}, {{3, 2}, 0, "head0"}};
  for (const Click& click : clicks) {
    const QPoint at = grid.CellRect(click.cell.x(), click.cell.y()).center();
    SendMouse(&grid, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // The hot cell follows the pointer onto empty cells too; only the selection and the text stay
    // as they were.
    EXPECT_EQ(grid.HotColumn(), click.cell.x());
    EXPECT_EQ(grid.HotRow(), click.cell.y());
    EXPECT_EQ(grid.SelectedPicture(), click.selected);
    // A text no picture has, so an untouched argument can be told from one that was filled in.
    QString text = QStringLiteral("unchanged");
    grid.GetHotCellText(text);
    // Row times four columns plus column gives the picture index: cell (1, 2) is 2 * 4 + 1 = 9,
    // the last picture, and (2, 2) is 10, already past the end.
    const bool empty = click.cell.y() * 4 + click.cell.x() >= 10;
    EXPECT_EQ(text, empty ? QStringLiteral("unchanged") : QString::fromUtf8(click.hotText));
  }
  // The last click landed on empty cell (3, 2), so the grab shows picture 0 still selected while
  // the hot cell is elsewhere.
  const QImage shot = grid.viewport()->grab().toImage();
  // The selected cell (picture 0) has its frame; the empty cells stay white.
  EXPECT_TRUE(HasColour(shot, grid.CellRect(0, 0).adjusted(0, 0, -60, -60),
                        ColorFromRef(SelectedRowColour())));
  EXPECT_FALSE(HasColour(shot, grid.CellRect(3, 2), kAvatarColour));
  EXPECT_TRUE(HasColour(shot, grid.CellRect(1, 2), kAvatarColour));
  grid.SetSelectedCell(5);
  EXPECT_EQ(grid.SelectedPicture(), 5);

  // Leaving the grid clears the hot cell.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&grid, &leave);
  EXPECT_EQ(grid.HotColumn(), -1);
}

TEST(TreeCtrlEx, ClicksAreReportedAndSearchResultsSkipTheirCaptions) {
  RecordingOwner owner;
  CTreeCtrlEx tree;
  tree.SetOwner(&owner);
  tree.m_bNotify = true;
  tree.m_bClickNotify = true;
  tree.m_nRowStyle = 2;
  tree.resize(200, 200);
  // All four items are roots with the same image number, so neither depth nor icon separates the
  // two captions from the people below them.
  const HTREEITEM visitors = tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, 1000, "访客");
  const HTREEITEM v1 = tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, 1000, "visitor one");
  const HTREEITEM staff = tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, 1000, "客服");
  const HTREEITEM s1 = tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, 1000, "张三");
  tree.show();
  tree.setFocus();

  SendMouse(&tree, QEvent::MouseButtonPress, RowCentre(tree, s1), Qt::LeftButton);
  EXPECT_EQ(owner.Count(UM_TREE_CLICK), 1);
  EXPECT_EQ(tree.GetSelectedItem(), s1);
  struct Key {
    int key;
    HTREEITEM after;
  };
  // From s1, Up jumps over the second caption to v1. The next Up finds only a caption above and
  // stays. Down jumps back to s1, and the last Down has no row left to go to.
  for (const Key& k :
       {Key{Qt::Key_Up, v1}, Key{Qt::Key_Up, v1}, Key{Qt::Key_Down, s1}, Key{Qt::Key_Down, s1}}) {
    QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier);
    QApplication::sendEvent(&tree, &press);
    EXPECT_EQ(tree.GetSelectedItem(), k.after);
  }
  EXPECT_NE(tree.GetSelectedItem(), visitors);
  EXPECT_NE(tree.GetSelectedItem(), staff);
  // Sent without a preceding press: it adds no UM_TREE_CLICK and leaves s1 selected, as the checks
  // after the empty-space presses confirm.
  SendMouse(&tree, QEvent::MouseButtonDblClick, RowCentre(tree, v1), Qt::LeftButton);
  EXPECT_EQ(owner.Count(UM_TREE_DBLCLICK), 1);
  // Presses on empty space do nothing at all.
  SendMouse(&tree, QEvent::MouseButtonPress, QPoint(100, 190), Qt::LeftButton);
  SendMouse(&tree, QEvent::MouseButtonPress, QPoint(100, 190), Qt::RightButton);
  EXPECT_EQ(owner.Count(UM_TREE_CLICK), 1);
  EXPECT_EQ(tree.GetSelectedItem(), s1);

  std::vector<HTREEITEM> all;
  const HTREEITEM child = tree.InsertItem(visitors, CTreeItems::kLast, 1000, "child");
  tree.CollectAllItems(all);
  // The child comes after all the roots instead of right below its parent, so callers must not
  // take this list for the order of the rows.
  EXPECT_EQ(all, (std::vector<HTREEITEM>{visitors, v1, staff, s1, child}));
}

TEST(TreeCtrlEx, ImageThousandDrawsNoIconAndOtherImagesDo) {
  CTreeCtrlEx tree;
  // Only index 2 has the searched colour; an icon taken from index 0 or 1 would be grey and fail
  // the second check.
  tree.m_images = {Square(Qt::gray).scaled(16, 16), Square(Qt::gray).scaled(16, 16),
                   Square(kAvatarColour).scaled(16, 16)};
  tree.resize(200, 60);
  const HTREEITEM plain = tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, 1000, "none");
  const HTREEITEM icon = tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, 2, "icon");
  tree.show();
  const QImage shot = tree.viewport()->grab().toImage();
  QRect a;
  QRect b;
  ASSERT_TRUE(tree.GetItemRect(plain, &a, false));
  ASSERT_TRUE(tree.GetItemRect(icon, &b, false));
  EXPECT_FALSE(HasColour(shot, a, kAvatarColour));
  EXPECT_TRUE(HasColour(shot, b, kAvatarColour));
}

TEST(TreeCtrlEx, LongTextsShowTheirTipAndSheetMarksComeFromTheirCell) {
  CTreeCtrlEx tree;
  tree.resize(150, 100);
  const HTREEITEM shortText = tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, 1000, "short");
  const HTREEITEM twoLines = tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, 1000, "a\nb");
  const QString longText(60, u'W');
  const HTREEITEM wide = tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, 1000, longText);
  // A tip appears for text too wide for the 150-pixel tree, but also for any line break, however
  // narrow the text. An item that fits and the null handle both give an empty string.
  EXPECT_EQ(tree.LongTextTip(shortText), QString());
  EXPECT_EQ(tree.LongTextTip(twoLines), QStringLiteral("a\nb"));
  EXPECT_EQ(tree.LongTextTip(wide), longText);
  EXPECT_EQ(tree.LongTextTip(HTREEITEM{}), QString());

  // A sheet of 10 x 3 marks, each cell in its own colour; mark 23 is column 3 of row 2.
  QImage sheet(160, 48, QImage::Format_ARGB32);
  // The largest index gives 29 * 8 = 232, so both channels stay within 0 to 255 and no two cells
  // share a colour.
  for (int n = 0; n < 30; ++n) {
    QPainter painter(&sheet);
    painter.fillRect((n % 10) * 16, (n / 10) * 16, 16, 16, QColor(n * 8, 255 - n * 8, 100));
  }
  tree.m_pIconSheet = &sheet;
  tree.m_bIconSheet = true;
  tree.SetItemMark(shortText, 23);
  tree.show();
  const QImage shot = tree.viewport()->grab().toImage();
  QRect row;
  ASSERT_TRUE(tree.GetItemRect(shortText, &row, false));
  // Mark 23 is (184, 71, 100) and its neighbour 22 is (176, 79, 100). They lie 8 apart, beyond the
  // tolerance of 2, so a cell off by one is caught.
  EXPECT_TRUE(HasColour(shot, row, QColor(23 * 8, 255 - 23 * 8, 100), 2));
  EXPECT_FALSE(HasColour(shot, row, QColor(22 * 8, 255 - 22 * 8, 100), 2));
  ASSERT_TRUE(tree.GetItemRect(wide, &row, false));
  EXPECT_FALSE(HasColour(shot, row, QColor(23 * 8, 255 - 23 * 8, 100), 2));
}

// Groups A (entries a1, a2) and B (entry b1), both expanded.
struct AddressBook {
  // Declared before the tree, so it is destroyed after it and the owner pointer stays valid for
  // the tree's whole life.
  RecordingOwner owner;
  CDragTreeCtrl tree;
  std::uint32_t now = 5000;
  AddressBookItem entry{1, QStringLiteral("13800000000"), QStringLiteral("010-1234567")};
  // These initialisers run in declaration order: the tree must come before the handles, and each
  // group before its entries.
  HTREEITEM a = tree.InsertItem(HTREEITEM{}, 1000, QStringLiteral("Group A"));
  HTREEITEM a1 = tree.InsertItem(a, 1000, QStringLiteral("Entry a1 with a long full text"));
  HTREEITEM a2 = tree.InsertItem(a, 1000, QStringLiteral("Entry a2"));
  HTREEITEM b = tree.InsertItem(HTREEITEM{}, 1000, QStringLiteral("Group B"));
  HTREEITEM b1 = tree.InsertItem(b, 1000, QStringLiteral("Entry b1"));

  AddressBook() {
    tree.SetOwner(&owner);
    tree.m_bNotify = true;
    tree.m_bMultiSelect = true;
    tree.m_bDragEnabled = true;
    // The lambda reads the field through this at each call, so later changes to now are seen; it
    // also means an AddressBook must not be copied or moved.
    tree.m_tickSource = [this] { return now; };
    tree.SetItemData(a1, static_cast<const AddressBookItem*>(&entry));
    // Both groups are opened so that their entries have rows to click and drag.
    tree.Expand(a, true);
    tree.Expand(b, true);
    tree.resize(240, 200);
    tree.show();
  }

  void Move(const QPoint& to) {
    // Qt reports a move with no causing button and the held ones separately, hence NoButton
    // followed by LeftButton.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(tree.viewport()->mapToGlobal(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &move);
  }
  // Press on the item, wait the given time, and move the pointer away with the button held.
  void StartDrag(HTREEITEM item, std::uint32_t wait) {
    const QPoint at = RowCentre(tree, item);
    SendMouse(&tree, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // The clock advances only here, so the tree measures exactly this wait between press and move.
    now += wait;
    Move(at + QPoint(20, 0));
  }
};

TEST(DragTreeCtrl, DragsEntriesOntoGroupsWithItsCursorRules) {
  struct Case {
    const char* name;
    bool groupDragged;
    std::uint32_t wait;
    bool drags;
  };
  // The limit includes 60: pressed at 5000, a move at 5060 drags and one at 5059 does not. A group
  // does not drag even after 100 ms.
  for (const Case& c :
       {Case{"an entry after 60 ms", false, 60, true},
        Case{"an entry after 59 ms", false, 59, false}, Case{"a group", true, 100, false}}) {
    SCOPED_TRACE(c.name);
    // A new book for each case keeps a drag that has begun from leaking into the next one.
    AddressBook book;
    book.StartDrag(c.groupDragged ? book.b : book.a2, c.wait);
    EXPECT_EQ(book.tree.IsDragging(), c.drags);
  }

  AddressBook book;
  // Select both entries of A, then drag from one of them: both go.
  SendMouse(&book.tree, QEvent::MouseButtonPress, RowCentre(book.tree, book.a1), Qt::LeftButton);
  SendMouse(&book.tree, QEvent::MouseButtonRelease, RowCentre(book.tree, book.a1), Qt::LeftButton);
  SendMouse(&book.tree, QEvent::MouseButtonPress, RowCentre(book.tree, book.a2), Qt::LeftButton,
            Qt::ControlModifier);
  SendMouse(&book.tree, QEvent::MouseButtonRelease, RowCentre(book.tree, book.a2), Qt::LeftButton,
            Qt::ControlModifier);
  // A plain press on an entry that is already selected must not reduce the selection to it, or the
  // drag would carry a1 alone.
  book.StartDrag(book.a1, 100);
  ASSERT_TRUE(book.tree.IsDragging());
  EXPECT_EQ(book.tree.Selection(), (std::vector<HTREEITEM>{book.a1, book.a2}));
  EXPECT_FALSE(book.tree.DragImage().isNull());

  struct Over {
    const char* name;
    QPoint at;
    Qt::CursorShape cursor;
    HTREEITEM highlight;
  };
  // The highlight follows whatever item is under the pointer, even an entry that refuses the drop;
  // only the cursor tells the two apart.
  const std::vector<Over> overs = {
      {"an entry", RowCentre(book.tree, book.b1), Qt::ForbiddenCursor, book.b1},
      {"a group", RowCentre(book.tree, book.b), Qt::ArrowCursor, book.b},
      {"empty space", QPoint(100, 190), Qt::ForbiddenCursor, HTREEITEM{}},
  };
  for (const Over& over : overs) {
    book.Move(over.at);
    EXPECT_EQ(book.tree.viewport()->cursor().shape(), over.cursor) << over.name;
    EXPECT_EQ(book.tree.DropHighlight(), over.highlight) << over.name;
  }
  // The pointer is over empty space by now: the highlight is gone, yet the target is still the
  // last group passed.
  EXPECT_EQ(book.tree.DropTarget(), book.b);
  // Released over an entry: nothing is sent.
  book.Move(RowCentre(book.tree, book.b1));
  SendMouse(&book.tree, QEvent::MouseButtonRelease, RowCentre(book.tree, book.b1), Qt::LeftButton);
  EXPECT_FALSE(book.tree.IsDragging());
  EXPECT_EQ(book.owner.Count(UM_TREE_DROP), 0);
  // Again, released over group B: the owner hears of B.
  ASSERT_TRUE(WaitUntil([&book] { return !book.tree.ReselectPending(); }));
  // The wait above lets the reselect left by the first release finish, so it cannot fall into this
  // second drag.
  book.StartDrag(book.a2, 100);
  ASSERT_TRUE(book.tree.IsDragging());
  book.Move(RowCentre(book.tree, book.b));
  SendMouse(&book.tree, QEvent::MouseButtonRelease, RowCentre(book.tree, book.b), Qt::LeftButton);
  // Must stop the test on failure, since back() on an empty list is undefined. A count of one also
  // shows the earlier release sent nothing.
  ASSERT_EQ(book.owner.Count(UM_TREE_DROP), 1);
  EXPECT_EQ(static_cast<HTREEITEM>(book.owner.messages.back().lParam), book.b);
  EXPECT_EQ(book.tree.DropHighlight(), HTREEITEM{});
}

TEST(DragTreeCtrl, EntriesShowTheirPhoneNumbersAndTheDragImageTheFullText) {
  AddressBook book;
  EXPECT_TRUE(book.tree.ItemTip(book.a1).isEmpty());
  book.tree.m_nTipMode = 1;
  EXPECT_EQ(book.tree.ItemTip(book.a1),
            QStringLiteral("手机：13800000000\r\n固定电话：010-1234567"));
  // A group carries no AddressBookItem, so it has no tip even in this mode.
  EXPECT_TRUE(book.tree.ItemTip(book.a).isEmpty());
  book.tree.m_bOwnTexts = true;
  book.tree.resize(120, 200);  // the row shows the text cut short
  const QImage image = book.tree.CreateDragImage(book.a1);
  ASSERT_FALSE(image.isNull());
  // The x position where the uncut text ends: the left edge of text at depth 1, where a1 sits,
  // plus the width of the whole string.
  const int fullText = book.tree.TextLeft(1) +
                       book.tree.fontMetrics().horizontalAdvance(book.tree.GetItemText(book.a1));
  EXPECT_GT(image.width(), fullText);
  // Ink reaches the end of the full text, past the tree's width.
  EXPECT_TRUE(HasColour(image, QRect(120, 0, fullText - 120, image.height()), Qt::black, 90));
}

}  // namespace
