#pragma once
// The base of the owner-painted trees of the contact views (the contact list, the general
// tree, the drag-and-drop tree): items by handle with their own heights (CTreeItems), a
// caret, a multi-selection, a hot row, scrolling in pixels and a paint that walks only the
// shown rows in the viewport and hands each to the derived painter.
//
// Selection rules shared by the trees (the derived classes decide when to apply them):
// - a left press on empty space does nothing;
// - Ctrl toggles the item in the selection;
// - Shift selects the shown items from the previous caret to the item, in display order; when
//   the previous caret is not shown (inside a collapsed branch) the selection stays;
// - a plain press on a selected item with dragging on keeps the selection for 250 ms, so that
//   a drag takes all of it, and then makes the caret the only selected item unless a drag
//   started;
// - any other plain press (and every press without multi-select) selects the item alone.
// Changes repaint only the rows they touch; changes of shape lay the rows out once, at the
// next paint or query.

#include <QAbstractScrollArea>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "Colorref.h"
#include "RoleColours.h"
#include "TreeItemWalk.h"
#include "WinTypes.h"
#include "contactviews/trees/TreeItems.h"

class CWnd;

class COwnerDrawTree : public QAbstractScrollArea, public CTreeItemWalk {
 public:
  explicit COwnerDrawTree(QWidget* parent = nullptr);
  ~COwnerDrawTree() override;

