/*
 * Drives the contact picker with simulated mouse and keyboard input over a small contact store and
 * checks what it returns. Run queues a callback and then calls Pick, whose event loop runs the
 * callback; the callback finds the shown dialog, acts on it and must end it. The result is a list
 * of ids, or no value when the picker was cancelled or closed. Input is aimed at positions on the
 * screen and at the focused widget, so the dialog has to be visible and active first. One test
 * nests pickers inside each other's callbacks to check the register of invitation pickers.
 */
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "PaneTestSupport.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "TextColours.h"
#include "WcagContrast.h"
#include "contactviews/dialogs/UserSelDlg.h"

namespace {

// Each number serves twice: as the id of the department's own record and, in the second field of a
// person's record, as the department that person belongs to.
constexpr std::int32_t kSales = 10;
constexpr std::int32_t kSupport = 11;

// The shown picker other than `besides`.
CUserSelDlg* OpenPicker(const CUserSelDlg* besides) {
  // The picker is created inside Pick, so a test has no pointer to it and must look it up among
  // the application's windows. Hidden pickers are skipped, because one that has just been closed
  // can still exist as a widget.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* picker = dynamic_cast<CUserSelDlg*>(widget);
    if (picker && picker != besides && picker->isVisible()) return picker;
  }
  return nullptr;
}

// The buttons are elements of the dialog, not widgets of their own, so the events go to the dialog
// at the centre of the element's rectangle. The move comes first so that the pointer is over the
// element when the press arrives. A disabled element can be clicked too, which is how a test shows
// that it does nothing.
void Click(CUserSelDlg& dlg, int id) {
  const QPoint at = dlg.ElementAt(id).ClientRect().center();
  MoveMouse(&dlg, at);
  PressMouse(&dlg, at);
  ReleaseMouse(&dlg, at);
  ProcessEvents();
}

// The row is scrolled into view first, since a click can only land on a row that lies inside the
// viewport.
QPoint RowCentre(CUserList& tree, HTREEITEM item) {
  tree.EnsureVisible(item);
  QRect rect;
  EXPECT_TRUE(tree.GetItemRect(item, &rect, false));
  return rect.center();
}

// Sends the order Qt itself uses for a double click: press, release, double click, release. The
// events go to the viewport, which is the widget that receives the mouse in a scrolling view.
void DoubleClickRow(CUserList& tree, HTREEITEM item) {
  const QPoint at = RowCentre(tree, item);
  PressMouse(tree.viewport(), at);
  ReleaseMouse(tree.viewport(), at);
  DoubleClickMouse(tree.viewport(), at);
  ReleaseMouse(tree.viewport(), at);
  ProcessEvents();
}

// The item of the tree whose record has the id (anywhere in the tree), or none.
HTREEITEM FindRow(const CUserList& tree, std::int32_t id) {
  // Members of a collapsed department are not among the shown items, so a test expands the
  // department before it looks for a person in it.
  for (const HTREEITEM item : tree.CollectShownItems()) {
    const ContactInfo* record = tree.GetItemContact(item);
    // The null check lets the search pass over rows that carry no contact record.
    if (record && record->m_nId == id) return item;
  }
  return HTREEITEM{};
}

// Gives the texts from top to bottom, so comparing the list checks the order of the rows as well
// as their content. A row with a second line holds it after a newline.
QStringList RowTexts(const CUserList& tree) {
  QStringList texts;
  for (const HTREEITEM item : tree.CollectShownItems())
    texts << tree.GetItemText(item);
  return texts;
}

