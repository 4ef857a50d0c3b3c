// The dialogs that the panes and the group commands run modally are the active modal dialog
// while they run, so that a notice arriving meanwhile shows over them; afterwards the place
// goes back to what held it before. The pane's public-group commands leave no dialog active.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>

#include "ActiveModalScope.h"
#include "MsgBoxDlg.h"
#include "PaneTestSupport.h"
#include "contactviews/bridges/GroupWindows.h"
#include "contactviews/dialogs/CreateGroupDlg.h"
#include "contactviews/dialogs/GroupOrderDlg.h"
#include "contactviews/dialogs/NamedGroupDlg.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/dialogs/UserSelDlg.h"
#include "contactviews/panes/PaneMenuBlocks.h"

namespace {

// The skinned dialog that shows, or null.
CDialog* ShownDialog() {
  // Being visible is not enough: a dialog counts only while its modal loop runs.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = dynamic_cast<CDialog*>(window);
    if (dialog && dialog->isVisible() && dialog->IsModalRunning()) return dialog;
  }
  return nullptr;
}

// The own record is online and the grouping table has two rows before a test makes its pane.
class ActiveModalDialogs : public PaneFixture {
 protected:
  ActiveModalDialogs() {
    m_store.OwnRecord().m_nId = kOwnId;
    m_store.OwnRecord().m_nState = 2;
    Exec(
        QStringLiteral("INSERT INTO grouping(id,sid,pc_id,name,orderid,update_time) VALUES "
                       "(1,31,0,'同事',1,9),(2,32,0,'客户',2,9)"));
  }
};

}  // namespace

TEST_F(ActiveModalDialogs, EachOpenerMakesItsDialogActiveWhileItRuns) {
  const auto contactGroups = MakePane(2);
  const auto organisation = MakePane(0, 2);
  PanePrompts prompts;  // the program's own prompts, not the fixture's script
  GroupWindows groups;
  // open runs a modal dialog and returns only after that dialog has ended; isTheDialog checks by
  // class that the expected one came up.
  struct Case {
    const char* name;
    std::function<void()> open;
    std::function<bool(QWidget*)> isTheDialog;
  };
  const Case cases[] = {
      {"contact-group order", [&] { contactGroups->OnCommand(PaneCommand::kOrderContactGroups); },
       [](QWidget* w) { return dynamic_cast<CGroupOrderDlg*>(w) != nullptr; }},
      {"friend-group order", [&] { organisation->OnCommand(PaneCommand::kOrderFriendGroups); },
       [](QWidget* w) { return dynamic_cast<CGroupOrderDlg*>(w) != nullptr; }},
      {"group creation", [&] { groups.RunCreateGroupDialog(nullptr); },
       [](QWidget* w) { return dynamic_cast<CCreateGroupDlg*>(w) != nullptr; }},
      {"name entry", [&] { prompts.EnterName(nullptr, 1, QString(), true, 0); },
       [](QWidget* w) { return dynamic_cast<CNamedGroupDlg*>(w) != nullptr; }},
      {"question", [&] { prompts.Ask(nullptr, QStringLiteral("您确定要删除吗？"), 3); },
       [](QWidget* w) { return dynamic_cast<CMsgBoxDlg*>(w) != nullptr; }},
      {"contact picker", [&] { CUserSelDlg::Pick(nullptr, m_store, {}); },
       [](QWidget* w) { return dynamic_cast<CUserSelDlg*>(w) != nullptr; }},
  };
  QWidget mainWindow;
  QWidget opener;  // a dialog that was active before
  // Stands in for an outer dialog, so that each case can show the active place going back to it
  // rather than to null.
  const ActiveModalScope before(&opener);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool shown = false;
    // The timer has to be set before open, which blocks in the dialog's own event loop; that loop
    // is what fires it. If open returned without running a dialog, shown would still be false at
    // the check below.
    QTimer::singleShot(0, [&] {
      CDialog* dialog = ShownDialog();
      if (dialog == nullptr) {
        ADD_FAILURE() << "no dialog shows";
        return;
      }
      shown = true;
      EXPECT_TRUE(c.isTheDialog(dialog));
      EXPECT_EQ(ActiveModalDialog(), dialog);
      // A notice that would normally belong to the main window gets the running dialog as its
      // parent.
      EXPECT_EQ(NoticeParent(&mainWindow), dialog);
      // Ends the modal loop. Without it c.open() would not return and the test would hang.
      dialog->EndDialog(IDCANCEL);
    });
    c.open();
    EXPECT_TRUE(shown);
    EXPECT_EQ(ActiveModalDialog(), &opener);
  }
}

TEST_F(ActiveModalDialogs, ThePublicGroupCommandsLeaveNoDialogActive) {
  const auto pane = MakePane(3);
  // cleared tells whether the command is expected to leave no dialog active. The history and
  // remove-from-recent commands are the two that keep the earlier one.
  struct Case {
    UINT command;
    bool cleared;
  };
  const Case cases[] = {
      {PaneCommand::kAddGroupMembers, true},   {PaneCommand::kGroupData, true},
      {PaneCommand::kDismissGroup, true},      {PaneCommand::kQuitGroup, true},
      {PaneCommand::kRemoveGroupMember, true}, {PaneCommand::kTransferMaster, true},
      {PaneCommand::kRevokeAdmin, true},       {PaneCommand::kGrantAdmin, true},
      {PaneCommand::kBlockTips, true},         {PaneCommand::kUnblockTips, true},
      {PaneCommand::kHistory, false},          {PaneCommand::kRemoveFromRecent, false},
  };
  QWidget stale;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The scope is made anew for each case, so a command that cleared the active dialog does not
    // affect the next case.
    const ActiveModalScope left(&stale);  // as if an opener had left its dialog active
    pane->OnCommand(c.command);
    // For a clearing command the result must be null even though the scope around it still exists.
    EXPECT_EQ(ActiveModalDialog(), c.cleared ? nullptr : &stale);
  }
}
