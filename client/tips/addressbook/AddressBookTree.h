#pragma once
// The tree of the address book: groups as roots, their contacts under them, several items
// selectable, contacts dragged onto a group. The tree only reports; the window moves.

#include <QTreeWidget>

#include <functional>

class CAddressBookTree : public QTreeWidget {
 public:
  explicit CAddressBookTree(QWidget* parent);

  // A drop of the selected items on the item (never null).
  std::function<void(QTreeWidgetItem*)> m_onDrop;
  // A right press on the item under the cursor (null outside the items).
  std::function<void(QTreeWidgetItem*)> m_onMenu;

 protected:
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};
