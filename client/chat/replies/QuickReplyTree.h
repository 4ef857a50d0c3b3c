#pragma once
// The quick-reply tree: the three groups of the quick-reply panel with the user's own
// replies, the public replies and the public files under them, painted row by row
// (QuickReplyRows.h gives the kinds and the buttons). A hovered own reply shows its edit and
// delete pictures; the link row shows "添加" and "排序". A click on a group opens or closes it
// (with the accordion on, opening one closes the others); a click on a button tells the
// owner (UM_TREE_CLICK, lParam 1 edit, 2 add, 3 order), except delete, which the tree does
// itself after asking: the reply is marked deleted, stored, sent to the server and the owner
// told to reload (3172, wParam 3). A double click on a row tells the owner (UM_TREE_DBLCLICK)
// while click notifications are on. A text wider than the tree, or one with a line break,
// shows whole in a tool tip. The tree keeps copies of the records it shows. UI thread.

#include <QIcon>
#include <QImage>

#include <functional>
#include <map>

#include "QuickReplyGroupRecord.h"
#include "QuickReplyPhraseRecord.h"
#include "QuickReplyRows.h"
#include "contactviews/trees/OwnerDrawTree.h"

class CQuickReplyTree : public COwnerDrawTree {
 public:
  // Rows between a left press and the start of a drag: the press must be older than this.
  static constexpr std::uint32_t kDragDelayMs = 59;

  explicit CQuickReplyTree(QWidget* parent = nullptr);
  ~CQuickReplyTree() override;

  // A group header (also the link row and the placeholders) with its name, last under parent.
  HTREEITEM InsertGroupItem(HTREEITEM parent, const QString& name, int kind);
  // A reply row under parent after the given sibling (CTreeItems::kLast: at the end).
  HTREEITEM InsertPhrase(HTREEITEM parent, HTREEITEM after, const QuickReplyPhraseRecord& phrase,
                         int kind);
  // A public file row, last under parent; its icon is the one of its local path.
  HTREEITEM InsertFileItem(HTREEITEM parent, const QuickReplyGroupRecord& file);

  int Kind(HTREEITEM item) const;
  // The record of a reply or file row (empty for other rows).
  QuickReplyPhraseRecord ItemData(HTREEITEM item) const;
  QuickReplyGroupRecord FileItemData(HTREEITEM item) const;
  // The text a row shows: a group's name, a reply, a file's name.
  QString GetItemName(HTREEITEM item) const;

  bool DeleteItem(HTREEITEM item) override;
  void DeleteAllItems() override;
  // Closes every open group but the given one.
  void CollapseOthers(HTREEITEM item);
  // The button under a point of the viewport (None off every button).
  QuickReplyHot HotAreaAt(const QPoint& point) const;
  // The tool tip the hovered row shows now (empty: none).
  const QString& ShownTip() const { return m_shownTip; }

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
  HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, int kind, int height);
  void DeletePhrase(HTREEITEM item);
  void ShowTipFor(HTREEITEM item);
  void Forget(HTREEITEM item);

  std::map<HTREEITEM, QString> m_names;
  std::map<HTREEITEM, QuickReplyPhraseRecord> m_phrases;
  std::map<HTREEITEM, QuickReplyGroupRecord> m_files;
  std::map<HTREEITEM, QIcon> m_icons;
  QImage m_editPicture, m_deletePicture;
  QString m_shownTip;
};
