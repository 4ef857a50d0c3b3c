#pragma once
// The owner-painted tree: a tree of text items that paints all its rows itself, with a hot
// row that follows the mouse or the keyboard, and, in mode 1, a small delete glyph at the
// right end of the hot row. In text-map mode the item texts live in a map beside the tree
// and the items themselves hold "1" (the drop-down lists keep long texts there).
//
// Rows are one item high and scroll by whole rows. The control composes the visible rows in
// a memory image and copies it to the screen once per paint; a change of the hot row
// repaints only the rows whose look changed.

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <vector>

#include "Colorref.h"
#include "RoleColours.h"
#include "TreeItemWalk.h"

class CTreeCtrlSp : public QAbstractScrollArea, public CTreeItemWalk {
 public:
  explicit CTreeCtrlSp(QWidget* parent = nullptr);
  ~CTreeCtrlSp() override;

  // Items. A new item goes last under its parent (none: a root item); parents start
  // collapsed.
  HTREEITEM InsertItem(const QString& text, HTREEITEM parent = HTREEITEM{});
  // Deletes the item with its descendants; false for an unknown item.
  bool DeleteItem(HTREEITEM item);
  void DeleteAllItems();
  QString GetItemText(HTREEITEM item) const;
  int GetCount() const { return static_cast<int>(m_nodes.size()); }
  HTREEITEM GetRootItem() const override;
  HTREEITEM GetChildItem(HTREEITEM item) const override;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const override;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  void Expand(HTREEITEM item, bool expand);
  // The selected item (the caret), or none.
  HTREEITEM GetSelectedItem() const { return m_hSelected; }
  // Selects the item (none clears the selection), scrolls it into view and repaints.
  void SelectItem(HTREEITEM item);
  // The item of the row at a point of the viewport, or none.
  HTREEITEM HitTest(const QPoint& pt) const;
  // The item's full row (or its text rectangle) in viewport coordinates; false when the item
  // is not on a shown row.
  bool GetItemRect(HTREEITEM item, QRect* rect, bool textOnly) const;
  void SetItemHeight(int height);
  int GetItemHeight() const { return m_nItemHeight; }
  void SetBkColor(COLORREF color);
  // Scrolls so that the item's row is shown.
  void EnsureVisible(HTREEITEM item);
  // Repaints the item's row when it is shown.
  void InvalidateItem(HTREEITEM item);

  // Inserts a root item at the end; in text-map mode the item holds "1" and the text goes to
  // the map.
  HTREEITEM InsertTextItem(const QString& text);
  // The mapped text in text-map mode when the item is mapped, else the item's own text.
  QString GetItemTextEx(HTREEITEM item) const;
  // Deletes the item and its map entry.
  void DeleteItemData(HTREEITEM item);
  // Keyboard moves of the hot row over the collection order; the new hot row is selected.
  void SelectNextItem();
  void SelectPrevItem();
  // Appends every item of any tree in collection order: the roots, then the descendants of
  // each root as CollectTreeItems gives them.
  static void CollectAllItems(const CTreeItemWalk& tree, std::vector<HTREEITEM>& out);

  HTREEITEM m_hHotItem{};
  COLORREF m_clrHighlight = SelectedRowColour();
  int m_nMode = 0;                        // 0 plain rows, 1 rows with a delete glyph
  const QImage* m_pGlyphImage = nullptr;  // two 9 x 7 glyphs side by side; not owned
  bool m_bGlyphHot = false;  // the cursor is over the hot row's glyph (or the press hit it)
  bool m_bTextMap = false;
  std::map<HTREEITEM, QString> m_mapText;
  // Called after a left click (press and release) on the control, like NM_CLICK.
  std::function<void()> m_onClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Node {
    QString text;
    HTREEITEM parent{};
    HTREEITEM firstChild{}, lastChild{};
    HTREEITEM prev{}, next{};  // siblings
    bool expanded = false;
    int depth = 0;
  };

  const Node* Find(HTREEITEM item) const;
  // The shown rows after a change of the tree's shape; RowsChanged when the rows were kept
  // in step already.
  void RebuildRows();
  void RowsChanged();
  void UpdateScrollRange();
  int FirstVisibleRow() const;
  int RowOf(HTREEITEM item) const;
  QRect RowRect(int row) const;
  QRect TextRect(int row) const;
  void SetHotItem(HTREEITEM item);
  void StepHot(bool forward);
  void RemoveNode(HTREEITEM item);
  void PaintRow(QPainter& dc, int row);

  std::map<HTREEITEM, Node> m_nodes;
  HTREEITEM m_firstRoot{}, m_lastRoot{};
  std::vector<HTREEITEM> m_rows;  // the shown rows in order
  HTREEITEM m_hSelected{};
  std::uintptr_t m_nLastHandle = 0;
  int m_nItemHeight = 20;
  COLORREF m_clrBk = RGB(255, 255, 255);
  bool m_bPressed = false;  // a left press on the control waits for its release
};
