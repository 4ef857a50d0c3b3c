// The name entry dialog: each mode's look (written to build/screenshots/), the trimmed text it
// returns, the refusals while signed out and for a name the contact-group pane shows, the
// password mode, and its keys.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "Colorref.h"
#include "ContactModelCalls.h"
#include "ContactSettings.h"
#include "ExEdit.h"
#include "PaneTestSupport.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "UserFolders.h"
#include "contactviews/dialogs/GroupNameCheck.h"
#include "contactviews/dialogs/NamedGroupDlg.h"
#include "contactviews/panes/UserListDlg.h"
#include "contactviews/trees/DragTreeCtrl.h"

namespace {

// Each test starts signed in. The sign-in state lives in a shared record, so it is saved before
// SignIn changes it and put back by the destructor.
class NameEntryDialog : public PaneFixture {
 protected:
  NameEntryDialog() : m_ownState(ContactModelCalls::Current().OwnRecord().m_nState) {
    SignIn(true);
  }
  ~NameEntryDialog() override { ContactModelCalls::Current().OwnRecord().m_nState = m_ownState; }
  static void SignIn(bool signedIn) {
    ContactModelCalls::Current().OwnRecord().m_nState = signedIn ? 2 : 0;
  }
  // The dialog is made active because an edit reports focus only in the active window. The id is
  // that of the group being renamed, 0 when there is none.
  std::unique_ptr<CNamedGroupDlg> Open(int mode, bool isNew, const QString& text = {},
                                       std::int32_t id = 0) {
    auto dialog = std::make_unique<CNamedGroupDlg>(text, nullptr, isNew, id, mode);
    dialog->Create();
    ShowActive(dialog.get());
    return dialog;
  }
  // The mouse events go to the dialog itself, at the centre of its OK element; press and release
  // together make the click.
  void Confirm(CNamedGroupDlg& dialog) {
    const CExControl& ok = dialog.ElementAt(CNamedGroupDlg::kOk);
    PressMouse(&dialog, ok.ClientRect().center());
    ReleaseMouse(&dialog, ok.ClientRect().center());
    ProcessEvents();
  }

  int m_ownState;
};

}  // namespace

TEST_F(NameEntryDialog, EachModeShowsItsTitleAndLabelAndLimitsTheText) {
  struct Shot {
    int mode;
    bool isNew;
    const char* name;
  } shots[] = {{1, true, "1-new"},     {1, false, "1-rename"}, {2, true, "2-new"},
               {3, true, "3-set"},     {3, false, "3-verify"}, {4, true, "4-new"},
               {4, false, "4-rename"}, {5, true, "5-remark"}};
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    // Title, label and limit are compared with the mode table, so a change to the table does not
    // break this test; it checks that the dialog follows it.
    const NameEntryMode mode = NameEntryModeOf(shot.mode, shot.isNew);
    auto dialog = Open(shot.mode, shot.isNew, QStringLiteral("项目组 \"A\""));
    EXPECT_EQ(dialog->size(), QSize(340, 185));
    EXPECT_EQ(dialog->ElementAt(CNamedGroupDlg::kTitle).m_strText, mode.title);
    EXPECT_EQ(dialog->ElementAt(CNamedGroupDlg::kLabel).m_strText, mode.label);
    CExEdit* edit = dialog->Edit();
    EXPECT_EQ(edit->maxLength(), mode.limit);
    EXPECT_TRUE(edit->hasFocus());
    // The given text is fully selected, so typing replaces it.
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(edit->echoMode() == QLineEdit::Password, shot.mode == 3);
    const QImage image = Grab(dialog.get());
    EXPECT_TRUE(HasInk(image, dialog->ElementAt(CNamedGroupDlg::kLabel).ClientRect(),
                       ColorFromRef(g_skinColors.qcolor[10])));
    SaveScreenshot(image, QStringLiteral("contactviews-name-entry-%1").arg(shot.name));
  }
}