  // Items.
  HTREEITEM InsertTreeItem(HTREEITEM parent, HTREEITEM after, const QString& text, int height);
  // Count items without text after the parent's last child, their handles in order.
  std::vector<HTREEITEM> AppendTreeItems(HTREEITEM parent, int count, int height);
  virtual bool DeleteItem(HTREEITEM item);
  virtual void DeleteAllItems();
  int GetCount() const { return m_items.Count(); }
  HTREEITEM GetRootItem() const override { return m_items.FirstChild(HTREEITEM{}); }
  HTREEITEM GetChildItem(HTREEITEM item) const override { return m_items.FirstChild(item); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const override { return m_items.NextSibling(item); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return m_items.PrevSibling(item); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return m_items.Parent(item); }
  // An item whose children are pending counts as having children before they are built.
  bool ItemHasChildren(HTREEITEM item) const {
    return m_items.ChildCount(item) > 0 || ChildrenPending(item);
  }
  bool IsRootItem(HTREEITEM item) const {
    return m_items.IsItem(item) && m_items.Parent(item) == HTREEITEM{};
  }
  bool IsExpanded(HTREEITEM item) const { return m_items.IsExpanded(item); }
  // Opening an item builds its pending children first.
  void Expand(HTREEITEM item, bool expand);

  // Children built when they are first needed: the owner marks an item whose children it has
  // not built yet, and the builder it gave makes them (one level: the new children may be
  // marked in turn) once, when the item is first opened or a caller needs to show a row below it.
  void SetChildrenBuilder(std::function<void(HTREEITEM)> build) {
    m_buildChildren = std::move(build);
  }
  void MarkChildrenPending(HTREEITEM item);
  bool ChildrenPending(HTREEITEM item) const { return m_pendingChildren.count(item) != 0; }
  // Builds the item's pending children (nothing when they are built).
  void BuildChildren(HTREEITEM item);
  QString GetItemText(HTREEITEM item) const { return m_items.Text(item); }
  virtual void SetItemText(HTREEITEM item, const QString& text);
  const TreeItemData& GetItemData(HTREEITEM item) const { return m_items.Data(item); }
  void SetItemData(HTREEITEM item, TreeItemData data) { m_items.SetData(item, data); }
  int GetItemImage(HTREEITEM item) const { return m_items.Image(item); }
  void SetItemImage(HTREEITEM item, int image) { m_items.SetImage(item, image); }
  // The height of every row, or, with uniform heights off, of rows inserted without one.
  void SetItemHeight(int height);
  int GetItemHeight() const { return m_nItemHeight; }
  void SetUniformHeights(bool uniform);
  bool UniformHeights() const { return m_bUniform; }
  void SetItemRowHeight(HTREEITEM item, int height);
  const CTreeItems& Items() const { return m_items; }

  // Rows (viewport coordinates).
  HTREEITEM HitTest(const QPoint& point) const;
  // The full row, or the text rectangle (x0 to the end of the text); false when not shown.
  bool GetItemRect(HTREEITEM item, QRect* rect, bool textOnly) const;
  void EnsureVisible(HTREEITEM item);
  void InvalidateItem(HTREEITEM item);
  HTREEITEM GetFirstVisibleItem() const;
  // The shown items in display order: roots, and under every expanded item its children.
  std::vector<HTREEITEM> CollectShownItems() const;
  // The left of the text of a row at the depth (x0 of the painters).
  int TextLeft(int depth) const { return m_nTextLeft + depth * m_nIndent; }

  // Selection.
  HTREEITEM GetSelectedItem() const { return m_hCaret; }
  const std::vector<HTREEITEM>& Selection() const { return m_selection; }
  bool IsSelected(HTREEITEM item) const;
  // Makes the item the caret and the only selected item, shown.
  void SelectItem(HTREEITEM item);
  HTREEITEM HotItem() const { return m_hHot; }
  bool IsDragging() const { return m_bDragging; }
  // The drag the tree started is over (its owner dropped it).
  void EndDrag() { m_bDragging = false; }
  // A press on a selected item waits to make it the only selected one.
  bool ReselectPending() const { return m_reselect.isActive(); }

  // Unread marks, counted per group (a collapsed group shows it holds unread items).
  void SetItemUnread(HTREEITEM item, bool unread);
  bool HasUnreadBelow(HTREEITEM item) const { return m_items.UnreadBelow(item) > 0; }

  // Replaces the vertical scroll bar by one painted from the skin picture (not owned).
  void SetSkinScrollBar(const QImage* picture);
  // Where notifications go (sent messages, wParam the control).
  void SetOwner(CWnd* owner);
  HWND OwnerHandle() const;

  COLORREF m_clrBk = RGB(255, 255, 255);
  COLORREF m_clrSelect = SelectedRowColour();
  COLORREF m_clrHover = HotRowColour();
  bool m_bMultiSelect = false;
  bool m_bDragEnabled = false;
  bool m_bHotTrack = false;
  bool m_bNotify = false;
  // Shown in the middle of the list, in the secondary grey, while it holds no item.
  QString m_strEmptyText;
  // The press tick for the drag threshold; tests replace it.
  std::function<std::uint32_t()> m_tickSource;

 protected:
  struct RowPaint {
    HTREEITEM item;
    int row;
    QRect rect;     // the full row
    int x0;         // the left of the text
    int textRight;  // the end of the item's text in the window font
    int state;      // 0 normal, 1 hot, 2 selected
  };
  // Paints one row (its background included) into the viewport painter.
  virtual void DrawRow(QPainter& dc, const RowPaint& row) = 0;
  // Fills the empty viewport before the rows (the background colour by default).
  virtual void DrawBackground(QPainter& dc, const QRect& client);
  // The row state the painters share: selected (with multi-select the selection, else the
  // caret), else hot with hot tracking, else normal.
  virtual int RowState(HTREEITEM item) const;

  // Mouse, in viewport coordinates.
  virtual void OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers);
  virtual void OnLButtonUp(const QPoint& point);
  virtual void OnLButtonDblClk(const QPoint& point);
  virtual void OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers);
  virtual void OnMouseMoveAt(const QPoint& point);
  // The pointer moved far enough with the left button held since the press on the item.
  virtual void OnBeginDrag(HTREEITEM item);
  // The hot row changed (both rows already repainted with hot tracking).
  virtual void OnHotChanged(HTREEITEM previous);

  // The selection rules of a left press on an item (see the file head); true when the
  // deferred re-selection started.
  bool ApplyPressSelection(HTREEITEM item, Qt::KeyboardModifiers modifiers);
  // A right press makes the item the caret; with multi-select Ctrl adds it, otherwise an
  // unselected item replaces the selection and a selected one keeps it. Without multi-select
  // the selection is the caret.
  void ApplyRightPressSelection(HTREEITEM item, Qt::KeyboardModifiers modifiers);
  // Makes the item the caret and repaints the old and new caret rows; the old caret.
  HTREEITEM MoveCaret(HTREEITEM item);
  void AddToSelection(HTREEITEM item);
  void SelectOnly(HTREEITEM item);
  // Shows the tip over the item's row; an empty tip hides it.
  void ShowRowTip(HTREEITEM item, const QString& tip);
  void SetSelection(std::vector<HTREEITEM> items);
  void SetHotItem(HTREEITEM item);
  void SetDragging(bool dragging) { m_bDragging = dragging; }
  std::uint32_t PressTick() const { return m_dwPressTick; }
  std::uint32_t Tick() const;
  // Toggles the item's expand state as a click on a group does.
  void ToggleExpand(HTREEITEM item);
  LRESULT SendToOwner(UINT message, LPARAM lParam = 0);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  CTreeItems m_items;

 private:
  void ShapeChanged();
  void SyncScrollRange() const;
  void RemoveFromSelection(HTREEITEM item);
  void ForgetDeleted();
  void DeferredReselect();

  int m_nItemHeight = 20;
  bool m_bUniform = true;
  int m_nIndent = 19;
  int m_nTextLeft = 38;
  std::vector<HTREEITEM> m_selection;
  std::unordered_set<HTREEITEM> m_selected;  // the same items, for look-ups
  HTREEITEM m_hCaret{};
  HTREEITEM m_hHot{};
  bool m_bDragging = false;
  std::uint32_t m_dwPressTick = 0;
  HTREEITEM m_hPressItem{};
  QPoint m_ptPress;
  bool m_bDragTried = true;
  QTimer m_reselect;  // the deferred re-selection after a press on a selected item
  mutable bool m_bRangeDirty = false;
  QTimer m_shapeTimer;  // lays the rows out once after changes that came together
  HWND m_hOwner{};
  std::function<void(HTREEITEM)> m_buildChildren;
  std::unordered_set<HTREEITEM> m_pendingChildren;  // items whose children are not built yet
};
