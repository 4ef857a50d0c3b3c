// The account combo and its drop-down list: the placement rules by table, the row
// bookkeeping, and the combo driven by keys, clicks and the wheel.

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

#include "ComboRowIndex.h"
#include "ComboxDlg.h"
#include "ComboxList.h"
#include "ComboxListRules.h"
#include "GeneratedSkin.h"
#include "PwdEditDlg.h"
#include "RecordingHolder.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "TreeRowRules.h"

// Works in two layers: first the rules that need no window (list height, position, chosen row,
// renumbering), then a real combo inside a holder window that records what is posted to it.
// ComboTest::Make builds the combo with its rows, shows the holder and then clears the record, so
// a test starts without the messages of the set-up. Tests feed in synthetic keys, clicks and wheel
// turns and read back the posted messages, the combo's text and index, and grabbed pictures.
// Messages are posted, not sent, so the event loop has to run before the record is read. The last
// test uses the list without a combo, as a name chooser for a text edit.
TEST(ComboxListRules, ListHeights) {
  // The height is rows times row height plus 4, with at least one row and at most 124. Zero rows
  // of 30 give 34 and five of 20 give 104; seven of 20 would be 144 and are cut to 124.
  const int table[][3] = {
      // rows, row height, list height
      {0, 30, 34},  {0, 20, 24},  {1, 30, 34},  {3, 30, 94},  {4, 30, 124},
      {5, 30, 124}, {6, 20, 124}, {5, 20, 104}, {7, 20, 124}, {50, 20, 124},
  };
  for (const auto& row : table)
    EXPECT_EQ(DropListHeight(row[0], row[1]), row[2]) << row[0] << " x " << row[1];
}

TEST(ComboxListRules, OpensAboveNearTheScreenBottom) {
  // The list flips when y plus its height passes the screen bottom. 476 + 124 = 600 still fits;
  // 477 + 124 = 601 does not, so the top becomes 477 - 124 - 25 - 4 = 324.
  const int table[][5] = {
      // y, height, flip height, screen bottom, top
      {100, 124, 25, 600, 100},
      {476, 124, 25, 600, 476},  // ends exactly at the bottom: stays below
      {477, 124, 25, 600, 477 - 124 - 25 - 4},
      {570, 34, 38, 600, 570 - 34 - 38 - 4},
  };
  for (const auto& row : table)
    EXPECT_EQ(DropListTop(row[0], row[1], row[2], row[3]), row[4]) << row[0];
}

