/*
 * Checks how CUserList turns mouse presses, modifier keys, drags and double clicks into a
 * selection, a caret row and messages to other windows. A small tree with named rows is built
 * afresh for each mouse sequence; a table pairs each sequence with the selection and caret
 * expected, and the steps are replayed as mouse events on the list's viewport. The list reads its
 * time from a counter in the fixture, so drag timing needs no real waiting, while the delayed
 * reselect after a press on a selected item is really waited for.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <map>
#include <string>
#include <vector>

#include "ContactViewsTestSupport.h"
#include "TestSupport.h"
#include "contactviews/trees/ContactViewMessages.h"
#include "contactviews/trees/UserList.h"

namespace {

// D1 (expanded: p0-p4), D2 (collapsed: q0-q2), D3 (expanded: r0, r1).
class SelectionTree {
 public:
  explicit SelectionTree(bool multi) {
    list.m_bMultiSelect = multi;
    list.m_bDragEnabled = true;
    list.m_bNotify = true;
    list.SetUniformHeights(false);
    list.SetOwner(&owner);
    // The lambda holds this, so a tree must stay where it was built; copied or moved, its list
    // would still read the old object's clock.
    list.m_tickSource = [this] { return now; };
    list.resize(300, 560);
    // The list is given pointers to elements of this vector, so it must never reallocate. Three
    // groups and ten people take 13 of the 16 places; raise the number before adding more than
    // three rows.
    records.reserve(16);
    AddGroup("D1", {"p0", "p1", "p2", "p3", "p4"}, true);
    AddGroup("D2", {"q0", "q1", "q2"}, false);
    AddGroup("D3", {"r0", "r1"}, true);
    list.show();
  }

  // An unknown name throws from at() instead of quietly yielding an empty handle that might match
  // an empty caret.
  HTREEITEM operator[](const std::string& name) const { return items.at(name); }

  RecordingOwner owner;
  CUserList list;
  std::map<std::string, HTREEITEM> items;
  std::vector<ContactInfo> records;
  // Moves only when a test adds to it.
  std::uint32_t now = 1000;

 private:
  void AddGroup(const std::string& name, const std::vector<std::string>& people, bool expanded) {
    const HTREEITEM group =
        list.InsertItem(HTREEITEM{}, CTreeItems::kLast, QString::fromStdString(name), false);
    // The number comes from the records so far: D1 gets 1, p0 101, D2 7 and q0 107. People start
    // above 100, so they don't collide with groups.
    records.push_back(
        Department(static_cast<int>(records.size()) + 1, QString::fromStdString(name)));
    list.SetItemContact(&records.back(), group);
    items[name] = group;
    for (const std::string& person : people) {
      const HTREEITEM item =
          list.InsertItem(group, CTreeItems::kLast, QString::fromStdString(person), true);
      records.push_back(
          Person(static_cast<int>(records.size()) + 100, QString::fromStdString(person), 2));
      list.SetItemContact(&records.back(), item);
      items[person] = item;
    }
    list.Expand(group, expanded);
  }
};

enum class Act { kPress, kCtrl, kShift, kRight, kCtrlRight, kDouble, kCollapse, kDrag, kWait };

// kWait ignores the target; kCollapse and kDrag need a row's name, since they look it up without
// testing for "".
struct Step {
  Act act;
  const char* target;  // "" for empty space
};

struct SelectionCase {
  const char* name;
  bool multi;
  std::vector<Step> steps;
  // Compared in order, so the rows go from top to bottom and not as clicked: r0, then Shift on p4,
  // gives p4, D2, D3, r0.
  std::vector<const char*> selected;  // in the list's order
  // May lie outside the selection: removing p1 with Ctrl still leaves the caret on it.
  const char* caret;
};

// Plays one step and leaves the checks to the caller. It returns void because ASSERT_TRUE needs
// that, and a failed wait ends only this step, not the test that called it.
void Perform(SelectionTree& t, const Step& step) {
  const std::string target = step.target;
  QPoint point(150, 550);  // below the last row
  if (!target.empty() && step.act != Act::kCollapse && step.act != Act::kDrag) {
    point = RowCentre(t.list, t[target]);
  }
  switch (step.act) {
    case Act::kPress:
    case Act::kCtrl:
    case Act::kShift: {
      const Qt::KeyboardModifiers modifiers = step.act == Act::kCtrl    ? Qt::ControlModifier
                                              : step.act == Act::kShift ? Qt::ShiftModifier
                                                                        : Qt::NoModifier;
      SendMouse(&t.list, QEvent::MouseButtonPress, point, Qt::LeftButton, modifiers);
      SendMouse(&t.list, QEvent::MouseButtonRelease, point, Qt::LeftButton, modifiers);
      break;
    }
    case Act::kRight:
    case Act::kCtrlRight:
      // No release follows: the selection change and the menu message are expected from the press
      // alone.
      SendMouse(&t.list, QEvent::MouseButtonPress, point, Qt::RightButton,
                step.act == Act::kCtrlRight ? Qt::ControlModifier : Qt::NoModifier);
      break;
    case Act::kDouble:
      // Qt delivers a double click as press, release, double click, release; the second press
      // arrives as the double click event itself.
      SendMouse(&t.list, QEvent::MouseButtonPress, point, Qt::LeftButton);
      SendMouse(&t.list, QEvent::MouseButtonRelease, point, Qt::LeftButton);
      SendMouse(&t.list, QEvent::MouseButtonDblClick, point, Qt::LeftButton);
      SendMouse(&t.list, QEvent::MouseButtonRelease, point, Qt::LeftButton);
      break;
    case Act::kCollapse:
      // Collapsed by call and not by a click on the group, so that selection and caret stay as the
      // earlier steps left them, even on a row now hidden.
      t.list.Expand(t[target], false);
      break;
    case Act::kDrag: {
      // Press on the target, wait past the threshold, move with the button held.
      point = RowCentre(t.list, t[target]);
      SendMouse(&t.list, QEvent::MouseButtonPress, point, Qt::LeftButton);
      // 100 is past the 60 at which a held press becomes a drag.
      t.now += 100;
      const QPoint to = point + QPoint(0, 30);
      // A move reports no button of its own; the held left button goes in the second, buttons
      // argument. No release is sent afterwards.
      QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(t.list.viewport()->mapToGlobal(to)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(t.list.viewport(), &move);
      break;
    }
    case Act::kWait:
      // Returns once no reselect is pending. After a drag this shows that no late reselect cuts p1
      // and p2 down to p2.
      ASSERT_TRUE(WaitUntil([&t] { return !t.list.ReselectPending(); }));
      break;
  }
}

TEST(UserListSelection, MouseSequencesGiveTheExpectedSelection) {
  const std::vector<SelectionCase> cases = {
      {"a plain press selects one item",
       true,
       {{Act::kPress, "p1"}, {Act::kPress, "p3"}},
       {"p3"},
       "p3"},
      {"Ctrl adds and removes",
       true,
       {{Act::kPress, "p1"}, {Act::kCtrl, "p3"}, {Act::kCtrl, "p4"}, {Act::kCtrl, "p1"}},
       {"p3", "p4"},
       "p1"},
      {"Shift takes the shown rows, not the collapsed group's",
       true,
       {{Act::kPress, "p3"}, {Act::kShift, "r1"}},
       {"p3", "p4", "D2", "D3", "r0", "r1"},
       "r1"},
      {"Shift upwards",
       true,
       {{Act::kPress, "r0"}, {Act::kShift, "p4"}},
       {"p4", "D2", "D3", "r0"},
       "p4"},
      {"Shift from a caret inside a collapsed branch keeps the selection",
       true,
       {{Act::kPress, "p1"}, {Act::kCollapse, "D1"}, {Act::kShift, "r0"}},
       {"p1"},
       "r0"},
      {"a press on empty space changes nothing",
       true,
       {{Act::kPress, "p1"}, {Act::kPress, ""}},
       {"p1"},
       "p1"},
      {"a press on a selected item keeps the selection at first",
       true,
       {{Act::kPress, "p1"}, {Act::kCtrl, "p2"}, {Act::kPress, "p1"}},
       {"p1", "p2"},
       "p1"},
      {"then it selects the item alone",
       true,
       {{Act::kPress, "p1"}, {Act::kCtrl, "p2"}, {Act::kPress, "p1"}, {Act::kWait, ""}},
       {"p1"},
       "p1"},
      {"a drag from a selected item keeps all of the selection",
       true,
       {{Act::kPress, "p1"}, {Act::kCtrl, "p2"}, {Act::kDrag, "p2"}, {Act::kWait, ""}},
       {"p1", "p2"},
       "p2"},
      {"a right press on an unselected item replaces the selection",
       true,
       {{Act::kPress, "p1"}, {Act::kCtrl, "p2"}, {Act::kRight, "p4"}},
       {"p4"},
       "p4"},
      {"a right press on a selected item keeps it",
       true,
       {{Act::kPress, "p1"}, {Act::kCtrl, "p2"}, {Act::kRight, "p1"}},
       {"p1", "p2"},
       "p1"},
      {"Ctrl and a right press add",
       true,
       {{Act::kPress, "p1"}, {Act::kCtrlRight, "p3"}},
       {"p1", "p3"},
       "p3"},
      {"a double click selects one item",
       true,
       {{Act::kPress, "p1"}, {Act::kCtrl, "p2"}, {Act::kDouble, "p3"}},
       {"p3"},
       "p3"},
      {"without multi-select Ctrl and Shift select one item",
       false,
       {{Act::kPress, "p1"}, {Act::kCtrl, "p3"}, {Act::kShift, "r0"}},
       {"r0"},
       "r0"},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tree for each case, so no selection, caret, expansion or pending reselect carries
    // over.
    SelectionTree t(c.multi);
    for (const Step& step : c.steps)
      Perform(t, step);
    std::vector<HTREEITEM> expected;
    for (const char* name : c.selected)
      expected.push_back(t[name]);
    EXPECT_EQ(t.list.Selection(), expected);
    EXPECT_EQ(t.list.GetSelectedItem(), t[c.caret]);
  }
}

// D2 starts collapsed, so the first press opens it and the second closes it, each without a
// release.
TEST(UserListSelection, PressesOnGroupsToggleThemAndADragNeedsSixtyMilliseconds) {
  SelectionTree t(true);
  SendMouse(&t.list, QEvent::MouseButtonPress, RowCentre(t.list, t["D2"]), Qt::LeftButton);
  EXPECT_TRUE(t.list.IsExpanded(t["D2"]));
  SendMouse(&t.list, QEvent::MouseButtonPress, RowCentre(t.list, t["D2"]), Qt::LeftButton);
  EXPECT_FALSE(t.list.IsExpanded(t["D2"]));
  // Ctrl on a group selects without toggling.
  SendMouse(&t.list, QEvent::MouseButtonPress, RowCentre(t.list, t["D2"]), Qt::LeftButton,
            Qt::ControlModifier);
  EXPECT_FALSE(t.list.IsExpanded(t["D2"]));

  // Both sides of the limit: the clock goes from 1000 to 1059 or 1060 with the same 40 pixel move,
  // so time alone decides.
  for (const auto& [elapsed, drags] : std::vector<std::pair<int, bool>>{{59, false}, {60, true}}) {
    SelectionTree d(true);
    const QPoint at = RowCentre(d.list, d["p0"]);
    SendMouse(&d.list, QEvent::MouseButtonPress, at, Qt::LeftButton);
    d.now += static_cast<std::uint32_t>(elapsed);
    const QPoint to = at + QPoint(0, 40);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(d.list.viewport()->mapToGlobal(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d.list.viewport(), &move);
    EXPECT_EQ(d.list.IsDragging(), drags) << elapsed;
  }
}

TEST(UserListSelection, DoubleClicksAndEmptyRightClicksReachTheirWindows) {
  SelectionTree t(true);
  RecordingOwner mainWindow;
  t.list.m_bOrganisationPane = true;
  t.list.m_hMainWindow = mainWindow.GetSafeHwnd();
  Perform(t, {Act::kDouble, "p2"});
  // Must hold before messages.back() is read, which needs a non-empty list.
  ASSERT_EQ(t.owner.Count(UM_USERLIST_DBLCLICK), 1);
  // The message carries the sending list, by which a pane tells its own list from another.
  EXPECT_EQ(t.owner.messages.back().wParam, reinterpret_cast<WPARAM>(&t.list));
  Perform(t, {Act::kRight, ""});
  EXPECT_EQ(mainWindow.Count(UM_CONTACT_PANE_MENU), 1);
  // The right press on empty space has left the double-clicked row selected.
  EXPECT_EQ(t.list.Selection(), std::vector<HTREEITEM>{t["p2"]});
}

}  // namespace