// Fills the store with two departments. Sales (10) holds the own record, 2001 and 2002; Support
// (11) holds 2003 and 2004.
class UserSelDlgTest : public PaneFixture {
 protected:
  UserSelDlgTest() {
    AddContact({kOwnId, kSales, 2, QStringLiteral("Me"), QStringLiteral("at my desk")});
    AddContact({kSales, 0, 1, QStringLiteral("Sales")});
    AddContact({kSupport, 0, 1, QStringLiteral("Support")});
    // The four names separate the search rules: "zh" begins "zhang wei" and "zhu min", stands
    // inside "li zhao", and begins "Zhou li" only if case is ignored.
    AddContact({2001, kSales, 2, QStringLiteral("zhang wei"), QStringLiteral("on the road")});
    AddContact({2002, kSales, 2, QStringLiteral("Zhou li")});
    AddContact({2003, kSupport, 2, QStringLiteral("li zhao")});
    AddContact({2004, kSupport, 2, QStringLiteral("zhu min")});
    // The records are added first and the store is rebuilt once from them, before a test can take
    // the own record from it.
    RebuildStore();
  }

  // Runs the picker over the store; drive acts on it once it is shown and active and must end
  // it. A picker run from inside another one's drive names that one as the opener.
  std::optional<std::vector<std::int32_t>> Run(const CUserSelDlg::Request& request,
                                               const std::function<void(CUserSelDlg&)>& drive,
                                               const CUserSelDlg* opener = nullptr) {
    // The timer must be queued before Pick, which does not return until the picker ends. Capturing
    // by reference is sound for the same reason: Run's arguments are still alive when the callback
    // runs inside Pick.
    QTimer::singleShot(0, [&] {
      // With nested pickers the opener may still be visible, so it is passed along to be left out
      // of the lookup.
      CUserSelDlg* picker = OpenPicker(opener);
      ASSERT_NE(picker, nullptr);
      ShowActive(picker);
      // The window system grants activation at its own pace. Without this wait, the focus changes
      // and key presses in drive could come too early to take effect.
      EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == picker; }));
      ProcessEvents();
      drive(*picker);
    });
    return CUserSelDlg::Pick(nullptr, m_store, request);
  }

  // The own record as the one preset entry, with at least two entries required: OK stays disabled
  // until another person is chosen.
  CUserSelDlg::Request NewConversation() {
    CUserSelDlg::Request request;
    request.preset.push_back(m_store.OwnRecord());
    request.needTwo = true;
    return request;
  }
};

TEST_F(UserSelDlgTest, OwnPresetStaysAndOkWaitsForASecondPerson) {
  const auto picked = Run(NewConversation(), [](CUserSelDlg& dlg) {
    EXPECT_EQ(RowTexts(dlg.ChosenList()), QStringList{u"* Me\nat my desk"_qs});
    EXPECT_FALSE(dlg.ElementAt(CUserSelDlg::kOk).m_bEnabled);
    // Taken before anything is chosen; the contrast check below measures the caption in this same
    // image.
    const QImage empty = Grab(&dlg);
    SaveScreenshot(empty, QStringLiteral("contact-picker-empty"));
    // The chosen list's caption reads in the skin's text colour.
    const CExControl& chosenCaption = dlg.ElementAt(CUserSelDlg::kChosenCaption);
    EXPECT_EQ(chosenCaption.m_clrText, g_skinColors.qcolor[10]);
    EXPECT_GE(MeasureText(empty, chosenCaption.ClientRect()).Contrast(), 4.5);
    // The preset entry refuses Delete and a double click.
    const HTREEITEM preset = dlg.ChosenList().GetRootItem();
    dlg.ChosenList().setFocus();
    dlg.ChosenList().SelectItem(preset);
    // The list has the focus and the preset row is selected, so the key press has a definite
    // target and the unchanged count means a refusal, not a missed row.
    PressKey(&dlg, Qt::Key_Delete);
    DoubleClickRow(dlg.ChosenList(), preset);
    EXPECT_EQ(dlg.ChosenList().GetCount(), 1);
    // OK does nothing while it is disabled.
    Click(dlg, CUserSelDlg::kOk);
    EXPECT_TRUE(dlg.isVisible());

    // Double-clicking a person of the organisation tree chooses it; OK follows at once.
    CUserList& tree = dlg.OrganisationTree();
    // The root item is Sales, the first department. Expanding it brings 2001 among the items that
    // FindRow looks through.
    tree.Expand(tree.GetRootItem(), true);
    DoubleClickRow(tree, FindRow(tree, 2001));
    EXPECT_TRUE(dlg.ElementAt(CUserSelDlg::kOk).m_bEnabled);
    EXPECT_EQ(dlg.ChosenList().GetCount(), 2);
    // Double-clicking it again changes nothing.
    DoubleClickRow(tree, FindRow(tree, 2001));
    EXPECT_EQ(dlg.ChosenList().GetCount(), 2);
    SaveScreenshot(Grab(&dlg), QStringLiteral("contact-picker-choices"));
    Click(dlg, CUserSelDlg::kOk);
  });
  ASSERT_TRUE(picked.has_value());
  // The preset entry comes first, then the person chosen, and the second double click on 2001 has
  // left no duplicate.
  EXPECT_EQ(*picked, (std::vector<std::int32_t>{kOwnId, 2001}));
}

