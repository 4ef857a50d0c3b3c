/*
 * Lists siblings by following the next-item answers, and descendants by recursing into each child,
 * as deep as the tree goes.
 */
#include "TreeItemWalk.h"

std::vector<HTREEITEM> SiblingItems(const CTreeItemWalk& tree, HTREEITEM first) {
  std::vector<HTREEITEM> items;
  for (HTREEITEM item = first; item != HTREEITEM{}; item = tree.GetNextSiblingItem(item))
    items.push_back(item);
  return items;
}

std::vector<HTREEITEM> CollectTreeItems(const CTreeItemWalk& tree, HTREEITEM item) {
  if (item == HTREEITEM{}) return {};
  std::vector<HTREEITEM> result = SiblingItems(tree, tree.GetChildItem(item));
  // Fixed before the loop, because the result grows inside it; otherwise appended grandchildren
  // would be expanded again.
  const std::size_t children = result.size();
  for (std::size_t i = 0; i < children; ++i) {
    const std::vector<HTREEITEM> below = CollectTreeItems(tree, result[i]);
    result.insert(result.end(), below.begin(), below.end());
  }
  return result;
}
