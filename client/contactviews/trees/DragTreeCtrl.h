#pragma once
// The drag-and-drop tree of the personal address book: groups at the top level, entries
// under them, the contact list's multi-selection, single-line rows, a tip with an entry's
// phone numbers, and dragging of the selected entries onto a group. The owner is told which
// group they were dropped on (UM_TREE_DROP, lParam the group) and moves them itself.
//
// A drag starts from an entry (never a group), at least 60 ms after the press. While it
// lasts, the pointer shows the arrow over a group (the drop target) and the no-entry sign
// over an entry or outside the items; the row under the pointer is highlighted.

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

#include "contactviews/trees/OwnerDrawTree.h"

// The record of an address-book item, owned by the owner.
struct AddressBookItem {
  std::int32_t m_nKind = 0;  // 1: an entry
  QString m_strMobile;
  QString m_strTel;
  std::int32_t m_nTag = 0;  // a group: its id
};

class CDragTreeCtrl : public COwnerDrawTree {
 public:
  explicit CDragTreeCtrl(QWidget* parent = nullptr);

  HTREEITEM InsertItem(HTREEITEM parent, int image, const QString& text);
  void RemoveItemText(HTREEITEM item) { DeleteItem(item); }
  // The drag image of an item: its row as painted, with its full text.
  QImage CreateDragImage(HTREEITEM item) const;
  HTREEITEM DropTarget() const { return m_hDropTarget; }
  HTREEITEM DropHighlight() const { return m_hDropHighlight; }
  const QImage& DragImage() const { return m_dragImage; }
  // The tip shown over an entry, empty for none.
  QString ItemTip(HTREEITEM item) const;

  std::vector<QImage> m_images;  // 0 expanded arrow, 1 collapsed arrow, then icons
  bool m_bArrowKeysOff = false;
  bool m_bClickNotify = false;
  bool m_bEmptyRightClickIgnored = true;
  bool m_bToolTips = false;
  int m_nTipMode = -1;  // 1: entries show their phone numbers
  bool m_bArrowAndIcon = true;
  bool m_bOwnTexts = false;

 protected:
  void DrawRow(QPainter& dc, const RowPaint& row) override;
  void OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void OnLButtonUp(const QPoint& point) override;
  void OnLButtonDblClk(const QPoint& point) override;
  void OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void OnMouseMoveAt(const QPoint& point) override;
  void OnBeginDrag(HTREEITEM item) override;
  void OnHotChanged(HTREEITEM previous) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintRow(QPainter& dc, HTREEITEM item, const QRect& rect, int x0, int state,
                bool elide) const;
  void SetDropHighlight(HTREEITEM item);

  HTREEITEM m_hDropTarget{};
  HTREEITEM m_hDropHighlight{};
  QImage m_dragImage;
  QPoint m_ptDrag;  // where the drag image is drawn, viewport coordinates
};
