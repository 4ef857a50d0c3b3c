#include "DemoRecord.h"

#include <QWidget>

#include "TreeCtrlSp.h"

namespace {

bool HasLeafChild(const CTreeCtrlSp& tree, HTREEITEM item) {
  for (HTREEITEM child = tree.GetChildItem(item); child != HTREEITEM{};
       child = tree.GetNextSiblingItem(child)) {
    if (tree.GetChildItem(child) == HTREEITEM{}) return true;
  }
  return false;
}

// Expands the items from the first of the siblings down to the first one with a person
// among its children; true when it found one.
bool OpenPathToPeople(CTreeCtrlSp& tree, HTREEITEM first) {
  for (HTREEITEM item = first; item != HTREEITEM{}; item = tree.GetNextSiblingItem(item)) {
    if (tree.GetChildItem(item) == HTREEITEM{}) continue;
    if (HasLeafChild(tree, item) || OpenPathToPeople(tree, tree.GetChildItem(item))) {
      tree.Expand(item, true);
      return true;
    }
  }
  return false;
}

}  // namespace

void OpenFirstDepartment(QWidget& window) {
  // The tree classes declare no meta-object of their own, so findChildren cannot tell them
  // from other widgets: ask the type itself.
  for (QWidget* child : window.findChildren<QWidget*>()) {
    auto* tree = dynamic_cast<CTreeCtrlSp*>(child);
    if (tree != nullptr && tree->isVisible() && OpenPathToPeople(*tree, tree->GetRootItem()))
      return;
  }
}