TEST_F(UserSelDlgTest, DepartmentAndItsMemberGiveTheMemberOnce) {
  CUserSelDlg::Request request;
  // In this mode a chosen department stays a single entry in the chosen list and is replaced by
  // its people only in the result.
  request.mode = 1;
  const auto picked = Run(request, [](CUserSelDlg& dlg) {
    CUserList& tree = dlg.OrganisationTree();
    // The departments by account text, the own record never listed.
    EXPECT_EQ(RowTexts(tree), (QStringList{u"Sales"_qs, u"Support"_qs}));
    tree.SelectItem(FindRow(tree, kSupport));
    // Refreshes the button states directly, so the check on Add does not depend on when the dialog
    // would next do so itself.
    dlg.UpdateStates();
    EXPECT_TRUE(dlg.ElementAt(CUserSelDlg::kAdd).m_bEnabled);
    Click(dlg, CUserSelDlg::kAdd);
    // Support is now in the chosen list, so adding the same selection again would change nothing
    // and the button goes off.
    EXPECT_FALSE(dlg.ElementAt(CUserSelDlg::kAdd).m_bEnabled);
    // The member by a search and Enter in the search box.
    dlg.SearchBox().setFocus();
    // TypeText names no widget, so the characters go wherever the focus is; the search box must
    // have it first.
    TypeText(QStringLiteral("li"));
    ProcessEvents();
    EXPECT_TRUE(dlg.ResultTree().isVisible());
    EXPECT_FALSE(dlg.OrganisationTree().isVisible());
    // "Zhou li" holds the text too but does not begin with it, so it is not found.
    EXPECT_EQ(RowTexts(dlg.ResultTree()), QStringList{u"li zhao"_qs});
    dlg.SearchBox().setFocus();
    PressKey(&dlg, Qt::Key_Return);
    EXPECT_EQ(RowTexts(dlg.ChosenList()), (QStringList{u"Support"_qs, u"li zhao"_qs}));
    Click(dlg, CUserSelDlg::kOk);
  });
  ASSERT_TRUE(picked.has_value());
  // Support stands for 2003 and 2004, and "li zhao" is 2003 again. The result merges the two
  // entries, so 2003 appears once.
  EXPECT_EQ(*picked, (std::vector<std::int32_t>{2003, 2004}));
}

