#pragma once
// The items of an owner-painted tree, free of any widget: handles, parent and child vectors,
// per-item heights, expand states, and the shown rows with their cumulative tops, so that a
// hit test, a scroll and a paint cost what is visible and a row that moves inside its parent
// costs the distance it moves.
//
// Handles are never reused by one tree (not even after Clear), so a stale handle names no
// item. The shown rows are the root items in order, each followed, when it is expanded, by its
// children laid out the same way; they are laid out again lazily after a change of shape.

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

#include "TreeItemWalk.h"
#include "contactviews/trees/TreeItemData.h"

class CTreeItems {
 public:
  // Where InsertItem puts a new item among its siblings.
  static constexpr HTREEITEM kFirst = static_cast<HTREEITEM>(~std::uintptr_t{1});
  static constexpr HTREEITEM kLast = static_cast<HTREEITEM>(~std::uintptr_t{0});

  CTreeItems();

  // A new item under the parent (none: a root item) after the given sibling, or first or
  // last; a collapsed leaf of the given height. None for an unknown parent or sibling.
  HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, int height);
  // Count new collapsed leaves of the given height after the last child of the parent (none: the
  // root items), their handles in order; none for an unknown parent. One step for a whole list.
  std::vector<HTREEITEM> AppendLeaves(HTREEITEM parent, int count, int height);
  // Deletes the item with its descendants; false for an unknown item.
  bool Delete(HTREEITEM item);
  void Clear();

  bool IsItem(HTREEITEM item) const { return Index(item) > 0; }
  int Count() const { return m_nLive; }
  HTREEITEM Parent(HTREEITEM item) const;
  HTREEITEM FirstChild(HTREEITEM item) const;
  HTREEITEM NextSibling(HTREEITEM item) const;
  HTREEITEM PrevSibling(HTREEITEM item) const;
  // The direct children in order (none: the root items).
  std::vector<HTREEITEM> Children(HTREEITEM item) const;
  int ChildCount(HTREEITEM item) const;
  // The item's place among its siblings, -1 for an unknown item.
  int SiblingIndex(HTREEITEM item) const;
  HTREEITEM ChildAt(HTREEITEM parent, int index) const;
  int Depth(HTREEITEM item) const;

  bool IsExpanded(HTREEITEM item) const;
  // False when nothing changed.
  bool SetExpanded(HTREEITEM item, bool expanded);
  int Height(HTREEITEM item) const;
  void SetHeight(HTREEITEM item, int height);
  // All rows this high (0: every item its own height).
  void SetUniformHeight(int height);

  // What the item points to; nothing for a handle that is no item.
  const TreeItemData& Data(HTREEITEM item) const;
  void SetData(HTREEITEM item, TreeItemData data);
  const QString& Text(HTREEITEM item) const;
  void SetText(HTREEITEM item, const QString& text);
  int Image(HTREEITEM item) const;
  void SetImage(HTREEITEM item, int image);

  // Moves the item to another place among its siblings (index counted after taking it out).
  // When neither it nor the siblings it passes show children, the shown rows follow at the
  // cost of the distance; otherwise they are laid out again.
  bool MoveAmongSiblings(HTREEITEM item, int newIndex);
  // Puts the children of the parent in the given order (a permutation of them).
  bool ReorderChildren(HTREEITEM parent, std::span<const HTREEITEM> order);

  // Shown rows.
  int RowCount() const;
  HTREEITEM RowItem(int row) const;
  std::int64_t RowTop(int row) const;
  std::int64_t TotalHeight() const;
  // The shown row of the item, -1 when it is not shown.
  int RowOf(HTREEITEM item) const;
  // The row whose span holds y (content coordinates), -1 outside every row.
  int RowAt(std::int64_t y) const;
  // How many times the rows were laid out from scratch (for tests of what a change costs).
  int RowLayouts() const { return m_nLayouts; }

  // Unread marks: an item's own mark and the count of marked items below it, kept per item,
  // so that a collapsed group knows it holds unread items without a walk.
  void SetUnread(HTREEITEM item, bool unread);
  bool IsUnread(HTREEITEM item) const;
  int UnreadBelow(HTREEITEM item) const;

 private:
  struct Node {
    std::int32_t parent = -1;  // -1 only for the hidden root and dead nodes
    std::int32_t siblingIndex = 0;
    std::vector<std::int32_t> children;
    int height = 0;
    std::int32_t row = -1;
    std::int32_t unreadBelow = 0;
    std::int32_t image = 0;
    std::uint16_t depth = 0;  // 1 for a root item
    bool expanded = false;
    bool unread = false;
    bool alive = false;
    TreeItemData data;
    QString text;
  };

  std::int32_t Index(HTREEITEM item) const;
  HTREEITEM Handle(std::int32_t index) const;
  int RowHeight(const Node& node) const { return m_nUniform > 0 ? m_nUniform : node.height; }
  bool ShowsChildren(const Node& node) const;
  bool IsShownParent(std::int32_t index) const;
  void Kill(std::int32_t index);
  void Renumber(Node& parent, int from, int to);
  void Invalidate() { m_bRowsDirty = true; }
  void LayOut() const;

  std::vector<Node> m_nodes;  // m_nodes[0] is the hidden root
  std::uintptr_t m_base = 0;  // handle of node i is m_base + i
  int m_nLive = 0;
  int m_nUniform = 0;
  mutable bool m_bRowsDirty = false;
  mutable std::vector<std::int32_t> m_rows;
  mutable std::vector<std::int64_t> m_tops;  // m_rows.size() + 1 entries
  mutable int m_nLayouts = 0;
};
