#pragma once
// The address book window "通讯录": the groups of the user's private contacts as a tree with
// their contacts under them. "添加分组" adds a group; "添加联系人" (enabled while exactly one
// group is selected) adds a contact to it; the right-button menu views, changes and deletes
// contacts and adds, renames and deletes groups (never the built-in group, and no menu for a
// selection of groups and contacts together); contacts dragged onto a group move there. Every
// change goes through the address book (AddressBook.h), and the tree changes only when it was
// stored. Made once and hidden when closed.

#include <array>
#include <memory>
#include <vector>

#include "AddressBook.h"
#include "ExControl.h"
#include "TenSileDialog.h"

class AddressBookHost;
class CAddressBookTree;
class QTreeWidgetItem;

class CAddressBookDlg : public CTenSileDialog {
 public:
  enum Element { kAddGroup = 1, kMinimize, kMaximize, kClose, kTitle, kAddContact = 7 };
  enum Command : int {
    kDeleteContacts = 32965,
    kEditContact = 32966,
    kDeleteGroups = 32967,
    kRenameGroup = 32968,
    kAddContactCommand = 32969
  };
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 400;

  CAddressBookDlg(AddressBookHost& host, QString databasePath);
  ~CAddressBookDlg() override;

  // Initialises and loads the book (the built-in group made when missing).
  void Create();
  // Shown again: the first group selected, or raised when it shows already.
  void Open();

  void AddGroup();
  void AddContact();
  // The menu's commands for the current selection with the item under the cursor: empty for
  // none.
  std::vector<int> MenuCommands(QTreeWidgetItem* clicked) const;
  void RunCommand(int command);
  // Moves the selected contacts of other groups onto the target group.
  void DropOn(QTreeWidgetItem* target);

  CAddressBookTree* Tree() const { return m_tree; }
  const AddressBook& Book() const { return m_book; }
  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  // The tree's item of the row, or null.
  QTreeWidgetItem* ItemOf(std::int32_t id) const;

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnResized() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateElements();
  void Layout();
  void LoadTree();
  QTreeWidgetItem* AddItem(const AddressBookEntry& entry);
  void UpdateAddContact();
  void ShowMenu(QTreeWidgetItem* clicked);
  void RenameGroup();
  void EditContact();
  void DeleteSelected(bool groups);
  std::vector<std::int32_t> SelectedIds(bool groups) const;
  static std::int32_t IdOf(const QTreeWidgetItem* item);

  AddressBookHost& m_host;
  AddressBook m_book;
  CAddressBookTree* m_tree = nullptr;  // a child, deleted with the window
  const QImage* m_form = nullptr;
  std::array<CExControl, kAddContact + 1> m_elements;
};
