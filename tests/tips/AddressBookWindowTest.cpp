// The address book window over a main database made from the template and the generated skin:
// the tree of a fresh book, its menus, and groups and contacts added, renamed, moved and
// deleted through it, read back by a window made anew; the dialogs and the menu answer from a
// script.

#include <gtest/gtest.h>

#include <QTreeWidgetItem>

#include <deque>
#include <memory>
#include <optional>

#include "AddressBookDlg.h"
#include "AddressBookHost.h"
#include "AddressBookTree.h"
#include "EditTXLDlg.h"
#include "GeneratedSkin.h"
#include "SkinTestSupport.h"
#include "StatementFixture.h"

namespace {

using namespace Qt::StringLiterals;
using Dlg = CAddressBookDlg;

// Each question is recorded before it is answered, so a test can check both what the window asked
// and what it did with the reply. An empty queue answers as if the user had cancelled.
class ScriptedAddressBookHost final : public AddressBookHost {
 public:
  // A queued nullopt cancels one question and leaves the names after it for the next ones.
  std::optional<QString> AskGroupName(QWidget*, const QString& title, const QString&,
                                      const QString& current) override {
    asked.push_back(title + u":"_qs + current);
    if (names.empty()) return std::nullopt;
    std::optional<QString> name = names.front();
    names.pop_front();
    return name;
  }
  void Tell(QWidget*, const QString& text) override { told.push_back(text); }
  // Only name and mobile are taken from the script; the other fields of the entry stay as the
  // window passed them. When it returns false the entry is untouched.
  bool EditContact(QWidget*, AddressBookEntry& entry, bool isNew) override {
    edited.push_back(isNew);
    if (contacts.empty()) return false;
    const AddressBookEntry typed = contacts.front();
    contacts.pop_front();
    entry.name = typed.name;
    entry.mobilephone = typed.mobilephone;
    return true;
  }
  std::optional<int> ChooseFromMenu(QWidget*, const QStringList& texts) override {
    menus.push_back(texts);
    return choice;
  }

  std::deque<std::optional<QString>> names;
  std::deque<AddressBookEntry> contacts;
  // Unlike the queues, this answer is not used up: it holds for each menu until a test changes it.
  std::optional<int> choice;
  std::vector<QString> asked;
  std::vector<QString> told;
  std::vector<bool> edited;
  std::vector<QStringList> menus;
};

class AddressBookWindow : public StatementFixture {
 protected:
  // A second call reads the database afresh, but through the same host, so queued answers and
  // recorded messages carry over from one window to the next.
  std::unique_ptr<Dlg> Make() {
    auto window = std::make_unique<Dlg>(m_host, MainDb());
    window->Create();
    window->Open();
    return window;
  }
  // Flattens the tree in display order, with contacts indented by two spaces: a group 朋友 holding
  // Bob gives "朋友", "  Bob". One comparison thus checks order and membership together.
  static QStringList Labels(const Dlg& window) {
    QStringList labels;
    QTreeWidget* tree = window.Tree();
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
      labels << tree->topLevelItem(g)->text(0);
      for (int c = 0; c < tree->topLevelItem(g)->childCount(); ++c)
        labels << u"  "_qs + tree->topLevelItem(g)->child(c)->text(0);
    }
    return labels;
  }
  // The list must not be empty, as its first item becomes the current one. NoUpdate moves the
  // current item without touching the selection just made; the plain overload could replace a
  // multiple selection with that single item.
  static void Select(Dlg& window, std::initializer_list<QTreeWidgetItem*> items) {
    window.Tree()->clearSelection();
    for (QTreeWidgetItem* item : items)
      item->setSelected(true);
    window.Tree()->setCurrentItem(*items.begin(), 0, QItemSelectionModel::NoUpdate);
  }
  static AddressBookEntry Person(const QString& name, const QString& mobile = {}) {
    AddressBookEntry person;
    person.name = name;
    person.mobilephone = mobile;
    return person;
  }

  // The windows are locals of the test bodies, so they are gone before the skin and the host are
  // destroyed.
  GeneratedSkin m_skin;
  ScriptedAddressBookHost m_host;
};

