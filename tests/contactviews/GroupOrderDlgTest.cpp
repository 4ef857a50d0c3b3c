// The group order dialogs over the friend groups and the contact groups of a signed-in
// account: their face, moving groups by the buttons and by dragging, and saving (the table's
// order numbers and the request to the server) or leaving without saving.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>

#include "CustomGroupRequests.h"
#include "DialogClicks.h"
#include "PaneTestSupport.h"
#include "QueuedRequests.h"
#include "SkinTestSupport.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "WcagContrast.h"
#include "contactviews/dialogs/FriendGroupOrderDlg.h"
#include "contactviews/dialogs/GroupOrderDlg.h"
#include "contactviews/dialogs/TransterStaffDlg.h"
#include "contactviews/panes/PaneMenuBlocks.h"

namespace {

// Reads the entries straight from the model, so a move can be checked without opening a dialog.
QStringList Names(const GroupOrderModel& model) {
  QStringList names;
  for (const GroupOrderEntry& entry : model.Entries())
    names << entry.name;
  return names;
}

// Reads the top-level rows of the dialog's tree, the empty HTREEITEM standing for the root. The
// tests compare what the list displays, so a move that reached the model but not the tree would
// fail here.
QStringList ShownNames(CGroupOrderDlg& dlg) {
  QStringList names;
  for (HTREEITEM item : dlg.Tree().Items().Children(HTREEITEM{}))
    names << dlg.Tree().GetItemText(item);
  return names;
}

// (name, orderid) of the table's rows by row id.
std::vector<std::pair<QString, int>> StoredOrder(bool friendGroups) {
  // Opens its own connection, so the result comes from the database and not from anything the
  // dialog holds. Rows are sorted by id, not orderid, which keeps each group at the same index
  // before and after a save: index 0 is 同事 in the friend table and 项目组 in the contact table.
  CSqlite db;
  EXPECT_EQ(db.Open(friendGroups ? UserFolders::MainDbPath() : UserFolders::UserDbPath()), 0);
  EXPECT_EQ(db.ExecuteQuery(friendGroups ? QStringLiteral("select name,orderid from grouping "
                                                          "order by id")
                                         : QStringLiteral("select name,orderid from customgroup "
                                                          "order by id")),
            0);
  std::vector<std::pair<QString, int>> rows;
  // NextRow gives 0 while there is a row to read; any other result ends the loop.
  while (db.NextRow() == 0)
    rows.emplace_back(db.GetTextAt(0), db.GetIntAt(1));
  return rows;
}

// Runs the step on the order dialog once its modal run has started.
void WhenOrderDialogShows(std::function<void(CGroupOrderDlg&)> step) {
  // Call this before the command that opens the dialog. That command blocks in the dialog's modal
  // loop, and the zero timer fires from inside that loop. The step is captured by value because
  // this function has returned by then. The step also has to close the dialog, or the command
  // under test would not return.
  QTimer::singleShot(0, [step] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      // The cast also matches CFriendGroupOrderDlg, which derives from CGroupOrderDlg, so one
      // helper serves both kinds.
      auto* dlg = dynamic_cast<CGroupOrderDlg*>(window);
      if (dlg && dlg->isVisible()) {
        step(*dlg);
        // Stops at the first match, since the step may close windows that the copied list still
        // points to.
        return;
      }
    }
    // Reached when the timer fired without a visible order dialog; without this failure the step
    // would be skipped silently.
    ADD_FAILURE() << "no order dialog shows";
  });
}

