/*
 * Stores all items in one flat vector of nodes joined by indexes, and derives from it the list of
 * shown rows with their tops. A handle is m_base plus a node's index; methods that take one turn
 * it back through Index, which refuses the hidden root, dead nodes and handles from before a
 * Clear. A deleted node leaves its slot behind until Clear, so the indexes of the others stay
 * valid. Changes that affect shown rows set m_bRowsDirty, and the row queries call LayOut first,
 * which rebuilds only when that flag is set.
 */
#include "contactviews/trees/TreeItems.h"

#include <algorithm>

// Node 0 is the parent of the root items, so they have siblings and places like any other item and
// need no code of their own.
CTreeItems::CTreeItems() {
  m_nodes.emplace_back();
  m_nodes[0].alive = true;
  m_nodes[0].expanded = true;
}

std::int32_t CTreeItems::Index(HTREEITEM item) const {
  // The subtraction is unsigned: a handle below m_base wraps to a huge value and fails the range
  // test. With m_base 4, the old handle 3 becomes the largest possible number, not -1.
  const std::uintptr_t value = static_cast<std::uintptr_t>(item) - m_base;
  // Value 0 would be the hidden root. Refusing it means a caller can never delete, move or mark
  // the root.
  if (value == 0 || value >= m_nodes.size()) return -1;
  return m_nodes[value].alive ? static_cast<std::int32_t>(value) : -1;
}

// Index 0 gives no item, which is how Parent answers for a root item.
HTREEITEM CTreeItems::Handle(std::int32_t index) const {
  return index > 0 ? static_cast<HTREEITEM>(m_base + static_cast<std::uintptr_t>(index))
                   : HTREEITEM{};
}

// Checks both parent and sibling before touching anything, so a refused call leaves the tree as it
// was. An empty handle as the sibling is refused too; use kFirst or kLast.
HTREEITEM CTreeItems::Insert(HTREEITEM parent, HTREEITEM after, int height) {
  const std::int32_t p = parent == HTREEITEM{} ? 0 : Index(parent);
  if (p < 0) return HTREEITEM{};
  int position = 0;
  if (after == kLast) {
    position = static_cast<int>(m_nodes[p].children.size());
  } else if (after != kFirst) {
    const std::int32_t a = Index(after);
    if (a < 0 || m_nodes[a].parent != p) return HTREEITEM{};
    position = m_nodes[a].siblingIndex + 1;
  }
  const auto index = static_cast<std::int32_t>(m_nodes.size());
  Node node;
  node.parent = p;
  node.height = height;
  node.depth = static_cast<std::uint16_t>(m_nodes[p].depth + 1);
  node.alive = true;
  m_nodes.push_back(std::move(node));
  // Taken only after push_back, which may move all nodes and leave an earlier reference dangling.
  Node& parentNode = m_nodes[p];
  parentNode.children.insert(parentNode.children.begin() + position, index);
  // Only the new item and those behind it change place; the siblings in front keep their numbers.
  Renumber(parentNode, position, static_cast<int>(parentNode.children.size()));
  ++m_nLive;
  if (IsShownParent(p)) Invalidate();
  return Handle(index);
}

// Grows the node vector once and marks the rows dirty once, however many leaves are added. The new
// nodes get consecutive indexes, so the handles are consecutive as well.
std::vector<HTREEITEM> CTreeItems::AppendLeaves(HTREEITEM parent, int count, int height) {
  std::vector<HTREEITEM> handles;
  const std::int32_t p = parent == HTREEITEM{} ? 0 : Index(parent);
  if (p < 0 || count <= 0) return handles;
  const auto first = static_cast<std::int32_t>(m_nodes.size());
  m_nodes.resize(m_nodes.size() + static_cast<std::size_t>(count));
  // The resize above may move the nodes, so the reference is taken after it.
  Node& parentNode = m_nodes[p];
  const auto depth = static_cast<std::uint16_t>(parentNode.depth + 1);
  parentNode.children.reserve(parentNode.children.size() + static_cast<std::size_t>(count));
  handles.reserve(static_cast<std::size_t>(count));
  for (std::int32_t index = first; index < first + count; ++index) {
    Node& node = m_nodes[index];
    node.parent = p;
    // The current size is the place the leaf is about to take, so no Renumber is needed.
    node.siblingIndex = static_cast<std::int32_t>(parentNode.children.size());
    node.height = height;
    node.depth = depth;
    node.alive = true;
    parentNode.children.push_back(index);
    handles.push_back(Handle(index));
  }
  m_nLive += count;
  if (IsShownParent(p)) Invalidate();
  return handles;
}

