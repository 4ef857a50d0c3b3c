#pragma once
// The window the ordering dialogs are built on ("分组排序", "我的回复排序"): 420 x 340, a list
// of entries the user puts in order at (22, 52), "上移" and "下移" beside it (each disabled
// where the selected entry has no place to go), "确定" and "取消" below and the close mark.
// The buttons move the selected entry one place and keep its neighbour in view; a drag,
// which the list starts and then hands this window the mouse, puts the entry after the row it
// is dropped on, or first when dropped above the list, with a line showing where
// (OrderDrop.h). "确定", or Enter while the list has the focus, saves; "取消", the close mark
// and Escape close. The Tab key goes round the list, "上移", "下移", "确定", "取消".
// What the entries are, how they move, how the line is drawn, how the order is saved and how
// the window closes belong to the window built on this one. UI thread.

#include <QImage>
#include <QString>

#include "ExControl.h"
#include "ExDialog.h"
#include "contactviews/trees/OwnerDrawTree.h"

class COrderListDlg : public CExDialog {
 public:
  enum Element { kOk = 1, kCancel = 2, kClose = 3, kMoveUp = 4, kMoveDown = 5, kTitle = 6 };
  static constexpr int kWidth = 420;
  static constexpr int kHeight = 340;

  CExControl& ElementAt(int id) { return m_elements[id]; }
  // The index of the selected entry, -1 without one.
  int SelectedIndex() const;
  // Selects the entry at the index (as a click on it does).
  void SelectIndex(int index);
  // Where a drag would put the selected entry now: the entry it would follow, -1 for none;
  // DropAtTop() when it would go before the first shown entry.
  int DropTargetIndex() const;
  bool DropAtTop() const { return m_bDropAtTop; }

 protected:
  // title: the caption and the title label; list: the derived window's list (built after
  // this part, used once the window is created).
  COrderListDlg(QWidget* parent, QString title, COwnerDrawTree& list);

  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

  // The list's own settings and pictures, and the entries read (at the start).
  virtual void PrepareList() = 0;
  // Puts the entries into the list in their order.
  virtual void FillList() = 0;
  // Moves the entry at index after (or before) the entry at target (after -1: first); the
  // moved entry's new index (OrderMoves.h).
  virtual int MoveEntry(int index, int target, bool after) = 0;
  // The insertion line in the list's viewport; equal points: none.
  virtual void ShowDropLine(const QPoint& start, const QPoint& end) = 0;
  // Stores the order shown; false when it was not saved (the window stays).
  virtual bool SaveOrder() = 0;
  virtual void CloseWindow() = 0;

  // Fills the list and selects the entry at the index (-1: none).
  void Refill(int selected);
  // Enables "上移" and "下移" for the selected entry (the list tells when the user moved it).
  void UpdateMoveButtons();
  void ClearDrop();
  bool IsInited() const { return m_bInited; }

 private:
  void CreateControls();
  void MoveSelected(int step);
  void OnDragMove(const QPoint& screenPoint);
  void OnDrop();
  HTREEITEM ItemAt(int index) const;
  int IndexOf(HTREEITEM item) const;

  QString m_title;
  COwnerDrawTree& m_list;
  CExControl m_elements[kTitle + 1];  // by element id; 0 unused
  const QImage* m_pFormImage = nullptr;
  HTREEITEM m_hDropTarget{};
  bool m_bDropAtTop = false;
  bool m_bInited = false;
};