// Gives each test a signed-in account with four friend groups in the main database and three
// contact groups in the user database. Tests that need another starting point change the rows
// before calling Open.
class GroupOrderDlgTest : public PaneFixture {
 protected:
  GroupOrderDlgTest() {
    // The send queue outlives a single test, so it is emptied here and again in the destructor. A
    // leftover packet would break the checks that nothing was sent.
    SendQueue.Clear();
    m_store.OwnRecord().m_nId = kOwnId;
    // State 2 lets a save go through; the friend group save test sets 0 to get the not-logged-in
    // notice instead.
    m_store.OwnRecord().m_nState = 2;
    // Stored order: 客户 (1), Family (2), 同事 (3), 老同学 (4); row ids in another order.
    Exec(
        QStringLiteral("INSERT INTO grouping(id,sid,pc_id,name,orderid,update_time) VALUES "
                       "(1,31,0,'同事',3,9),(2,32,0,'客户',1,9),(3,33,0,'Family',2,9),"
                       "(4,34,0,'老同学',4,9)"));
    // Contact groups are stored in a different database from the friend groups, hence the separate
    // connection. Their stored order is 午餐小分队 (1), 项目组 (2), Readers (3), again different from the
    // row ids. The pc_id values 701 to 703 are the keys under which pending updates are looked up
    // later.
    CSqlite db;
    EXPECT_EQ(db.Open(UserFolders::UserDbPath()), 0);
    EXPECT_EQ(db.Execute(QStringLiteral(
                  "INSERT INTO customgroup(id,sid,pc_id,name,member,orderid,chatid,create_time,"
                  "update_time) VALUES (1,51,701,'项目组','1002,1003',2,0,5,9),"
                  "(2,52,702,'午餐小分队','1004',1,0,5,9),(3,53,703,'Readers','',3,0,5,9)")),
              0);
  }
  ~GroupOrderDlgTest() override { SendQueue.Clear(); }

  // Friend groups need the derived dialog, while contact groups use the base class with its kind.
  // The dialog is shown without a modal run, so the test keeps control and can send clicks and
  // keys itself. The caller owns it, and closing only hides it, which is why Saved() can still be
  // asked afterwards.
  std::unique_ptr<CGroupOrderDlg> Open(GroupOrderKind kind) {
    std::unique_ptr<CGroupOrderDlg> dlg;
    if (kind == GroupOrderKind::FriendGroups) {
      dlg = std::make_unique<CFriendGroupOrderDlg>(m_store);
    } else {
      dlg = std::make_unique<CGroupOrderDlg>(kind, m_store);
    }
    dlg->Create();
    ShowActive(dlg.get());
    // Lets the pending show and layout events run, so that clicks and screenshots meet a finished
    // window.
    ProcessEvents();
    return dlg;
  }
};

}  // namespace

// Exercises the index arithmetic of the model alone. Taking a group out shifts the rows behind it,
// so the result depends on direction: MoveAfter(0, 3) ends at 3 because the target slides to 2,
// whereas MoveAfter(3, 0) ends at 1 because the target stays at 0.
TEST_F(GroupOrderDlgTest, MovesFollowTheListInBothDirections) {
  GroupOrderModel model(GroupOrderKind::FriendGroups);
  ASSERT_TRUE(model.Load());
  const QStringList stored{"客户", "Family", "同事", "老同学"};
  // Fatal on purpose, as every expected order below is derived from this one.
  ASSERT_EQ(Names(model), stored);
  struct Case {
    const char* what;
    std::function<int(GroupOrderModel&)> move;
    // The index where the group ends up. A move that changes nothing returns the index it was
    // given, even one out of range: MoveAfter(4, 0) on four groups returns 4.
    int movedTo;
    QStringList order;
  };
  // A target of -1 in MoveAfter means the front, since the group lands one past the target, at 0.
  // MoveBefore(1, 2) changes nothing because the group already stands directly before row 2.
  const Case cases[] = {
      {"first after the last",
       [](auto& m) { return m.MoveAfter(0, 3); },
       3,
       {"Family", "同事", "老同学", "客户"}},
      {"last after the first",
       [](auto& m) { return m.MoveAfter(3, 0); },
       1,
       {"客户", "老同学", "Family", "同事"}},
      {"to the front",
       [](auto& m) { return m.MoveAfter(2, -1); },
       0,
       {"同事", "客户", "Family", "老同学"}},
      {"before its predecessor",
       [](auto& m) { return m.MoveBefore(2, 1); },
       1,
       {"客户", "同事", "Family", "老同学"}},
      {"before the first",
       [](auto& m) { return m.MoveBefore(3, 0); },
       0,
       {"老同学", "客户", "Family", "同事"}},
      {"onto itself", [](auto& m) { return m.MoveAfter(1, 1); }, 1, stored},
      {"before its successor", [](auto& m) { return m.MoveBefore(1, 2); }, 1, stored},
      {"out of range", [](auto& m) { return m.MoveAfter(4, 0); }, 4, stored},
  };
  for (const Case& c : cases) {
    // Each case moves a copy, so it starts from the stored order whatever the cases before it did.
    GroupOrderModel moved = model;
    EXPECT_EQ(c.move(moved), c.movedTo) << c.what;
    EXPECT_EQ(Names(moved), c.order) << c.what;
  }
  EXPECT_FALSE(model.CanMoveUp(0));
  EXPECT_TRUE(model.CanMoveDown(0));
  EXPECT_TRUE(model.CanMoveUp(3));
  EXPECT_FALSE(model.CanMoveDown(3));
  // An index of -1 stands for no selection and allows neither direction.
  EXPECT_FALSE(model.CanMoveUp(-1));
  EXPECT_FALSE(model.CanMoveDown(-1));
}