// Restores the rule that children[i] has siblingIndex i for the places from up to, but not
// including, to. Sibling steps, deletion and moves find an item's place by that number instead of
// searching.
void CTreeItems::Renumber(Node& parent, int from, int to) {
  for (int i = from; i < to; ++i)
    m_nodes[parent.children[i]].siblingIndex = i;
}

// The hidden root, index 0, passes at once. Changes under a collapsed ancestor fail here and so
// cost no new layout.
bool CTreeItems::IsShownParent(std::int32_t index) const {
  // The children of the node are rows when it and all its ancestors are expanded.
  for (std::int32_t i = index; i > 0; i = m_nodes[i].parent) {
    if (!m_nodes[i].expanded) return false;
  }
  return true;
}

// An expanded item without children takes one row like a leaf, so it does not prevent an in-place
// move.
bool CTreeItems::ShowsChildren(const Node& node) const {
  return node.expanded && !node.children.empty();
}

// Walks the subtree with its own stack, so deep trees cannot exhaust the call stack. The caller
// must already have taken the item out of its parent's children.
void CTreeItems::Kill(std::int32_t index) {
  std::vector<std::int32_t> pending{index};
  while (!pending.empty()) {
    const std::int32_t i = pending.back();
    pending.pop_back();
    Node& node = m_nodes[i];
    // The children are copied to the stack before the next line wipes the node that lists them.
    pending.insert(pending.end(), node.children.begin(), node.children.end());
    node = Node{};
    --m_nLive;
  }
}

bool CTreeItems::Delete(HTREEITEM item) {
  const std::int32_t index = Index(item);
  if (index < 0) return false;
  // Counted before Kill resets the node. An item that is marked and has 2 marked items below takes
  // 3 off every ancestor's count.
  const int unread = m_nodes[index].unreadBelow + (m_nodes[index].unread ? 1 : 0);
  const std::int32_t p = m_nodes[index].parent;
  for (std::int32_t i = p; i > 0 && unread != 0; i = m_nodes[i].parent) {
    m_nodes[i].unreadBelow -= unread;
  }
  if (IsShownParent(p)) Invalidate();
  Node& parentNode = m_nodes[p];
  const int position = m_nodes[index].siblingIndex;
  // Erasing by siblingIndex needs no search, but relies on the places being in step with the
  // vector.
  parentNode.children.erase(parentNode.children.begin() + position);
  Renumber(parentNode, position, static_cast<int>(parentNode.children.size()));
  Kill(index);
  return true;
}

void CTreeItems::Clear() {
  // Moves the base past every handle given out so far. With 3 items there are 4 nodes and handles
  // 1 to 3; afterwards the base is 4 and the first new handle is 5.
  m_base += m_nodes.size();
  m_nodes.clear();
  m_nodes.emplace_back();
  m_nodes[0].alive = true;
  m_nodes[0].expanded = true;
  m_nLive = 0;
  // m_rows still holds the old indexes here; the next LayOut replaces them. The uniform height
  // stays in force.
  Invalidate();
}

HTREEITEM CTreeItems::Parent(HTREEITEM item) const {
  const std::int32_t index = Index(item);
  return index < 0 ? HTREEITEM{} : Handle(m_nodes[index].parent);
}

HTREEITEM CTreeItems::FirstChild(HTREEITEM item) const {
  const std::int32_t index = item == HTREEITEM{} ? 0 : Index(item);
  if (index < 0 || m_nodes[index].children.empty()) return HTREEITEM{};
  return Handle(m_nodes[index].children.front());
}