TEST_F(NameEntryDialog, ConfirmingReturnsTheTrimmedTextAndEscapeCancels) {
  auto dialog = Open(4, true);
  dialog->Edit()->setText(QStringLiteral("  朋友 'Ami' 😀  "));
  PressKey(dialog.get(), Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  // Only the outer spaces go; the inner space, the quotes and the emoji stay.
  EXPECT_EQ(dialog->Text(), QStringLiteral("朋友 'Ami' 😀"));
  EXPECT_TRUE(m_prompts.asked.isEmpty());

  auto cancelled = Open(1, false, QStringLiteral("old"), 5);
  cancelled->Edit()->setText(QStringLiteral("new"));
  PressKey(cancelled.get(), Qt::Key_Escape);
  EXPECT_FALSE(cancelled->isVisible());
  // After Escape, Text() still gives the text the dialog was opened with, not the edit's.
  EXPECT_EQ(cancelled->Text(), QStringLiteral("old"));
}

TEST_F(NameEntryDialog, EveryModeRefusesWhileSignedOut) {
  SignIn(false);
  for (int mode : {1, 3, 5}) {
    // A non-empty text, so that the missing sign-in is the reason for the refusal. Three modes ask
    // once each, hence three equal questions.
    auto dialog = Open(mode, true, QStringLiteral("x"));
    Confirm(*dialog);
    EXPECT_TRUE(dialog->isVisible());
  }
  EXPECT_EQ(m_prompts.asked, QStringList(3, QStringLiteral("question: 您还未登录！")));
}

TEST_F(NameEntryDialog, ANameTheContactGroupPaneShowsIsRefusedUnlessItIsTheGroupItself) {
  // The rows go in before the pane is made, because the name check looks at what the pane shows.
  ExecuteSqlOnFile(QStringLiteral("INSERT INTO customgroup(id,sid,pc_id,name,member,orderid,"
                                  "create_time,update_time) VALUES(7,40,501,'项目组 \"P\"',"
                                  "'',1,1,9),(8,41,502,'午餐','',2,1,9)"),
                   UserFolders::UserDbPath());
  auto pane = MakePane(2);
  ASSERT_EQ(FindContactPane(2), pane.get());
  EXPECT_FALSE(IsGroupNameUnique(QStringLiteral("午餐"), true, 0, 1));
  EXPECT_TRUE(IsGroupNameUnique(QStringLiteral("午餐"), true, 0, 4));  // another tree

  auto added = Open(1, true);
  // The spaces test that the name is trimmed before it is compared; untrimmed it would differ from
  // the stored one.
  added->Edit()->setText(QStringLiteral(" 项目组 \"P\" "));
  Confirm(*added);
  EXPECT_TRUE(added->isVisible());
  EXPECT_TRUE(added->Edit()->hasFocus());
  EXPECT_EQ(m_prompts.asked, QStringList{QStringLiteral("question: 该组名已经存在！")});
  SaveScreenshot(Grab(added.get()), QStringLiteral("contactviews-name-entry-1-taken"));
  // The refused dialog stays usable: the same one accepts a free name.
  added->Edit()->setText(QStringLiteral("项目组 \"Q\""));
  Confirm(*added);
  EXPECT_FALSE(added->isVisible());

  // Renaming group 7 to its own name passes; to the other group's name does not.
  auto renamed = Open(1, false, QStringLiteral("项目组 \"P\""), 7);
  Confirm(*renamed);
  EXPECT_FALSE(renamed->isVisible());
  // The name belongs to group 8, so id 7 does not excuse it.
  auto clash = Open(1, false, QStringLiteral("午餐"), 7);
  Confirm(*clash);
  EXPECT_TRUE(clash->isVisible());
}

TEST_F(NameEntryDialog, AnAddressBookGroupNameIsCheckedAgainstTheRegisteredTreeByItsTag) {
  // The address book's tree: groups at the top level (their records carry the group id in
  // the tag), entries under them.
  AddressBookItem family{0, {}, {}, 21};
  AddressBookItem clients{0, {}, {}, 22};
  // The entry has tag 21 like its group, so the tag alone does not make a row a group; its name
  // has to stay free for groups.
  AddressBookItem entry{1, QStringLiteral("13800000000"), {}, 21};
  AddressBookItem untagged{0, {}, {}, 0};
  // Declared after the records whose addresses its rows are given, so the tree is gone before they
  // are.
  auto tree = std::make_unique<CDragTreeCtrl>();
  const HTREEITEM familyItem = tree->InsertItem(HTREEITEM{}, 0, QStringLiteral("家人 \"F\""));
  tree->SetItemData(familyItem, static_cast<const AddressBookItem*>(&family));
  tree->SetItemData(tree->InsertItem(HTREEITEM{}, 0, QStringLiteral("客户")),
                    static_cast<const AddressBookItem*>(&clients));
  tree->SetItemData(tree->InsertItem(familyItem, 2, QStringLiteral("表哥")),
                    static_cast<const AddressBookItem*>(&entry));
  tree->SetItemData(tree->InsertItem(HTREEITEM{}, 0, QStringLiteral("未分组")),
                    static_cast<const AddressBookItem*>(&untagged));

  struct Case {
    const char* name;
    bool isNew;
    std::int32_t id;
    bool free;
  };
  // A new group passes id 0, and the group 未分组 has tag 0 too. Equal numbers must not count as the
  // group itself there: with isNew set, the name is taken whatever the tag.
  const Case cases[] = {
      {"家人 \"F\"", true, 0, false},    // a new group may not take a group's name
      {"家人 \"F\"", false, 21, true},   // renaming group 21 to its own name
      {"家人 \"F\"", false, 22, false},  // renaming another group to it
      {"客户", false, 21, false},       {"表哥", true, 0, true},  // an entry's name is no group's
      {"家人 \"f\"", true, 0, true},                              // case counts
      {"未分组", true, 0, false},       {"新组", true, 0, true},
  };
  // Without a registered tree every name is free.
  EXPECT_TRUE(IsGroupNameUnique(QStringLiteral("客户"), true, 0, 2));
  // Mode 2 finds the tree through this registration; before it, the same name was free.
  RegisterAddressBookGroups(tree.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsGroupNameUnique(QString::fromUtf8(c.name), c.isNew, c.id, 2), c.free);
  }
  // The other modes do not look at the address book.
  EXPECT_TRUE(IsGroupNameUnique(QStringLiteral("客户"), true, 0, 1));
  EXPECT_TRUE(IsGroupNameUnique(QStringLiteral("客户"), true, 0, 4));

  // The dialog refuses the taken name in mode 2.
  auto added = Open(2, true);
  added->Edit()->setText(QStringLiteral(" 客户 "));
  Confirm(*added);
  EXPECT_TRUE(added->isVisible());
  EXPECT_EQ(m_prompts.asked, QStringList{QStringLiteral("question: 该组名已经存在！")});
  SaveScreenshot(Grab(added.get()), QStringLiteral("contactviews-name-entry-2-taken"));
  // Tag 22 is the tag of 客户, so the rename to its own name passes.
  auto renamed = Open(2, false, QStringLiteral("客户"), 22);
  Confirm(*renamed);
  EXPECT_FALSE(renamed->isVisible());
  EXPECT_EQ(renamed->Text(), QStringLiteral("客户"));

  // A destroyed tree is forgotten.
  tree.reset();
  // Destroying the tree is enough; no call here takes it out of the registration.
  EXPECT_TRUE(IsGroupNameUnique(QStringLiteral("客户"), true, 0, 2));
}

TEST_F(NameEntryDialog, ThePasswordModeTakesTenCharactersAndChecksNoName) {
  auto dialog = Open(3, true);
  // The keys go to the focused edit, hence setFocus. Fourteen characters are typed and the limit
  // keeps the first ten.
  dialog->Edit()->setFocus();
  TypeText(QStringLiteral("abcdefghijklmn"));
  EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("abcdefghij"));
  bool checked = false;
  // The first check stands for being signed in and passes. The second would refuse every name and
  // sets the flag, so a closed dialog with checked still false shows that mode 3 skips the name
  // check.
  dialog->SetChecks({[] { return true; },
                     [&checked](const QString&, bool, std::int32_t, int) {
                       checked = true;
                       return false;
                     }});
  Confirm(*dialog);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(checked);
  EXPECT_EQ(dialog->Text(), QStringLiteral("abcdefghij"));
}