TEST_F(GroupOrderDlgTest, TheButtonsFollowTheSelectionAndMoveTheGroup) {
  auto dlg = Open(GroupOrderKind::FriendGroups);
  EXPECT_EQ(ShownNames(*dlg), (QStringList{"客户", "Family", "同事", "老同学"}));
  CExControl& up = dlg->ElementAt(CGroupOrderDlg::kMoveUp);
  CExControl& down = dlg->ElementAt(CGroupOrderDlg::kMoveDown);
  // Nothing is selected when the dialog opens, so there is no group to move and both buttons start
  // disabled.
  EXPECT_FALSE(up.m_bEnabled);
  EXPECT_FALSE(down.m_bEnabled);
  SaveScreenshot(Grab(dlg.get()), QStringLiteral("group-order-friend-groups"));

  // A click on the first row: up disabled, down enabled; the last row: the reverse.
  ASSERT_TRUE(ClickRow(dlg->Tree(), 0));
  EXPECT_EQ(dlg->SelectedIndex(), 0);
  EXPECT_FALSE(up.m_bEnabled);
  EXPECT_TRUE(down.m_bEnabled);
  // Selecting from code has to update the buttons just as the click did.
  dlg->SelectIndex(3);
  EXPECT_TRUE(up.m_bEnabled);
  EXPECT_FALSE(down.m_bEnabled);

  // The selection travels with the moved group, from index 3 to 2. That lets the next two clicks
  // carry the same group on to the front without selecting it again.
  ClickElement(*dlg, up);
  EXPECT_EQ(ShownNames(*dlg), (QStringList{"客户", "Family", "老同学", "同事"}));
  EXPECT_EQ(dlg->SelectedIndex(), 2);
  ClickElement(*dlg, up);
  ClickElement(*dlg, up);
  EXPECT_EQ(ShownNames(*dlg), (QStringList{"老同学", "客户", "Family", "同事"}));
  EXPECT_EQ(dlg->SelectedIndex(), 0);
  EXPECT_FALSE(up.m_bEnabled);
  // This puts 老同学 at index 1 of four, where it can move either way, so the picture below shows
  // both buttons enabled.
  ClickElement(*dlg, down);
  EXPECT_EQ(ShownNames(*dlg), (QStringList{"客户", "老同学", "Family", "同事"}));
  const QImage shot = Grab(dlg.get());
  // The move buttons' labels read at 4.5:1 or more on the button's face.
  for (const CExControl* button : {&up, &down}) {
    // The area is inset by 3 pixels on each side to keep the button's border from being measured
    // as ink or paper.
    const TextColours label = MeasureText(shot, button->ClientRect().adjusted(3, 3, -3, -3));
    // Equal colours would mean that no label was found in the area, and the contrast figure would
    // then say nothing about the text.
    EXPECT_NE(label.ink, label.paper) << button->m_strText.toStdString();
    EXPECT_GE(label.Contrast(), 4.5)
        << button->m_strText.toStdString() << ": " << label.ink.name().toStdString() << " on "
        << label.paper.name().toStdString();
  }
  SaveScreenshot(shot, QStringLiteral("group-order-moved"));

  // Cancel leaves the table as it was and sends nothing.
  ClickElement(*dlg, dlg->ElementAt(CGroupOrderDlg::kCancel));
  EXPECT_FALSE(dlg->Saved());
  // Listed by row id, with the order numbers the fixture inserted.
  EXPECT_EQ(StoredOrder(true), (std::vector<std::pair<QString, int>>{
                                   {"同事", 3}, {"客户", 1}, {"Family", 2}, {"老同学", 4}}));
  EXPECT_TRUE(TakeQueuedPackets().empty());
}