// Constant time through siblingIndex, so walking a long list does not search it at each step.
HTREEITEM CTreeItems::NextSibling(HTREEITEM item) const {
  const std::int32_t index = Index(item);
  if (index < 0) return HTREEITEM{};
  const auto& siblings = m_nodes[m_nodes[index].parent].children;
  const std::size_t next = static_cast<std::size_t>(m_nodes[index].siblingIndex) + 1;
  return next < siblings.size() ? Handle(siblings[next]) : HTREEITEM{};
}

HTREEITEM CTreeItems::PrevSibling(HTREEITEM item) const {
  const std::int32_t index = Index(item);
  if (index < 0 || m_nodes[index].siblingIndex == 0) return HTREEITEM{};
  return Handle(m_nodes[m_nodes[index].parent].children[m_nodes[index].siblingIndex - 1]);
}

std::vector<HTREEITEM> CTreeItems::Children(HTREEITEM item) const {
  std::vector<HTREEITEM> out;
  const std::int32_t index = item == HTREEITEM{} ? 0 : Index(item);
  if (index < 0) return out;
  out.reserve(m_nodes[index].children.size());
  for (const std::int32_t child : m_nodes[index].children)
    out.push_back(Handle(child));
  return out;
}

int CTreeItems::ChildCount(HTREEITEM item) const {
  const std::int32_t index = item == HTREEITEM{} ? 0 : Index(item);
  return index < 0 ? 0 : static_cast<int>(m_nodes[index].children.size());
}

int CTreeItems::SiblingIndex(HTREEITEM item) const {
  const std::int32_t index = Index(item);
  return index < 0 ? -1 : m_nodes[index].siblingIndex;
}

HTREEITEM CTreeItems::ChildAt(HTREEITEM parent, int position) const {
  const std::int32_t index = parent == HTREEITEM{} ? 0 : Index(parent);
  if (index < 0 || position < 0 || position >= static_cast<int>(m_nodes[index].children.size())) {
    return HTREEITEM{};
  }
  return Handle(m_nodes[index].children[position]);
}

// Stored depths count from the hidden root, so a root item's 1 is reported as 0. An unknown item
// also gives 0.
int CTreeItems::Depth(HTREEITEM item) const {
  const std::int32_t index = Index(item);
  return index < 0 ? 0 : m_nodes[index].depth - 1;
}

bool CTreeItems::IsExpanded(HTREEITEM item) const {
  const std::int32_t index = Index(item);
  return index > 0 && m_nodes[index].expanded;
}

// The state is kept for leaves and hidden items too, and takes effect once they have children or
// come into view.
bool CTreeItems::SetExpanded(HTREEITEM item, bool expanded) {
  const std::int32_t index = Index(item);
  if (index < 0 || m_nodes[index].expanded == expanded) return false;
  m_nodes[index].expanded = expanded;
  if (!m_nodes[index].children.empty() && IsShownParent(m_nodes[index].parent)) Invalidate();
  return true;
}

int CTreeItems::Height(HTREEITEM item) const {
  const std::int32_t index = Index(item);
  return index < 0 ? 0 : RowHeight(m_nodes[index]);
}

void CTreeItems::SetHeight(HTREEITEM item, int height) {
  const std::int32_t index = Index(item);
  // The height is stored even while a uniform height hides it, and applies again when the uniform
  // height goes back to 0.
  if (index < 0 || m_nodes[index].height == height) return;
  m_nodes[index].height = height;
  // Many heights change together (all person rows at once): the tops are added up once, at
  // the next query.
  if (m_nUniform == 0 && m_nodes[index].row >= 0) Invalidate();
}

void CTreeItems::SetUniformHeight(int height) {
  if (m_nUniform == height) return;
  m_nUniform = height;
  Invalidate();
}

// The reference points into the node vector: an insertion or Clear may invalidate it, so copy the
// value before changing the tree.
const TreeItemData& CTreeItems::Data(HTREEITEM item) const {
  static const TreeItemData kNothing;
  const std::int32_t index = Index(item);
  return index < 0 ? kNothing : m_nodes[index].data;
}

void CTreeItems::SetData(HTREEITEM item, TreeItemData data) {
  const std::int32_t index = Index(item);
  if (index > 0) m_nodes[index].data = data;
}

