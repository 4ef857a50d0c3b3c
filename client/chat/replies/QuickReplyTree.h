#pragma once
// The quick-reply tree: the three groups of the quick-reply panel with the user's own
// replies, the public replies and the public files under them, painted row by row
// (QuickReplyRows.h gives the kinds and the buttons). A group shows its open or closed mark
// when the owner gave the pictures. A hovered own reply shows its edit and delete pictures;
// the link row shows "添加" and "排序". A click on a group opens or closes it (with the
// accordion on, opening one closes the others; closing one pauses the drawing for 100 ms); a
// click on a button tells the owner (UM_TREE_CLICK, lParam 1 edit, 2 add, 3 order), except
// delete, which the tree does itself after asking: the reply is marked deleted, stored, sent
// to the server and the owner told to reload (3172, wParam 3). A double click on a row tells
// the owner (UM_TREE_DBLCLICK) while click notifications are on. A text wider than the tree,
// or one with a line break, shows whole in a tool tip. The tree keeps copies of the records
// it shows, one entry per row in a vector that the rows' data index. UI thread.

#include <QIcon>
#include <QImage>
#include <QTimer>

#include <functional>
#include <vector>

#include "QuickReplyGroupRecord.h"
#include "QuickReplyPhraseRecord.h"
#include "QuickReplyRows.h"
#include "contactviews/trees/OwnerDrawTree.h"

class CQuickReplyTree : public COwnerDrawTree {
 public:
  // Rows between a left press and the start of a drag: the press must be older than this.
  static constexpr std::uint32_t kDragDelayMs = 59;
  // How long closing a group keeps the tree from drawing.
  static constexpr int kRedrawPauseMs = 100;

  explicit CQuickReplyTree(QWidget* parent = nullptr);
  ~CQuickReplyTree() override;

  // A group header (also the link row and the placeholders) with its name, last under parent.
  HTREEITEM InsertGroupItem(HTREEITEM parent, const QString& name, int kind);
  // A row of the kind for each reply, in order, after the parent's last child.
  void InsertPhrases(HTREEITEM parent, const std::vector<QuickReplyPhraseRecord>& phrases,
                     int kind);
  // A row for each public file, in order, after the parent's last child; its icon the
  // desktop's icon of a folder or of a file, as its local path is.
  void InsertFileItems(HTREEITEM parent, const std::vector<QuickReplyGroupRecord>& files);

  int Kind(HTREEITEM item) const;
  // The record of a reply or file row (empty for other rows).
  QuickReplyPhraseRecord ItemData(HTREEITEM item) const;
  QuickReplyGroupRecord FileItemData(HTREEITEM item) const;
  // The text a row shows: a group's name, a reply, a file's name.
  QString GetItemName(HTREEITEM item) const;

  void DeleteAllItems() override;
  // Closes every open group but the given one.
  void CollapseOthers(HTREEITEM item);
  // The button under a point of the viewport (None off every button).
  QuickReplyHot HotAreaAt(const QPoint& point) const;
  // The tool tip the hovered row shows now (empty: none).
  const QString& ShownTip() const { return m_shownTip; }
  // The marks of open and closed groups (16 x 16), drawn 19 pixels left of a group's text.
  void SetGroupPictures(QImage expanded, QImage collapsed);
  // Stops the drawing for kRedrawPauseMs unless it is stopped already.
  void FreezeRedraw();
  bool IsRedrawFrozen() const { return m_redrawPause.isActive(); }

  bool m_bAccordion = false;
  bool m_bToolTips = false;
  bool m_bSingleClick = false;  // with m_bNotify, every left click is told (lParam 0)
  COLORREF m_clrLink = RGB(0, 102, 204);
  // Where a drag hands the mouse (the owner window when null).
  QWidget* m_pDragTarget = nullptr;
  // Runs after the user moved the selection (a press or an arrow key).
  std::function<void()> m_onCaretChanged;

 protected:
  void DrawRow(QPainter& dc, const RowPaint& row) override;
  void OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void OnLButtonDblClk(const QPoint& point) override;
  void OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void OnMouseMoveAt(const QPoint& point) override;
  void OnBeginDrag(HTREEITEM item) override;
  void OnHotChanged(HTREEITEM previous) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // What one row shows; the record of its kind, the others empty.
  struct Entry {
    int kind = 0;
    QString name;  // a group's name, a reply, a file's name
    QuickReplyPhraseRecord phrase;
    QuickReplyGroupRecord file;
    QIcon icon;  // files
  };
  // Count rows after the parent's last child, for the entries the caller appends next, in
  // order; false when none was added (an unknown parent, no count).
  bool AddRows(HTREEITEM parent, std::size_t count, int height);
  const Entry* EntryOf(HTREEITEM item) const;
  void DeletePhrase(HTREEITEM item);
  void ShowTipFor(HTREEITEM item);

  std::vector<Entry> m_entries;  // a row's data n names m_entries[n - 1]; kept until emptied
  QImage m_editPicture, m_deletePicture;
  QImage m_groupPictures[2];  // open, closed
  QString m_shownTip;
  QTimer m_redrawPause;  // timer 1 of the tree
};