TEST_F(GroupOrderDlgTest, OneGroupCannotMove) {
  // Leaves only 客户. Its index 0 is both the first and the last, so each button is stopped by its
  // own end of the list.
  Exec(QStringLiteral("DELETE FROM grouping WHERE id<>2"));
  auto dlg = Open(GroupOrderKind::FriendGroups);
  dlg->SelectIndex(0);
  EXPECT_FALSE(dlg->ElementAt(CGroupOrderDlg::kMoveUp).m_bEnabled);
  EXPECT_FALSE(dlg->ElementAt(CGroupOrderDlg::kMoveDown).m_bEnabled);
}

// One dialog goes through a refused save and then a successful one, which shows that the refusal
// keeps the unsaved move for the second attempt.
TEST_F(GroupOrderDlgTest, SavingFriendGroupsWritesTheOrderAndTellsTheServerInDisplayOrder) {
  auto dlg = Open(GroupOrderKind::FriendGroups);
  dlg->SelectIndex(0);
  ClickElement(*dlg, dlg->ElementAt(CGroupOrderDlg::kMoveDown));  // Family, 客户, 同事, 老同学

  // Offline: the notice, nothing written or sent, the dialog stays.
  m_store.OwnRecord().m_nState = 0;
  ClickElement(*dlg, dlg->ElementAt(CGroupOrderDlg::kOk));
  EXPECT_EQ(m_prompts.asked, QStringList{"notice: 您还未登录！"});
  EXPECT_FALSE(dlg->Saved());
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(StoredOrder(true)[0].second, 3);
  EXPECT_TRUE(TakeQueuedPackets().empty());

  m_store.OwnRecord().m_nState = 2;
  dlg->Tree().setFocus();
  PressKey(dlg.get(), Qt::Key_Return);  // Enter in the list saves
  ProcessEvents();
  EXPECT_TRUE(dlg->Saved());
  EXPECT_FALSE(dlg->isVisible());
  // By row id: 客户 goes from 1 to 2 and Family from 2 to 1, while 同事 and 老同学 keep 3 and 4.
  EXPECT_EQ(StoredOrder(true), (std::vector<std::pair<QString, int>>{
                                   {"同事", 3}, {"客户", 2}, {"Family", 1}, {"老同学", 4}}));
  // A request may be split over several packets; joining them lets the body be compared as a
  // whole.
  const JoinedParts sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_FRIEND_GROUP_UPDATE);
  // The expected body starts with the numbers 0 and 4, followed by the four groups in display
  // order. Each group is written as its sid, the length of its name, the name in UTF-8 and its
  // position. The sid is not the row id: Family is row 3 but is sent as 33.
  std::vector<std::uint8_t> body = BigEndian({0, 4});
  const std::pair<std::uint32_t, QString> expected[] = {
      {33, "Family"}, {32, "客户"}, {31, "同事"}, {34, "老同学"}};
  std::uint32_t order = 0;
  for (const auto& [sid, name] : expected) {
    // The length counts UTF-8 bytes, not characters, so 客户 is sent with 6 and 老同学 with 9.
    const QByteArray utf8 = name.toUtf8();
    const auto head = BigEndian({sid, static_cast<std::uint32_t>(utf8.size())});
    body.insert(body.end(), head.begin(), head.end());
    body.insert(body.end(), utf8.begin(), utf8.end());
    // Incremented before use, so positions run from 1 to 4 and match the order numbers written to
    // the table.
    const auto tail = BigEndian({++order});
    body.insert(body.end(), tail.begin(), tail.end());
  }
  EXPECT_EQ(sent.data, body);
}