// As with Data, the reference must not be held across an insertion or Clear.
const QString& CTreeItems::Text(HTREEITEM item) const {
  static const QString empty;
  const std::int32_t index = Index(item);
  return index < 0 ? empty : m_nodes[index].text;
}

void CTreeItems::SetText(HTREEITEM item, const QString& text) {
  const std::int32_t index = Index(item);
  if (index > 0) m_nodes[index].text = text;
}

int CTreeItems::Image(HTREEITEM item) const {
  const std::int32_t index = Index(item);
  return index < 0 ? 0 : m_nodes[index].image;
}

void CTreeItems::SetImage(HTREEITEM item, int image) {
  const std::int32_t index = Index(item);
  if (index > 0) m_nodes[index].image = image;
}

// Rotates the stretch between the old and new place, then either patches the same stretch of shown
// rows or leaves them to LayOut. Places out of range are clamped; false is returned only for an
// unknown item.
bool CTreeItems::MoveAmongSiblings(HTREEITEM item, int newIndex) {
  const std::int32_t index = Index(item);
  if (index < 0) return false;
  Node& parent = m_nodes[m_nodes[index].parent];
  const int count = static_cast<int>(parent.children.size());
  const int from = m_nodes[index].siblingIndex;
  const int to = std::clamp(newIndex, 0, count - 1);
  if (from == to) return true;
  const int low = std::min(from, to);
  const int high = std::max(from, to);
  bool leafRun = true;
  for (int i = low; i <= high && leafRun; ++i) {
    leafRun = !ShowsChildren(m_nodes[parent.children[i]]);
  }
  // Before the move the siblings from low to high are consecutive rows when none of them
  // shows children; they then take the new order in place.
  const bool inPlace = !m_bRowsDirty && leafRun && IsShownParent(m_nodes[index].parent);
  // Both rows are read before the rotation, while low and high still name the children that own
  // them.
  const int firstRow = inPlace ? m_nodes[parent.children[low]].row : -1;
  const int lastRow = inPlace ? m_nodes[parent.children[high]].row : -1;
  const auto begin = parent.children.begin();
  // Moving from 1 to 3 turns A B C D into A C D B; moving from 3 to 1 turns it into A D B C.
  // Places outside low to high are untouched.
  if (from < to) {
    std::rotate(begin + from, begin + from + 1, begin + to + 1);
  } else {
    std::rotate(begin + to, begin + from, begin + from + 1);
  }
  Renumber(parent, low, high + 1);
  if (!IsShownParent(m_nodes[index].parent)) return true;
  // firstRow is -1 when the in-place conditions failed. The distance check makes sure the rows to
  // be overwritten are exactly these siblings.
  if (firstRow < 0 || lastRow - firstRow != high - low) {
    Invalidate();
    return true;
  }
  for (int i = low; i <= high; ++i) {
    const std::int32_t child = parent.children[i];
    m_rows[firstRow + (i - low)] = child;
    m_nodes[child].row = firstRow + (i - low);
  }
  // The same rows in another order have the same total height, so the tops behind lastRow stay
  // right. With a uniform height the tops are not read.
  if (m_nUniform == 0) {
    for (int row = firstRow; row <= lastRow; ++row) {
      m_tops[row + 1] = m_tops[row] + RowHeight(m_nodes[m_rows[row]]);
    }
  }
  return true;
}

// Equal size, the right parent and no repeats together prove a permutation. All of it is checked
// before the children are replaced, so false means nothing changed.
bool CTreeItems::ReorderChildren(HTREEITEM parentItem, std::span<const HTREEITEM> order) {
  const std::int32_t p = parentItem == HTREEITEM{} ? 0 : Index(parentItem);
  if (p < 0 || order.size() != m_nodes[p].children.size()) return false;
  std::vector<std::int32_t> children;
  children.reserve(order.size());
  // Each child holds its own place among the siblings: a place met twice is a child twice.
  std::vector<bool> met(order.size());
  for (const HTREEITEM item : order) {
    const std::int32_t child = Index(item);
    if (child < 0 || m_nodes[child].parent != p) return false;
    const auto place = static_cast<std::size_t>(m_nodes[child].siblingIndex);
    if (met[place]) return false;
    met[place] = true;
    children.push_back(child);
  }
  m_nodes[p].children = std::move(children);
  Renumber(m_nodes[p], 0, static_cast<int>(order.size()));
  if (IsShownParent(p)) Invalidate();
  return true;
}

