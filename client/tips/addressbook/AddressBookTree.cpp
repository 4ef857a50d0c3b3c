/*
 * Hands drops and right clicks to the window through m_onDrop and m_onMenu instead of moving items
 * itself.
 */
#include "AddressBookTree.h"

#include <QContextMenuEvent>
#include <QDropEvent>

CAddressBookTree::CAddressBookTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragDropMode(QAbstractItemView::InternalMove);
  setIconSize(QSize(16, 16));
  setUniformRowHeights(false);
}

void CAddressBookTree::dropEvent(QDropEvent* event) {
  // The window moves the records and their items; the tree's own move never runs.
  QTreeWidgetItem* target = itemAt(event->position().toPoint());
  // IgnoreAction keeps Qt from removing the dragged rows when the drag ends, as it would after a
  // move.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  if (target != nullptr && m_onDrop) m_onDrop(target);
}

void CAddressBookTree::contextMenuEvent(QContextMenuEvent* event) {
  QTreeWidgetItem* item = itemAt(event->pos());
  // A right click inside the selection keeps it; one outside selects that item alone.
  if (item != nullptr && !item->isSelected()) {
    clearSelection();
    item->setSelected(true);
  }
  if (item != nullptr) setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
  if (m_onMenu) m_onMenu(item);
}