TEST_F(GroupOrderDlgTest, SavingContactGroupsMarksThemUnconfirmedAndUploadsThem) {
  auto dlg = Open(GroupOrderKind::ContactGroups);
  EXPECT_EQ(ShownNames(*dlg), (QStringList{"午餐小分队", "项目组", "Readers"}));
  dlg->SelectIndex(2);
  // Readers moves from index 2 to 1 and trades places with 项目组.
  ClickElement(*dlg, dlg->ElementAt(CGroupOrderDlg::kMoveUp));
  SaveScreenshot(Grab(dlg.get()), QStringLiteral("group-order-contact-groups"));
  ClickElement(*dlg, dlg->ElementAt(CGroupOrderDlg::kOk));
  ASSERT_TRUE(dlg->Saved());
  // By row id: 项目组 goes from 2 to 3 and Readers from 3 to 2, while 午餐小分队 keeps 1.
  EXPECT_EQ(StoredOrder(false), (std::vector<std::pair<QString, int>>{
                                    {"项目组", 3}, {"午餐小分队", 1}, {"Readers", 2}}));
  // All three groups count as unconfirmed, including 午餐小分队, whose order number did not change.
  EXPECT_EQ(GetUnconfirmedCustomGroups().size(), 3u);
  const JoinedParts sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_CUSTOM_GROUP_UPDATE);
  // Every group's change waits for the server's confirmation.
  for (std::uint32_t key : {701u, 702u, 703u})
    EXPECT_EQ(PendingCustomGroupUpdates().count(key), 1u) << key;
}

TEST_F(GroupOrderDlgTest, EscapeAndTheCloseMarkLeaveWithoutSaving) {
  // Each way of leaving gets a new dialog with a move already made, so there is a change to
  // discard. The second round also relies on the first having stored nothing, because index 0 must
  // be 午餐小分队 again.
  for (bool escape : {true, false}) {
    auto dlg = Open(GroupOrderKind::ContactGroups);
    dlg->SelectIndex(0);
    ClickElement(*dlg, dlg->ElementAt(CGroupOrderDlg::kMoveDown));
    if (escape) {
      PressKey(dlg.get(), Qt::Key_Escape);
    } else {
      ClickElement(*dlg, dlg->ElementAt(CGroupOrderDlg::kClose));
    }
    ProcessEvents();
    EXPECT_FALSE(dlg->isVisible()) << escape;
    EXPECT_FALSE(dlg->Saved()) << escape;
    // Index 1 is row id 2, 午餐小分队. Had the move been saved, its number would be 2 and not 1.
    EXPECT_EQ(StoredOrder(false)[1], (std::pair<QString, int>{"午餐小分队", 1})) << escape;
  }
  // Checked once after both rounds, so a packet from either of them would show up.
  EXPECT_TRUE(TakeQueuedPackets().empty());
}

