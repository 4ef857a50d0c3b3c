#pragma once
// Item handles of the program's tree controls and the walk over them.
//
// Every tree control of the program (the owner-painted list of the drop-downs, the contact
// trees) hands out items by opaque handles and answers the three questions below; the
// collection functions and the keyboard moves that follow their order work on any of them.

#include <cstdint>
#include <vector>

// An item of a tree control; HTREEITEM{} is no item.
enum class HTREEITEM : std::uintptr_t {};

class CTreeItemWalk {
 public:
  virtual ~CTreeItemWalk() = default;
  // The first root item, or none.
  virtual HTREEITEM GetRootItem() const = 0;
  // The first child of the item, or none.
  virtual HTREEITEM GetChildItem(HTREEITEM item) const = 0;
  // The item after this one under the same parent, or none.
  virtual HTREEITEM GetNextSiblingItem(HTREEITEM item) const = 0;
};

// All descendants of the item: its children in order, then, child by child, the descendants
// of each child collected the same way (children before grandchildren within each subtree):
// A with children B (children D, E) and C (child F) gives B, C, D, E, F. Empty for no item.
std::vector<HTREEITEM> CollectTreeItems(const CTreeItemWalk& tree, HTREEITEM item);

// The item and the items after it under the same parent, in order; empty for no item.
std::vector<HTREEITEM> SiblingItems(const CTreeItemWalk& tree, HTREEITEM first);