TEST_F(UserSelDlgTest, TheSearchBoxShowsItsGreyHintWhileNothingIsTyped) {
  const QString hint = QStringLiteral("请输入昵称、姓名或帐号");
  Run(NewConversation(), [&](CUserSelDlg& dlg) {
    CExEdit& box = dlg.SearchBox();
    // QRgb keeps alpha in its top byte, so opaque black is 0xFF000000. The mask drops that byte
    // and lets the steps compare with plain 0x000000.
    const auto textColour = [&] { return box.palette().color(QPalette::Text).rgb() & 0xFFFFFF; };
    // The shared hint grey, lighter than typed text and at 4.5:1 or more on the box's white.
    const QRgb grey = ColorFromRef(kHintTextColor).rgb() & 0xFFFFFF;
    EXPECT_GE(ContrastRatio(QColor(grey), box.palette().color(QPalette::Base)), 4.5);
    // One action and the text and colour the box must show after it. The steps share one box and
    // run in order, each starting from what the step before left behind.
    struct Step {
      const char* what;
      std::function<void()> act;
      QString text;
      QRgb colour;
    };
    const Step steps[] = {
        {"the focus leaves the empty box", [&] { dlg.ChosenList().setFocus(); }, hint, grey},
        {"the focus comes", [&] { box.setFocus(); }, QString(), 0x000000},
        {"only spaces typed, the focus leaves",
         [&] {
           // Spaces alone count as nothing typed: on losing the focus they give way to the hint.
           TypeText(QStringLiteral("  "));
           dlg.ChosenList().setFocus();
         },
         hint, grey},
        {"a name typed stays when the focus leaves",
         [&] {
           box.setFocus();
           TypeText(QStringLiteral("li"));
           dlg.ChosenList().setFocus();
         },
         QStringLiteral("li"), 0x000000},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      // Lets pending focus events run before the text and colour are read.
      ProcessEvents();
      EXPECT_EQ(box.text(), step.text);
      EXPECT_EQ(textColour(), step.colour);
    }
    // The hint is never searched for: the organisation tree stays while it shows.
    box.clear();
    // The focus has to enter the emptied box and leave it again, since leaving is what puts the
    // hint in place.
    box.setFocus();
    dlg.ChosenList().setFocus();
    ProcessEvents();
    // The hint really is the text of the box at this point, so a search that took the text as it
    // stands would switch to the result tree.
    EXPECT_EQ(box.text(), hint);
    EXPECT_TRUE(dlg.OrganisationTree().isVisible());
    EXPECT_FALSE(dlg.ResultTree().isVisible());
    SaveScreenshot(Grab(&dlg), QStringLiteral("contact-picker-hint"));
    Click(dlg, CUserSelDlg::kCancel);
  });
}

TEST_F(UserSelDlgTest, SearchFollowsCaseAndDomainNodeAddsAllItsPeople) {
  // Must run before the picker opens, so that the domain is there when the results are built; it
  // shows up as the "Demo" node above the people found.
  Exec(
      u"INSERT INTO multi_domain (g_id,domain_name,show_name) VALUES (1,'demo.pelquardo','Demo')"_qs);
  CUserSelDlg::Request request;
  request.presetRemovable = true;
  const auto picked = Run(request, [](CUserSelDlg& dlg) {
    dlg.SearchBox().setFocus();
    TypeText(QStringLiteral("zh"));
    ProcessEvents();
    // "li zhao" only contains the text, "Zhou li" begins with an upper-case Z.
    EXPECT_EQ(RowTexts(dlg.ResultTree()),
              (QStringList{u"Demo"_qs, u"zhang wei"_qs, u"zhu min"_qs}));
    SaveScreenshot(Grab(&dlg), QStringLiteral("contact-picker-search"));
    CUserList& results = dlg.ResultTree();
    // The search has already selected its first row, here the Demo node, so the click on Add below
    // acts on the node without any selection by the test.
    ASSERT_EQ(dlg.ResultTree().GetSelectedItem(), results.GetRootItem());
    dlg.UpdateStates();
    Click(dlg, CUserSelDlg::kAdd);
    // The node itself does not enter the chosen list, only the people found under it. "Zhou li"
    // was not found and so is not added.
    EXPECT_EQ(RowTexts(dlg.ChosenList()),
              (QStringList{u"zhang wei\non the road"_qs, u"zhu min"_qs}));
    dlg.UpdateStates();
    EXPECT_FALSE(dlg.ElementAt(CUserSelDlg::kAdd).m_bEnabled);
    // Removing one makes the node addable again; Delete removes a chosen entry.
    dlg.ChosenList().setFocus();
    dlg.ChosenList().SelectItem(dlg.ChosenList().GetRootItem());
    PressKey(&dlg, Qt::Key_Delete);
    EXPECT_EQ(RowTexts(dlg.ChosenList()), QStringList{u"zhu min"_qs});
    dlg.UpdateStates();
    // Of the node's two people only "zhu min" is still chosen, so Add has "zhang wei" left to add.
    EXPECT_TRUE(dlg.ElementAt(CUserSelDlg::kAdd).m_bEnabled);
    // Emptying the box brings the organisation tree back.
    dlg.SearchBox().clear();
    ProcessEvents();
    EXPECT_TRUE(dlg.OrganisationTree().isVisible());
    EXPECT_FALSE(dlg.ResultTree().isVisible());
    Click(dlg, CUserSelDlg::kOk);
  });
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(*picked, std::vector<std::int32_t>{2004});
}