TEST_F(GroupOrderDlgTest, DraggingPutsTheGroupAfterTheRowOrFirstAboveTheList) {
  auto dlg = Open(GroupOrderKind::FriendGroups);
  // A fake clock replaces the tree's tick source, so the hold time that turns a press into a drag
  // passes without waiting.
  std::uint32_t tick = 1000;
  dlg->Tree().m_tickSource = [&] { return tick; };
  QWidget* viewport = dlg->Tree().viewport();
  // Looks the row up on each call, because after a drop another group sits at the same index. The
  // rectangle is in viewport coordinates.
  const auto rowOf = [&](int index) {
    QRect row;
    dlg->Tree().GetItemRect(dlg->Tree().Items().ChildAt(HTREEITEM{}, index), &row, false);
    return row;
  };
  // Presses on the row's centre, advances the clock and moves 12 pixels down to begin the drag.
  // The lambda returns nothing because ASSERT_TRUE can only be used in a void function.
  const auto startDrag = [&](int index) {
    const QPoint at = rowOf(index).center();
    PressMouse(viewport, at);
    tick += 1000;  // held long enough for a drag
    DragMouse(viewport, at + QPoint(0, 12));
    ASSERT_TRUE(dlg->Tree().IsDragging());
  };
  // Once a drag runs, the moves and the release are sent to the dialog, so viewport points are
  // converted by way of global coordinates.
  const auto toDialog = [&](const QPoint& inViewport) {
    return dlg->mapFromGlobal(viewport->mapToGlobal(inViewport));
  };

  // 客户 dragged to the lower half of 同事's row lands after 同事; the marker runs along
  // the bottom of 同事's row meanwhile.
  startDrag(0);
  // Taken before the drop, so that the move, the marker check and the release all refer to the
  // same place.
  const QRect third = rowOf(2);
  DragMouse(dlg.get(), toDialog(QPoint(third.center().x(), third.bottom() - 2)));
  EXPECT_EQ(dlg->DropTargetIndex(), 2);
  EXPECT_TRUE(dlg->Tree().HasDropMarker());
  EXPECT_EQ(dlg->Tree().DropMarkerStart().y(), third.bottom());
  const QImage dragging = Grab(dlg.get());
  SaveScreenshot(dragging, QStringLiteral("group-order-dragging"));
  ReleaseMouse(dlg.get(), toDialog(QPoint(third.center().x(), third.bottom() - 2)));
  EXPECT_FALSE(dlg->Tree().IsDragging());
  EXPECT_FALSE(dlg->Tree().HasDropMarker());
  // 客户 was dropped after index 2 but also ends at index 2, because taking it out of index 0 moved
  // 同事 up to 1.
  EXPECT_EQ(ShownNames(*dlg), (QStringList{"Family", "同事", "客户", "老同学"}));
  EXPECT_EQ(dlg->SelectedIndex(), 2);

  // Dropped on itself: nothing changes.
  startDrag(1);
  DragMouse(dlg.get(), toDialog(rowOf(1).center() + QPoint(0, 6)));
  // The target is the dragged row itself, so no marker is shown and the release leaves the order
  // alone.
  EXPECT_EQ(dlg->DropTargetIndex(), 1);
  EXPECT_FALSE(dlg->Tree().HasDropMarker());
  ReleaseMouse(dlg.get(), toDialog(rowOf(1).center()));
  EXPECT_EQ(ShownNames(*dlg), (QStringList{"Family", "同事", "客户", "老同学"}));

  // Above the list: first, and the first row is selected.
  startDrag(3);
  // A negative y lies above the first row. The target index is then -1, the same value MoveAfter
  // takes for the front, and DropAtTop tells this case apart from having no target.
  DragMouse(dlg.get(), toDialog(QPoint(20, -4)));
  EXPECT_TRUE(dlg->DropAtTop());
  EXPECT_EQ(dlg->DropTargetIndex(), -1);
  ReleaseMouse(dlg.get(), toDialog(QPoint(20, -4)));
  EXPECT_EQ(ShownNames(*dlg), (QStringList{"老同学", "Family", "同事", "客户"}));
  EXPECT_EQ(dlg->SelectedIndex(), 0);
  // The release has to clear the flag, or it would carry over into the next drag.
  EXPECT_FALSE(dlg->DropAtTop());
}