TEST(ComboxListRules, RequestAndSelection) {
  // The list starts right below the combo, at 50 + 25 = 75, with the same left edge and width. The
  // request carries no height.
  EXPECT_EQ(DropRequestRect(QRect(100, 50, 200, 25), false), QRect(100, 75, 200, 0));
  // The large layout shifts the list 48 to the left, widens it by 50 and leaves a gap of 2: x is
  // 100 - 48 = 52 and y is 50 + 38 + 2 = 90.
  EXPECT_EQ(DropRequestRect(QRect(100, 50, 200, 38), true), QRect(52, 90, 250, 0));

  const QStringList rows{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b")};
  struct Case {
    const char* text;
    int curSel;
    int row;
  };
  // A row with exactly the same text wins, the first one if there are two, even over the current
  // index ("a" with 2 gives 0). Without a match a valid current index is kept ("B" with 2).
  // Otherwise row 0 is taken, as for -1 and for 3, which is one past the end.
  const Case cases[] = {{"b", 0, 1}, {"B", 2, 2}, {"", -1, 0}, {"x", 3, 0}, {"a", 2, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(DropSelection(rows, QString::fromUtf8(c.text), c.curSel), c.row) << c.text;
  // With no rows there is nothing to fall back on, so the answer is -1 and not 0.
  EXPECT_EQ(DropSelection({}, QStringLiteral("a"), 0), -1);
}

TEST(ComboRowIndex, DeletingARowRenumbersTheRowsAbove) {
  CComboRowIndex index;
  // Made-up handles are enough here, because no tree stands behind the index.
  const auto h = [](int n) { return static_cast<HTREEITEM>(n); };
  for (int n = 10; n < 14; ++n)
    index.Add(h(n));
  // Remove takes a row number and returns the handle that stood there. From 10, 11, 12, 13 it
  // takes 11, so 12 moves to row 1 and 13 to row 2.
  EXPECT_EQ(index.Remove(1), h(11));
  EXPECT_EQ(index.IndexOf(h(10)), 0);
  EXPECT_EQ(index.IndexOf(h(12)), 1);
  EXPECT_EQ(index.IndexOf(h(13)), 2);
  EXPECT_EQ(index.IndexOf(h(11)), -1);
  EXPECT_EQ(index.ItemOf(2), h(13));
  // A row past the end gives the null handle and changes nothing, as the count of 3 shows.
  EXPECT_EQ(index.Remove(7), HTREEITEM{});
  EXPECT_EQ(index.Count(), 3);
  index.Add(h(20));
  // A new row goes to the end of the renumbered rows, so it gets 3, the number that 13 held at
  // first.
  EXPECT_EQ(index.IndexOf(h(20)), 3);
}

namespace {

// A positive delta turns the wheel up, and 120 is one notch. The event is delivered at once; what
// it posts arrives in ProcessEvents.
void Wheel(QWidget* target, int delta) {
  const QPoint local = target->rect().center();
  QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
  ProcessEvents();
}

// Different for each n, so a search by text can match one row only.
QString Entry(int n) {
  return QStringLiteral("user%1@example.com").arg(n);
}

// Counts the records alive, so that a test sees the list delete them.
struct CountedData : CComboItemData {
  explicit CountedData(int id, int* alive) : id(id), alive(alive) { ++*alive; }
  // The list holds records as CComboItemData, so the count goes down only if it destroys them
  // through the virtual destructor of the base.
  ~CountedData() override { --*alive; }
  int id;
  // Not owned, and shared by the records of one test. The counter has to outlive them, since each
  // destructor still writes to it.
  int* alive;
};

class ComboTest : public ::testing::Test {
 protected:
  // The defaults describe the small combo with an editable text, delete buttons and five rows.
  struct Options {
    bool deleteButtons = true;
    int rowHeight = 30;
    int entries = 5;
    bool placeholder = false;
    bool dropList = false;
    bool large = false;
  };

  // The order matters: flags and rows are in place before the combo is created, the button image
  // is loaded after that, and the holder is shown last. Calling it again adds another combo to the
  // same holder, so the caller has to delete the old one.
  void Make(const Options& options, const QPoint& holderAt = QPoint(100, 100)) {
    m_combo = new CComboxDlg(&m_holder, options.deleteButtons, options.rowHeight);
    m_combo->m_bPlaceholder = options.placeholder;
    m_combo->m_bDropList = options.dropList;
    if (options.large) m_combo->m_nEditHeight = 18;
    m_combo->setGeometry(QRect(70, 20, 220, options.large ? 38 : 25));
    for (int n = 0; n < options.entries; ++n)
      m_combo->AddString(Entry(n));
    m_combo->Create();
    if (options.large) {
      m_combo->SetDropButtonImage(m_combo->LoadSkinImage(QStringLiteral("V4_4_Arror_2.png")));
    }
    m_holder.Create();
    ShowActive(&m_holder, holderAt);
    // Takes the focus away from the combo, so that an empty one with a placeholder starts by
    // showing it.
    m_holder.RestoreFocus();
    // Lets the messages of the set-up arrive first; cleared any earlier, they would turn up in the
    // test's own record.
    ProcessEvents();
    m_holder.Clear();
  }
  CComboxList* List() const { return m_combo->List(); }
  QRect ComboOnScreen() const { return QRect(m_combo->mapToGlobal(QPoint(0, 0)), m_combo->size()); }
  // The rectangle is in the coordinates of the tree's viewport, which is where tests send their
  // mouse events. A row number without an item fails the expectation.
  QRect ListRow(int n) const {
    QRect row;
    EXPECT_TRUE(List()->m_tree.GetItemRect(List()->m_index.ItemOf(n), &row, false));
    return row;
  }
  // Runs the event loop first, because a message posted a moment ago is not in the record yet.
  std::vector<CRecordingHolder::Posted> Posted(UINT message) {
    ProcessEvents();
    return m_holder.Of(message);
  }
  // The codes seen in these tests are 0 for a changed text, 1 for a chosen entry, 2 for Tab and 3
  // for Shift+Tab. The last parameter tells the holder which child is speaking.
  CRecordingHolder::Posted Notice(WPARAM code) const {
    return {WM_CHILD_NOTIFY, code, ChildParam(m_combo)};
  }
  // The holder with the open list drawn where it shows on the screen.
  QImage Scene() const {
    const QImage holder = Grab(const_cast<CRecordingHolder*>(&m_holder));
    if (!List()->IsShown()) return holder;
    // The list is a window of its own with screen coordinates, so the holder's position is
    // subtracted to place it in the picture.
    const QRect list = List()->geometry().translated(-m_holder.pos());
    // The list may hang out below the holder, so the picture grows to hold it with a margin of 10.
    QImage scene(holder.size().expandedTo(QSize(list.right() + 10, list.bottom() + 10)),
                 QImage::Format_RGB32);
    scene.fill(Qt::lightGray);
    QPainter painter(&scene);
    painter.drawImage(0, 0, holder);
    painter.drawImage(list.topLeft(), Grab(List()));
    return scene;
  }

  // Declared before the holder, so it is built first and destroyed last, and the skin outlives the
  // windows that draw with it.
  GeneratedSkin m_skin;
  CRecordingHolder m_holder;
  CComboxDlg* m_combo = nullptr;  // a child of the holder
};

}  // namespace

TEST_F(ComboTest, ListDropsUnderTheComboAtItsHeight) {
  struct Case {
    int rows;
    int height;
    bool scrolls;
  };
  for (const Case c : {Case{5, 124, true}, Case{3, 94, false}, Case{0, 34, false}}) {
    SCOPED_TRACE(c.rows);
    m_combo = nullptr;
    Options options;
    options.entries = c.rows;
    Make(options);
    m_combo->ToggleDropList();
    ProcessEvents();
    ASSERT_TRUE(List()->isVisible());
    // QRect::bottomLeft() is the last pixel row inside the combo, so one more gives the first row
    // beneath it.
    EXPECT_EQ(List()->geometry(),
              QRect(ComboOnScreen().bottomLeft() + QPoint(0, 1), QSize(220, c.height)));
    // Five rows of 30 need 150 but the list stops at 124, so it scrolls. Three rows need 90 and
    // fit into 94.
    EXPECT_EQ(List()->m_tree.verticalScrollBar()->isVisible(), c.scrolls);
    // The combo has no text and no current entry yet, so opening the list picks row 0, or nothing
    // when there are no rows.
    EXPECT_EQ(m_combo->GetCurSel(), c.rows ? 0 : -1);
    if (c.rows == 5) SaveScreenshot(Scene(), QStringLiteral("combo_open"));
    m_combo->ToggleDropList();
    EXPECT_FALSE(List()->isVisible());
    // The holder lives on through the loop and would keep the old combo next to the next one.
    delete m_combo;
  }
}

// The rows of a box's picture that hold ink of the colour over white, inside its frame and
// left of the button.
std::pair<int, int> InkRows(const QImage& box, const QColor& ink, int right) {
  // Both stay -1 when no ink is found. Callers have to check for that, since two empty pictures
  // would compare as equal.
  int top = -1, bottom = -1;
  for (int y = 2; y < box.height() - 2; ++y) {
    // The strip is one pixel high and runs from x 4 up to the button, so neither the frame nor the
    // arrow counts as text.
    if (!HasInk(box, QRect(4, y, right - 4, 1), ink)) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  return {top, bottom};
}

// The grey placeholder stands on the very line where the edit shows a value, in both
// layouts: the same text as placeholder and as value covers the same rows.
class ComboPlaceholderLine : public ComboTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ComboPlaceholderLine, IsTheLineOfTheValueTypedLater) {
  Options options;
  options.placeholder = true;
  options.entries = 0;
  options.large = GetParam();
  Make(options);
  const QString text = QStringLiteral("user0@例子.com");
  m_combo->m_strPlaceholder = text;
  m_combo->update();
  const int right = m_combo->m_btnDrop.m_nX;
  const QImage hint = Grab(m_combo);
  ASSERT_FALSE(m_combo->m_bHasText);
  const std::pair<int, int> hintRows = InkRows(hint, ColorFromRef(0x707070), right);
  // Without this, a picture with no placeholder and one with no value would both give -1 and pass.
  ASSERT_GE(hintRows.first, 0);
  m_combo->SetWindowText(text);
  // Selected text is painted in the highlight colours, and the search for black ink would miss it.
  m_combo->Edit()->deselect();
  ProcessEvents();
  ASSERT_TRUE(m_combo->m_bHasText);
  const std::pair<int, int> valueRows = InkRows(Grab(m_combo), Qt::black, right);
  EXPECT_EQ(valueRows, hintRows);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ComboPlaceholderLine, ::testing::Bool());

TEST_F(ComboTest, ListOpensAboveNearTheScreenBottom) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The combo ends 20 + 25 = 45 below the holder's top, which leaves about 35 pixels of screen,
  // far too few for a list of 124.
  Make(Options{}, QPoint(100, screen.bottom() - 80));
  m_combo->ToggleDropList();
  ProcessEvents();
  const QRect combo = ComboOnScreen();
  const int bottom = combo.y() + combo.height();
  // The flip uses the button height as the height of the combo, plus the gap of 4 that DropListTop
  // keeps.
  EXPECT_EQ(List()->y(), bottom - 124 - m_combo->m_nButtonHeight - 4);
  EXPECT_LT(List()->geometry().bottom(), bottom);
}

TEST_F(ComboTest, LargeLayoutPlacesTheListWiderAndLower) {
  Options options;
  options.large = true;
  Make(options);
  EXPECT_EQ(m_combo->m_nButtonWidth, 30);
  EXPECT_EQ(m_combo->m_btnDrop.m_nX, 220 - 30);
  // The edit is centred and lowered by 2: (38 - 18) / 2 + 2 = 12. Its width is 220 - 30 - 4 - 5 =
  // 181, so it ends at 187, just short of the button at 190.
  EXPECT_EQ(m_combo->Edit()->geometry(), QRect(6, (38 - 18) / 2 + 2, 220 - 30 - 4 - 5, 18));
  m_combo->SetCurSel(1);
  m_combo->Edit()->deselect();
  SaveScreenshot(Grab(m_combo), QStringLiteral("combo_login_closed"));
  m_combo->ToggleDropList();
  ProcessEvents();
  const QRect combo = ComboOnScreen();
  // The same shift as in DropRequestRect: 48 to the left, 2 below, and 220 + 50 = 270 wide.
  EXPECT_EQ(List()->geometry(), QRect(combo.x() - 48, combo.y() + 38 + 2, 270, 124));
}

TEST_F(ComboTest, TypedTextSelectsItsRowWhenTheListDrops) {
  Make(Options{});
  m_combo->SetCurSel(0);
  // The text of row 0 is selected, so the first typed letter replaces it in one change and the
  // rest append to the new text.
  m_combo->FocusEditSelectAll();
  m_holder.Clear();
  TypeText(Entry(3));
  EXPECT_EQ(m_combo->GetWindowText(), Entry(3));
  // One text notice per change, none for the selection.
  EXPECT_EQ(Posted(WM_CHILD_NOTIFY).size(), static_cast<std::size_t>(Entry(3).size()));
  m_combo->ToggleDropList();
  // Typing left the index alone in the notices; opening the list is what matches the text against
  // the rows and makes row 3 current.
  EXPECT_EQ(m_combo->GetCurSel(), 3);
  EXPECT_EQ(List()->GetSelectedIndex(), 3);
  EXPECT_EQ(List()->m_tree.m_hHotItem, List()->m_index.ItemOf(3));

  // Text that matches no row keeps the current entry.
  m_combo->SetWindowText(QStringLiteral("nobody"));
  m_combo->ToggleDropList();
  EXPECT_EQ(m_combo->GetCurSel(), 3);
}

TEST_F(ComboTest, DeleteGlyphPostsTheRowAndKeepsIt) {
  Make(Options{});
  m_combo->SetCurSel(0);
  m_holder.Clear();
  m_combo->ToggleDropList();
  ProcessEvents();
  QWidget* rows = List()->m_tree.viewport();
  MoveMouse(rows, ListRow(1).center());
  // The pointer enters the row first and then the glyph inside it, as a real one would.
  MoveMouse(rows, DeleteGlyphHitZone(ListRow(1)).center());
  EXPECT_TRUE(List()->m_tree.m_bGlyphHot);
  SaveScreenshot(Scene(), QStringLiteral("combo_open_delete_hovered"));
  PressMouse(rows, DeleteGlyphHitZone(ListRow(1)).center());
  ReleaseMouse(rows, DeleteGlyphHitZone(ListRow(1)).center());
  const std::vector<CRecordingHolder::Posted> expected{
      {WM_COMBO_DELETE_ROW, 1, ChildParam(m_combo)}};
  // The combo reports the row and leaves the deleting to its owner: both row counts stay at 5 and
  // no selection notice is sent.
  EXPECT_EQ(Posted(WM_COMBO_DELETE_ROW), expected);
  EXPECT_TRUE(Posted(WM_CHILD_NOTIFY).empty());
  EXPECT_EQ(m_combo->GetCount(), 5);
  EXPECT_EQ(List()->GetCount(), 5);
  EXPECT_EQ(m_combo->GetWindowText(), Entry(0));
  EXPECT_FALSE(List()->m_tree.m_bGlyphHot);

  // A click on the row itself chooses it.
  m_combo->ToggleDropList();
  ProcessEvents();
  PressMouse(rows, ListRow(2).center());
  ReleaseMouse(rows, ListRow(2).center());
  EXPECT_EQ(m_combo->GetWindowText(), Entry(2));
  EXPECT_EQ(m_combo->GetCurSel(), 2);
  EXPECT_FALSE(List()->IsShown());
  // Choosing may also report the changed text, so the test looks at the last notice.
  EXPECT_EQ(Posted(WM_CHILD_NOTIFY).back(), Notice(1));
}

TEST_F(ComboTest, DeletingRowOneOfFourRenumbersTheRowsAndFreesItsRecord) {
  Options options;
  options.entries = 4;
  Make(options);
  int alive = 0;
  // Records are stored by row number and handed over with unique_ptr, so from here on the list is
  // responsible for freeing them.
  for (int n = 0; n < 4; ++n)
    List()->SetItemByKey(n, std::make_unique<CountedData>(n, &alive));
  EXPECT_EQ(alive, 4);
  // Rows 0, 1, 2, 3 lose row 1. The record with id 2 must move to key 1 together with its text, or
  // a row would show one entry and carry the data of another.
  m_combo->DeleteString(1);
  EXPECT_EQ(alive, 3);
  EXPECT_EQ(m_combo->GetCount(), 3);
  EXPECT_EQ(List()->FindItemIndex(Entry(2)), 1);
  EXPECT_EQ(List()->FindItemIndex(Entry(3)), 2);
  EXPECT_EQ(List()->FindItemIndex(Entry(1)), -1);
  EXPECT_EQ(static_cast<CountedData*>(List()->GetItemByKey(1))->id, 2);
  EXPECT_EQ(List()->GetItemByKey(3), nullptr);
  // The combo keeps its own copy of the texts next to the list's rows, and the two have to stay in
  // step.
  EXPECT_EQ(m_combo->m_strings, (std::vector<QString>{Entry(0), Entry(2), Entry(3)}));
  m_combo->ResetContent();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(List()->GetCount(), 0);
  EXPECT_EQ(m_combo->GetCurSel(), -1);
}

TEST_F(ComboTest, SetCurSelAndSetWindowText) {
  Make(Options{});
  // The result is -1 although row 2 exists and is chosen, so it cannot be read as the new index.
  EXPECT_EQ(m_combo->SetCurSel(2), -1);
  EXPECT_EQ(m_combo->GetWindowText(), Entry(2));
  EXPECT_EQ(m_combo->Edit()->selectedText(), Entry(2));
  // Choosing a row changes the text as well, yet it is reported once, as a choice and not as
  // typing.
  EXPECT_EQ(Posted(WM_CHILD_NOTIFY), std::vector<CRecordingHolder::Posted>{Notice(1)});

  m_holder.Clear();
  m_combo->SetCurSel(-1);  // the index goes, the text stays
  m_combo->SetCurSel(9);   // beyond the entries: nothing is reported
  EXPECT_EQ(m_combo->GetWindowText(), Entry(2));
  // An index past the end is stored as given, so a caller has to compare it with GetCount() before
  // using it as a row.
  EXPECT_EQ(m_combo->GetCurSel(), 9);
  EXPECT_TRUE(Posted(WM_CHILD_NOTIFY).empty());

  m_combo->SetWindowText(QStringLiteral("someone"));
  m_combo->SetWindowText(QStringLiteral("someone"));
  // Setting the same text again is no change, so two calls give one notice.
  EXPECT_EQ(Posted(WM_CHILD_NOTIFY), std::vector<CRecordingHolder::Posted>{Notice(0)});
}

TEST_F(ComboTest, KeysPostTheirMessages) {
  Make(Options{});
  m_combo->FocusEditSelectAll();
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    CRecordingHolder::Posted posted;
  };
  const Case cases[] = {
      {Qt::Key_Return, Qt::NoModifier, {WM_CHILD_ACTIVATE, 0, 0}},
      {Qt::Key_Escape, Qt::NoModifier, {WM_CHILD_ACTIVATE, 1, 0}},
      {Qt::Key_Tab, Qt::NoModifier, Notice(2)},
      {Qt::Key_Backtab, Qt::ShiftModifier, Notice(3)},
  };
  for (const Case& c : cases) {
    m_holder.Clear();
    // Tab and Shift+Tab may have moved the focus, so it is put back before the next key.
    m_combo->FocusEditSelectAll();
    PressKey(&m_holder, c.key, c.modifiers);
    ProcessEvents();
    // Compares the whole record and not one message type, so a key that posts anything extra
    // fails.
    EXPECT_EQ(m_holder.m_posted, std::vector<CRecordingHolder::Posted>{c.posted}) << c.key;
  }

  // With the list open: Escape only closes it, the arrows move, Enter chooses.
  m_combo->FocusEditSelectAll();
  m_combo->ToggleDropList();
  m_holder.Clear();
  PressKey(&m_holder, Qt::Key_Escape);
  EXPECT_FALSE(List()->IsShown());
  EXPECT_TRUE(Posted(WM_CHILD_ACTIVATE).empty());
  m_combo->ToggleDropList();
  ProcessEvents();
  PressKey(&m_holder, Qt::Key_Down);
  PressKey(&m_holder, Qt::Key_Down);
  PressKey(&m_holder, Qt::Key_Up);
  // The list opens on row 0; two steps down and one up end on row 1.
  EXPECT_EQ(List()->GetSelectedIndex(), 1);
  PressKey(&m_holder, Qt::Key_Return);
  EXPECT_FALSE(List()->IsShown());
  EXPECT_EQ(m_combo->GetWindowText(), Entry(1));
  EXPECT_EQ(Posted(WM_CHILD_NOTIFY), std::vector<CRecordingHolder::Posted>{Notice(1)});
  // The open list uses up Enter. If it went on to the holder, choosing an entry would also confirm
  // the dialog.
  EXPECT_TRUE(Posted(WM_CHILD_ACTIVATE).empty());

  // With this flag, Escape on an open list is passed on to the owner as well, as WM_CHILD_ACTIVATE
  // with 1.
  m_combo->m_bEscCloseOwner = true;
  m_combo->ToggleDropList();
  m_holder.Clear();
  PressKey(&m_holder, Qt::Key_Escape);
  const std::vector<CRecordingHolder::Posted> escape{{WM_CHILD_ACTIVATE, 1, 0}};
  EXPECT_EQ(Posted(WM_CHILD_ACTIVATE), escape);
}

TEST_F(ComboTest, DropListModeStepsWithArrowsWheelAndClicks) {
  Options options;
  options.deleteButtons = false;
  options.rowHeight = 20;
  options.entries = 3;
  options.dropList = true;
  Make(options);
  m_combo->Edit()->setReadOnly(true);
  m_combo->FocusEditSelectAll();
  PressKey(&m_holder, Qt::Key_Down);
  // There is no current entry at first, so the step down goes from -1 to row 0.
  EXPECT_EQ(m_combo->GetWindowText(), Entry(0));
  PressKey(&m_holder, Qt::Key_Down);
  PressKey(&m_holder, Qt::Key_Down);
  PressKey(&m_holder, Qt::Key_Down);  // the last stays
  EXPECT_EQ(m_combo->GetCurSel(), 2);
  Wheel(m_combo->Edit(), 120);  // wheel up: the previous entry
  EXPECT_EQ(m_combo->GetWindowText(), Entry(1));
  // Every step is reported, also one that stays on the last entry.
  EXPECT_EQ(Posted(WM_CHILD_NOTIFY).size(), 5u);

  // A click anywhere in a drop-list combo toggles the list; every press says so first.
  m_holder.Clear();
  PressMouse(m_combo->Edit(), QPoint(5, 5));
  ReleaseMouse(m_combo->Edit(), QPoint(5, 5));
  EXPECT_TRUE(List()->IsShown());
  EXPECT_EQ(List()->GetSelectedIndex(), 1);
  PressMouse(m_combo, QPoint(2, 2));
  ReleaseMouse(m_combo, QPoint(2, 2));
  EXPECT_FALSE(List()->IsShown());
  // Two presses, one on the edit and one on the combo's own border, give two messages; the
  // releases add none.
  const std::vector<CRecordingHolder::Posted> presses(2, {WM_CLOSE_POPUPS, 0, 0});
  EXPECT_EQ(Posted(WM_CLOSE_POPUPS), presses);
}

TEST_F(ComboTest, DropButtonTogglesTheListAndLightsTheFrame) {
  Options options;
  options.deleteButtons = false;
  options.rowHeight = 20;
  Make(options);
  m_combo->SetCurSel(0);
  m_combo->Edit()->deselect();
  SaveScreenshot(Grab(m_combo), QStringLiteral("combo_closed"));
  const QPoint button(m_combo->m_btnDrop.m_nX + 5, 10);
  PressMouse(m_combo, button);
  ReleaseMouse(m_combo, button);
  ProcessEvents();
  EXPECT_TRUE(List()->IsShown());
  EXPECT_TRUE(m_combo->m_btnDrop.m_bTwinHover);
  // x 0 is the left frame line, and y 12 is about half of the combo's height of 25.
  EXPECT_EQ(Grab(m_combo).pixelColor(0, 12), ColorFromRef(g_skinColors.qcolor[21]));
  PressMouse(m_combo, button);
  ReleaseMouse(m_combo, button);
  ProcessEvents();
  EXPECT_FALSE(List()->IsShown());
  // The pointer events may have left the hover on, which would keep the frame from its resting
  // colour.
  m_combo->m_bHover = false;
  EXPECT_EQ(Grab(m_combo).pixelColor(0, 12), ColorFromRef(g_skinColors.qcolor[8]));

  // Disabled: the interior takes the disabled colour and the button opens nothing.
  m_combo->EnableEdit(false);
  // x 2 lies inside the frame, so this reads the fill and not the border.
  EXPECT_EQ(Grab(m_combo).pixelColor(2, 12), ColorFromRef(g_skinColors.qcolor[19]));
  PressMouse(m_combo, button);
  ReleaseMouse(m_combo, button);
  ProcessEvents();
  EXPECT_FALSE(List()->IsShown());
}

TEST_F(ComboTest, ATimerRunsOnlyWhileTheListIsOpenAndTheHoverEndsWhenThePointerLeaves) {
  // The timers that run on the combo and its edit (the skinned window's own hover timer, which
  // follows the pointer on the holder, is not the combo's).
  const auto comboTimers = [this] {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    int count = 0;
    for (const auto& timer : dispatcher->registeredTimers(m_combo))
      count += timer.interval != int(kHoverPeriodMs);
    return count + int(dispatcher->registeredTimers(m_combo->Edit()).size());
  };
  QCursor::setPos(QPoint(0, 0));  // off the holder, which stands at 100, 100
  ProcessEvents();
  Make(Options{});
  EXPECT_EQ(comboTimers(), 0);
  const QPoint inEdit = m_combo->Edit()->geometry().center();
  MoveMouse(m_combo->Edit(), m_combo->Edit()->mapFrom(m_combo, inEdit));
  EXPECT_TRUE(m_combo->m_bHover);
  EXPECT_EQ(comboTimers(), 0);
  QCursor::setPos(QPoint(0, 0));
  // The hover does not end in the call that moves the pointer, so the test waits for it.
  EXPECT_TRUE(WaitUntil([this] { return !m_combo->m_bHover; }));
  EXPECT_EQ(comboTimers(), 0);

  m_combo->ToggleDropList();
  ASSERT_TRUE(List()->IsShown());
  EXPECT_EQ(comboTimers(), 1);
  m_combo->ToggleDropList();
  EXPECT_FALSE(List()->IsShown());
  // The next tick finds the list closed and stops.
  EXPECT_TRUE(WaitUntil([&] { return comboTimers() == 0; }));
  // The button stays lit until the tick that notices the closed list, so it goes dark together
  // with the timer.
  EXPECT_FALSE(m_combo->m_btnDrop.m_bTwinHover);
}

TEST_F(ComboTest, ClickElsewhereInTheHolderClosesTheList) {
  Make(Options{});
  m_combo->ToggleDropList();
  ProcessEvents();
  ASSERT_TRUE(List()->IsShown());
  // The combo starts at x 70 and the open list has the same left edge, so x 20 misses both.
  PressMouse(&m_holder, QPoint(20, 200));
  ReleaseMouse(&m_holder, QPoint(20, 200));
  // The press does not close the list directly; a later tick does, so the state has to be waited
  // for.
  EXPECT_TRUE(WaitUntil([this] { return !List()->IsShown(); }));
  // The click flag is global and has to be used up, or the next list to open would take it for a
  // new click.
  EXPECT_FALSE(ClickElsewhereFlag);
  EXPECT_TRUE(WaitUntil([this] { return !m_combo->m_btnDrop.m_bTwinHover; }));
}

TEST_F(ComboTest, TabRingRunsThroughTheComboAndThePasswordBox) {
  auto* box = new CPwdEditDlg(&m_holder);
  box->setGeometry(70, 80, 220, 30);
  box->Create();
  // Make creates and shows the holder, so the password box is added before it.
  Make(Options{});
  m_holder.AddTabStopWindow(m_combo);
  m_holder.AddTabStopWindow(box);
  // The ring is built after both windows are registered, in the order of the calls.
  m_holder.BuildTabOrder();
  m_combo->FocusEditSelectAll();
  PressKey(&m_holder, Qt::Key_Tab);
  ProcessEvents();
  // The stop in the ring is the box, but the focus lands on the edit inside it.
  EXPECT_EQ(QApplication::focusWidget(), box->Edit());
  // The box is still empty: the flag says that the edit stands in place of the placeholder, and
  // having the focus is enough for that.
  EXPECT_TRUE(box->m_bHasText);
  PressKey(&m_holder, Qt::Key_Backtab, Qt::ShiftModifier);
  ProcessEvents();
  EXPECT_EQ(QApplication::focusWidget(), m_combo->Edit());
  EXPECT_FALSE(box->m_bHasText);  // empty and unfocused: the placeholder again
}

TEST_F(ComboTest, PlaceholderShowsWhileEmptyAndUnfocused) {
  Options options;
  options.placeholder = true;
  options.entries = 0;
  Make(options);
  const QColor grey = ColorFromRef(0x707070);
  const QRect line(6, 0, 120, 25);
  EXPECT_FALSE(m_combo->m_bHasText);
  EXPECT_FALSE(m_combo->Edit()->isVisible());
  QImage image = Grab(m_combo);
  EXPECT_TRUE(HasInk(image, line, grey));
  SaveScreenshot(image, QStringLiteral("combo_placeholder"));

  // The edit is hidden while the placeholder shows, so the combo itself takes the press and then
  // shows and focuses the edit.
  PressMouse(m_combo, QPoint(100, 12));
  ReleaseMouse(m_combo, QPoint(100, 12));
  ProcessEvents();
  EXPECT_TRUE(m_combo->Edit()->hasFocus());
  EXPECT_TRUE(m_combo->m_bHasText);
  EXPECT_FALSE(HasInk(Grab(m_combo), line, grey));

  // An empty text while focused keeps the edit; losing the focus brings the placeholder back.
  m_combo->SetWindowText(QString());
  EXPECT_TRUE(m_combo->m_bHasText);
  m_holder.RestoreFocus();
  ProcessEvents();
  EXPECT_FALSE(m_combo->m_bHasText);
}

TEST(ComboxChooser, InsertsTheChosenNameAtTheMention) {
  GeneratedSkin skin;
  QTextEdit rich;
  rich.resize(300, 100);
  CComboxList chooser(nullptr, false, 20);
  chooser.CreateHidden();
  // Ties the list to the text edit: keys pressed there steer the list while it is open.
  chooser.SetChooserOwner(&rich);
  for (const char* name : {"张三", "李四"})
    chooser.AddItem(QString::fromUtf8(name));
  ShowActive(&rich);
  rich.setFocus();
  rich.setPlainText(QStringLiteral("hi @zh"));
  // setPlainText leaves the caret at the start, and the chooser looks for the "@" before the
  // caret.
  rich.moveCursor(QTextCursor::End);
  chooser.DropDown(100, 100, 120, QString(), -1, 20);
  // With no text to match and no current index, the first name is selected, so one step down
  // reaches the second.
  ASSERT_EQ(chooser.GetSelectedIndex(), 0);
  PressKey(&rich, Qt::Key_Down);
  PressKey(&rich, Qt::Key_Return);
  EXPECT_FALSE(chooser.IsShown());
  // The letters typed after the "@" are replaced by the name; the "@" itself stays.
  EXPECT_EQ(rich.toPlainText(), QStringLiteral("hi @李四"));
  // "hi @" is four characters and the name two, so the caret stands right behind the name.
  EXPECT_EQ(rich.textCursor().position(), 6);
  const QColor blue(60, 121, 242);
  for (int pos = 4; pos <= 6; ++pos) {  // the format of the character before pos
    QTextCursor at(rich.document());
    at.setPosition(pos);
    EXPECT_EQ(at.charFormat().foreground().color(), blue) << pos;
  }
  QTextCursor before(rich.document());
  // Position 3 reads the space before the "@", which must keep its own colour.
  before.setPosition(3);
  EXPECT_NE(before.charFormat().foreground().color(), blue);
  // The caret touches the blue name, but its own format is set back so that further typing does
  // not turn blue.
  EXPECT_NE(rich.textCursor().charFormat().foreground().color(), blue);

  // Without an "@" before the caret nothing is inserted; Escape closes and notifies.
  rich.setPlainText(QStringLiteral("plain"));
  rich.moveCursor(QTextCursor::End);
  chooser.DropDown(100, 100, 120, QString(), -1, 20);
  PressKey(&rich, Qt::Key_Return);
  EXPECT_EQ(rich.toPlainText(), QStringLiteral("plain"));
  CRecordingHolder notified;
  chooser.m_bEscNotify = true;
  chooser.m_hEscNotify = notified.GetSafeHwnd();
  chooser.DropDown(100, 100, 120, QString(), -1, 20);
  PressKey(&rich, Qt::Key_Escape);
  ProcessEvents();
  EXPECT_FALSE(chooser.IsShown());
  const std::vector<CRecordingHolder::Posted> escape{{WM_CHILD_ACTIVATE, 1, 0}};
  // The same message that the combo posts for Escape, here sent to the window named in
  // m_hEscNotify.
  EXPECT_EQ(notified.m_posted, escape);
}