// A picker opened to invite people into a group closes the group's earlier invitation picker,
// and only that one: a picker of another group stays. Each is registered while it runs.
TEST_F(UserSelDlgTest, ASecondInvitationPickerOfAGroupClosesTheFirst) {
  CUserSelDlg::Request first;
  first.forGroup = {10001, kInvitationPicker};
  CUserSelDlg::Request otherGroup;
  otherGroup.forGroup = {10002, kInvitationPicker};
  // The same group and the same kind as the first request; the other request differs from it in
  // the group alone.
  const CUserSelDlg::Request second = first;
  // Lists the dialogs in the order of the register. It is a function because the register is read
  // again at each stage.
  const auto registered = [] {
    std::vector<const CSkinDialogBase*> dialogs;
    for (const MemberPickerEntry& entry : RegisteredMemberPickers())
      dialogs.push_back(entry.dialog.data());
    return dialogs;
  };
  // Declared outside the callbacks because the inner runs end, and deliver their results, while
  // the first picker's callback is still running.
  std::optional<std::vector<std::int32_t>> otherPicked, secondPicked;
  const auto firstPicked = Run(first, [&](CUserSelDlg& firstDlg) {
    EXPECT_EQ(registered(), std::vector<const CSkinDialogBase*>{&firstDlg});
    // Runs a whole second picker from within the first one's callback, so two event loops are
    // nested and the first Pick cannot return until this callback is done.
    otherPicked = Run(
        otherGroup,
        [&](CUserSelDlg& otherDlg) {
          EXPECT_TRUE(firstDlg.isVisible());
          EXPECT_EQ(registered(), (std::vector<const CSkinDialogBase*>{&firstDlg, &otherDlg}));
          Click(otherDlg, CUserSelDlg::kCancel);
        },
        &firstDlg);
    EXPECT_TRUE(firstDlg.isVisible());
    EXPECT_EQ(registered(), std::vector<const CSkinDialogBase*>{&firstDlg});
    secondPicked = Run(
        second,
        [&](CUserSelDlg& secondDlg) {
          // The first picker was closed before this callback began, although its own callback is
          // still on the stack further out.
          EXPECT_FALSE(firstDlg.isVisible());
          EXPECT_EQ(registered(), std::vector<const CSkinDialogBase*>{&secondDlg});
          CUserList& tree = secondDlg.OrganisationTree();
          tree.Expand(tree.GetRootItem(), true);
          DoubleClickRow(tree, FindRow(tree, 2001));
          Click(secondDlg, CUserSelDlg::kOk);
        },
        &firstDlg);
  });
  // Both of these ended without OK, one by Cancel and one by being replaced, and both give no
  // value rather than an empty list.
  EXPECT_FALSE(otherPicked.has_value());
  EXPECT_FALSE(firstPicked.has_value());
  ASSERT_TRUE(secondPicked.has_value());
  EXPECT_EQ(*secondPicked, std::vector<std::int32_t>{2001});
  EXPECT_TRUE(RegisteredMemberPickers().empty());
}

TEST_F(UserSelDlgTest, EscapeAndCloseCancel) {
  // Both ways out run through the same check, and the failure message prints byKey to tell which
  // one failed.
  for (const bool byKey : {true, false}) {
    const auto picked = Run(NewConversation(), [byKey](CUserSelDlg& dlg) {
      if (byKey)
        PressKey(&dlg, Qt::Key_Escape);
      else
        Click(dlg, CUserSelDlg::kClose);
    });
    EXPECT_FALSE(picked.has_value()) << byKey;
  }
}

}  // namespace