TEST_F(GroupOrderDlgTest, EachDialogShowsItsFace) {
  struct Face {
    const char* what;
    // A factory, so each dialog is built only when its turn in the loop comes and is destroyed
    // before the next one.
    std::function<std::unique_ptr<CExDialog>()> make;
    QString title;
    QSize size;
    // Element id -> text, for the texts the dialog shows.
    std::vector<std::pair<int, QString>> texts;
  };
  const Face faces[] = {
      {"friend groups",
       [&] { return std::make_unique<CFriendGroupOrderDlg>(m_store); },
       "分组排序",
       QSize(420, 340),
       {{CGroupOrderDlg::kTitle, "分组排序"},
        {CGroupOrderDlg::kOk, "确定"},
        {CGroupOrderDlg::kCancel, "取消"},
        {CGroupOrderDlg::kMoveUp, "上移"},
        {CGroupOrderDlg::kMoveDown, "下移"}}},
      {"contact groups",
       [&] { return std::make_unique<CGroupOrderDlg>(GroupOrderKind::ContactGroups, m_store); },
       "分组排序",
       QSize(420, 340),
       {{CGroupOrderDlg::kTitle, "分组排序"},
        {CGroupOrderDlg::kOk, "确定"},
        {CGroupOrderDlg::kCancel, "取消"},
        {CGroupOrderDlg::kMoveUp, "上移"},
        {CGroupOrderDlg::kMoveDown, "下移"}}},
      {"visitor transfer",
       [&] { return std::make_unique<CTransterStaffDlg>(nullptr, nullptr, m_store); },
       "客服转换",
       QSize(520, 400),
       {{CTransterStaffDlg::kTitle, "客服转换"},
        {CTransterStaffDlg::kOk, "确定"},
        {CTransterStaffDlg::kCancel, "取消"},
        {CTransterStaffDlg::kVisitorLabel, "访客名称："},
        {CTransterStaffDlg::kStaffLabel, "客服名称："}}},
  };
  for (const Face& face : faces) {
    const std::unique_ptr<CExDialog> dlg = face.make();
    // The dialogs are created but not shown. Title, size and texts must therefore be in place
    // after Create, and m_bVisible is the element's own flag, not its state on screen.
    dlg->Create();
    EXPECT_EQ(dlg->windowTitle(), face.title) << face.what;
    EXPECT_EQ(dlg->size(), face.size) << face.what;
    for (const auto& [id, text] : face.texts) {
      const CExControl* element = dlg->m_mapControls.at(id);
      EXPECT_EQ(element->GetText(), text) << face.what << " " << id;
      EXPECT_TRUE(element->m_bVisible) << face.what << " " << id;
      // Every element lies inside the window.
      EXPECT_TRUE(QRect(QPoint(), face.size).contains(element->ClientRect())) << face.what;
    }
  }
}

TEST_F(GroupOrderDlgTest, ThePanesOrderCommandsOpenTheDialogAndRefillAfterASave) {
  const auto pane = MakePane(2);
  // Reads the pane's top-level rows anew on each call, so it can be used before and after a
  // refill.
  const auto groupRows = [&] {
    QStringList names;
    for (HTREEITEM item : pane->List().Items().Children(HTREEITEM{}))
      names << pane->List().GetItemText(item);
    return names;
  };
  EXPECT_EQ(groupRows(), (QStringList{"午餐小分队", "项目组", "Readers"}));
  // Leaving without saving keeps the pane as it is.
  WhenOrderDialogShows([](CGroupOrderDlg& dlg) {
    EXPECT_EQ(dlg.Model().Kind(), GroupOrderKind::ContactGroups);
    dlg.SelectIndex(0);
    ClickElement(dlg, dlg.ElementAt(CGroupOrderDlg::kMoveDown));
    ClickElement(dlg, dlg.ElementAt(CGroupOrderDlg::kCancel));
  });
  // Returns only after the dialog has closed, so the rows can be compared right away. The command
  // counts as handled even when the user cancels.
  EXPECT_TRUE(pane->OnCommand(PaneCommand::kOrderContactGroups));
  EXPECT_EQ(groupRows(), (QStringList{"午餐小分队", "项目组", "Readers"}));

  WhenOrderDialogShows([](CGroupOrderDlg& dlg) {
    dlg.SelectIndex(0);
    ClickElement(dlg, dlg.ElementAt(CGroupOrderDlg::kMoveDown));
    ClickElement(dlg, dlg.ElementAt(CGroupOrderDlg::kOk));
  });
  EXPECT_TRUE(pane->OnCommand(PaneCommand::kOrderContactGroups));
  EXPECT_EQ(groupRows(), (QStringList{"项目组", "午餐小分队", "Readers"}));

  // The organisation pane in custom grouping orders the friend groups.
  const auto organisation = MakePane(0, 2);
  // If the command opened no dialog, it could return before the timer had fired, and the helper
  // would not have reported anything yet. The flag proves that the step really ran.
  bool shown = false;
  WhenOrderDialogShows([&](CGroupOrderDlg& dlg) {
    shown = true;
    EXPECT_EQ(dlg.Model().Kind(), GroupOrderKind::FriendGroups);
    ClickElement(dlg, dlg.ElementAt(CGroupOrderDlg::kClose));
  });
  EXPECT_TRUE(organisation->OnCommand(PaneCommand::kOrderFriendGroups));
  EXPECT_TRUE(shown);
}