void CTreeItems::LayOut() const {
  if (!m_bRowsDirty) return;
  m_bRowsDirty = false;
  ++m_nLayouts;
  // Rows that are no longer shown must read -1. The bound is needed after Clear, when old indexes
  // can exceed the new, shorter vector.
  for (const std::int32_t row : m_rows) {
    if (row < static_cast<std::int32_t>(m_nodes.size())) {
      const_cast<Node&>(m_nodes[row]).row = -1;
    }
  }
  m_rows.clear();
  // Entry r is the top of row r and entry r + 1 its bottom: heights 20 and 30 give 0, 20, 50.
  m_tops.assign(1, 0);
  // Depth first over expanded items: (node, next child) pairs.
  std::vector<std::pair<std::int32_t, std::size_t>> stack{{0, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    const auto& children = m_nodes[node].children;
    if (next == children.size()) {
      stack.pop_back();
      continue;
    }
    const std::int32_t child = children[next++];
    Node& childNode = const_cast<Node&>(m_nodes[child]);
    childNode.row = static_cast<std::int32_t>(m_rows.size());
    m_rows.push_back(child);
    m_tops.push_back(m_tops.back() + RowHeight(childNode));
    // Must stay last in the loop: growing the stack may invalidate the references node and next.
    if (ShowsChildren(childNode)) stack.emplace_back(child, 0);
  }
}

int CTreeItems::RowCount() const {
  LayOut();
  return static_cast<int>(m_rows.size());
}

HTREEITEM CTreeItems::RowItem(int row) const {
  LayOut();
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return HTREEITEM{};
  return Handle(m_rows[row]);
}

// The row count itself is a valid argument and gives the bottom of the last row.
std::int64_t CTreeItems::RowTop(int row) const {
  LayOut();
  if (m_nUniform > 0) return static_cast<std::int64_t>(row) * m_nUniform;
  return m_tops[std::clamp<std::size_t>(row, 0, m_rows.size())];
}

std::int64_t CTreeItems::TotalHeight() const {
  LayOut();
  if (m_nUniform > 0) return static_cast<std::int64_t>(m_rows.size()) * m_nUniform;
  return m_tops.back();
}

int CTreeItems::RowOf(HTREEITEM item) const {
  const std::int32_t index = Index(item);
  if (index < 0) return -1;
  // The stored row is only current after LayOut, so it must not be read earlier.
  LayOut();
  return m_nodes[index].row;
}

int CTreeItems::RowAt(std::int64_t y) const {
  LayOut();
  if (y < 0 || y >= TotalHeight()) return -1;
  if (m_nUniform > 0) return static_cast<int>(y / m_nUniform);
  // Finds the first top greater than y; the row before it holds y. With tops 0, 20, 50, y = 20
  // gives entry 2 and so row 1. A row of height 0 is never hit.
  const auto above = std::upper_bound(m_tops.begin(), m_tops.end(), y);
  return static_cast<int>(above - m_tops.begin()) - 1;
}

// Setting the same state twice is ignored; otherwise the ancestors would count the item twice.
void CTreeItems::SetUnread(HTREEITEM item, bool unread) {
  const std::int32_t index = Index(item);
  if (index < 0 || m_nodes[index].unread == unread) return;
  m_nodes[index].unread = unread;
  // Stops before the hidden root, which keeps no count. The cost is the item's depth.
  for (std::int32_t i = m_nodes[index].parent; i > 0; i = m_nodes[i].parent) {
    m_nodes[i].unreadBelow += unread ? 1 : -1;
  }
}

bool CTreeItems::IsUnread(HTREEITEM item) const {
  const std::int32_t index = Index(item);
  return index > 0 && m_nodes[index].unread;
}

int CTreeItems::UnreadBelow(HTREEITEM item) const {
  const std::int32_t index = Index(item);
  return index < 0 ? 0 : m_nodes[index].unreadBelow;
}
