#pragma once
// The general owner-painted tree: single-line rows of text with an optional expand arrow, an
// optional icon from the owner's image list, an optional 16-pixel avatar (row style 1) or a
// mark from an icon sheet. Used for the quick-search list, the history's conversation list,
// bookmarks, phrases and side lists of the chat window. Clicks and double clicks are sent to
// the owner (UM_TREE_CLICK, UM_TREE_DBLCLICK) while notifying is on.
//
// Row style 2 is the search-result list with the caption rows "访客" and "客服": the arrow
// keys skip the captions and never leave the selection on the first caption.

#include <QImage>

#include <cstdint>
#include <map>
#include <vector>

#include "contactviews/trees/OwnerDrawTree.h"

// The record of an avatar row (row style 1), owned by the owner.
struct TreeAvatarRecord {
  std::int32_t m_nId = -1;     // -1: no avatar
  std::int32_t m_nAvatar = 0;  // 10000: the contact's own picture
};

class CTreeCtrlEx : public COwnerDrawTree {
 public:
  explicit CTreeCtrlEx(QWidget* parent = nullptr);

  // An item with the image as its icon (1000: none).
  HTREEITEM InsertItem(HTREEITEM parent, HTREEITEM after, int image, const QString& text);
  void RemoveItemData(HTREEITEM item) { DeleteItem(item); }
  void SetFont(const QString& face, int pixels);
  int GetChildCount(HTREEITEM item) const { return Items().ChildCount(item); }
  void CollectChildItems(HTREEITEM item, std::vector<HTREEITEM>& out) const;
  // The roots in order, then the descendants of each root.
  void CollectAllItems(std::vector<HTREEITEM>& out) const;
  void SetItemMark(HTREEITEM item, int mark) { m_mapMarks[item] = mark; }
  bool DeleteItem(HTREEITEM item) override;
  void DeleteAllItems() override;

  // Images of the owner: 0 expanded arrow, 1 collapsed arrow, then icons by number.
  std::vector<QImage> m_images;
  // The built-in avatars for row style 1 (image n from 3 on is avatar n - 3).
  const std::vector<QImage>* m_pAvatars = nullptr;
  const QImage* m_pIconSheet = nullptr;  // 16 x 16 marks, ten to a row
  bool m_bClickNotify = false;
  int m_nRowStyle = 0;  // 0 plain, 1 avatar rows, 2 search results with captions
  bool m_bArrowAndIcon = true;
  bool m_bIconSheet = false;
  bool m_bToolTips = false;
  bool m_bTransparentRows = false;
  bool m_bOwnTexts = false;
  int m_nTextOffset = 0;
  COLORREF m_clrText = RGB(0, 0, 0);

  // The tip of a row: its text when it is at least as wide as the tree or holds a line break.
  QString LongTextTip(HTREEITEM item) const;
  // Whether the row is a caption of the search results.
  static bool IsCaption(const QString& text);

 protected:
  void DrawRow(QPainter& dc, const RowPaint& row) override;
  void DrawBackground(QPainter& dc, const QRect& client) override;
  int RowState(HTREEITEM item) const override;
  void OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void OnLButtonDblClk(const QPoint& point) override;
  void OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void OnHotChanged(HTREEITEM previous) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::map<HTREEITEM, int> m_mapMarks;
};