TEST_F(AddressBookWindow, AFreshBookShowsTheBuiltInGroupWithoutDelete) {
  const auto window = Make();
  ShowActive(window.get());
  ASSERT_EQ(Labels(*window), QStringList{u"我的联系人"_qs});
  QTreeWidgetItem* builtIn = window->Tree()->topLevelItem(0);
  EXPECT_TRUE(builtIn->isSelected() || window->Tree()->currentItem() == builtIn);
  Select(*window, {builtIn});
  // No delete command for the built-in group, matching the book's own refusal.
  EXPECT_EQ(window->MenuCommands(builtIn),
            (std::vector<int>{Dlg::kAddContactCommand, Dlg::kRenameGroup}));
  EXPECT_TRUE(window->ElementAt(Dlg::kAddContact).m_bEnabled);
  window->Tree()->clearSelection();
  EXPECT_FALSE(window->ElementAt(Dlg::kAddContact).m_bEnabled);
  // With nothing selected the menu is empty even for an item that is passed in, so callers must
  // select before asking.
  EXPECT_TRUE(window->MenuCommands(builtIn).empty());
}

TEST_F(AddressBookWindow, GroupsAndContactsRoundTripThroughAReopenedDatabase) {
  auto window = Make();
  ShowActive(window.get());
  // Two groups, a repeated name refused with its message.
  m_host.names = {u"朋友"_qs, u"朋友"_qs, u"同事"_qs};
  for (int i = 0; i < 3; ++i)
    window->AddGroup();
  EXPECT_EQ(m_host.told, std::vector<QString>{u"该组名已经存在！"_qs});
  ASSERT_EQ(Labels(*window), (QStringList{u"我的联系人"_qs, u"朋友"_qs, u"同事"_qs}));
  // These item pointers are used until the window is replaced.
  QTreeWidgetItem* friends = window->Tree()->topLevelItem(1);
  QTreeWidgetItem* work = window->Tree()->topLevelItem(2);

  // Contacts through the menu of a group; a blank name is refused.
  Select(*window, {friends});
  m_host.choice = 0;  // 添加联系人
  m_host.contacts = {Person(u"Ann O'Neil"_qs, u"13900000001"_qs), Person(u"  "_qs),
                     Person(u"Bob"_qs)};
  for (int i = 0; i < 3; ++i) {
    // The group is selected anew on each pass because the menu depends on the selection; its first
    // command adds a contact.
    Select(*window, {friends});
    window->RunCommand(window->MenuCommands(friends)[0]);
  }
  // The message about the repeated group name is still in the list, hence back().
  EXPECT_EQ(m_host.told.back(), u"姓名不能为空！"_qs);
  EXPECT_EQ(Labels(*window),
            (QStringList{u"我的联系人"_qs, u"朋友"_qs, u"  Ann O'Neil\n(13900000001)"_qs,
                         u"  Bob"_qs, u"同事"_qs}));
  // Renaming to another group's name is refused; to a new one it is stored.
  m_host.names = {u"同事"_qs, u"老朋友"_qs};
  // RunCommand is given no item, so the selection has to say which group is renamed.
  Select(*window, {friends});
  window->RunCommand(Dlg::kRenameGroup);
  // The refused name has left the queue, so the next rename is answered with 老朋友.
  EXPECT_EQ(friends->text(0), u"朋友"_qs);
  window->RunCommand(Dlg::kRenameGroup);
  EXPECT_EQ(friends->text(0), u"老朋友"_qs);

  // Both contacts dragged onto 同事.
  Select(*window, {friends->child(0), friends->child(1)});
  EXPECT_EQ(window->MenuCommands(friends->child(0)), std::vector<int>{Dlg::kDeleteContacts});
  // A mixed selection has no menu.
  Select(*window, {friends->child(0), work});
  EXPECT_TRUE(window->MenuCommands(work).empty());
  // DropOn takes only the target, so the contacts to move must be selected again after the mixed
  // selection above.
  Select(*window, {friends->child(0), friends->child(1)});
  window->DropOn(work);
  window->Tree()->expandAll();
  SaveScreenshot(Grab(window.get()), u"AddressBookWindow"_qs);

  // The new window is built before the old one is destroyed. Items of the old tree are then
  // invalid, which is why work is fetched again below and friends is not used any more.
  window = Make();
  EXPECT_EQ(Labels(*window), (QStringList{u"我的联系人"_qs, u"老朋友"_qs, u"同事"_qs,
                                          u"  Ann O'Neil\n(13900000001)"_qs, u"  Bob"_qs}));
  // One contact deleted, then the group with the other.
  work = window->Tree()->topLevelItem(2);
  Select(*window, {work->child(1)});
  window->RunCommand(Dlg::kDeleteContacts);
  // Two groups at once offer only the delete command: one is empty, the other still holds a
  // contact.
  Select(*window, {window->Tree()->topLevelItem(1), work});
  EXPECT_EQ(window->MenuCommands(work), std::vector<int>{Dlg::kDeleteGroups});
  window->RunCommand(Dlg::kDeleteGroups);
  window = Make();
  EXPECT_EQ(Labels(*window), QStringList{u"我的联系人"_qs});
  // The count also covers contacts, so the last one went with its group.
  EXPECT_EQ(QueryInt(u"select count(*) from addressbook"_qs), 1);
}

// The contact dialog refuses a blank name and keeps what was typed otherwise.
TEST_F(AddressBookWindow, TheContactDialogRefusesABlankNameAndKeepsTheTextsAsTyped) {
  std::vector<QString> told;
  // Holds told by reference, so told is declared before the dialogs that report to it.
  const auto tell = [&told](QWidget*, const QString& text) { told.push_back(text); };
  AddressBookEntry stored = Person(u"Ann"_qs, u"139"_qs);
  stored.telephone = u"010"_qs;
  stored.remark = u"friend"_qs;
  CEditTXLDlg change(nullptr, false, stored, tell);
  // The edits are read only after this call, which stands in for showing the dialog.
  change.OnInitDialog();
  EXPECT_EQ(change.ElementAt(CEditTXLDlg::kTitle).m_strText, u"修改联系人"_qs);
  EXPECT_EQ(change.NameEdit()->text(), u"Ann"_qs);
  EXPECT_EQ(change.PhoneEdit()->text(), u"010"_qs);
  EXPECT_EQ(change.MobileEdit()->text(), u"139"_qs);
  EXPECT_EQ(change.RemarkEdit()->toPlainText(), u"friend"_qs);
  const struct {
    const char* name;
    bool saved;
  } cases[] = {{"   ", false}, {"", false}, {" Ann O'Neil ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared on each pass, so that the check below concerns this name alone: a message is
    // expected exactly when saving fails.
    told.clear();
    change.NameEdit()->setText(QString::fromUtf8(c.name));
    EXPECT_EQ(change.Save(), c.saved);
    EXPECT_EQ(told.empty(), c.saved);
  }
  // The accepted name is last in the table, so the entry holds it, spaces included, along with the
  // telephone that was never edited.
  EXPECT_EQ(change.Entry().name, u" Ann O'Neil "_qs);
  EXPECT_EQ(change.Entry().telephone, u"010"_qs);
  change.RemarkEdit()->setPlainText(QString(70, u'x'));
  // The limit applies to text set from code too. The check needs kRemarkLimit to be no more than
  // the 70 characters put in.
  EXPECT_EQ(change.RemarkEdit()->toPlainText().size(), CEditTXLDlg::kRemarkLimit);

  // The same filled entry is passed, yet as a new contact the dialog starts with a blank name.
  CEditTXLDlg fresh(nullptr, true, stored, tell);
  fresh.OnInitDialog();
  EXPECT_EQ(fresh.ElementAt(CEditTXLDlg::kTitle).m_strText, u"新建联系人"_qs);
  EXPECT_TRUE(fresh.NameEdit()->text().isEmpty());
  ShowActive(&fresh);
  SaveScreenshot(Grab(&fresh), u"AddressBookContactDialog"_qs);
}

}  // namespace
