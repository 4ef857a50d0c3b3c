#pragma once
// "我的回复排序": the window in which the user puts the own quick replies in order, a
// top-level window of its own opened by the quick-reply panel. "上移" and "下移" move the
// selected reply one place (each disabled where there is no place to go); a drag, started
// more than 59 ms after the press, puts the reply after the row it is dropped on (or first,
// above the list) with an insertion line showing where. "确定" (or Enter in the list) stores
// the order as sort 1, 2, 3 ..., sends all replies in one request (262) and tells the panel
// (3172, wParam 3); saving while signed out shows "您还未登录！" and keeps the window.
// "取消", the close mark and Escape close without saving. A reload of the panel replaces the
// list (and the moves made so far). UI thread.

#include <vector>

#include "ExControl.h"
#include "ExDialog.h"
#include "QuickReplyPhraseRecord.h"
#include "QuickReplyTreeEx.h"

class CReplyOrderDlg : public CExDialog {
 public:
  enum Element { kOk = 1, kCancel = 2, kClose = 3, kMoveUp = 4, kMoveDown = 5, kTitle = 6 };
  static constexpr int kWidth = 420;
  static constexpr int kHeight = 340;

  CReplyOrderDlg(HWND panel, std::vector<QuickReplyPhraseRecord> replies);
  ~CReplyOrderDlg() override;

  void Open();
  // The panel reloaded: the new list, shown afresh.
  void SetReplies(std::vector<QuickReplyPhraseRecord> replies);
  const std::vector<QuickReplyPhraseRecord>& Replies() const { return m_replies; }
  CQuickReplyTreeEx& Tree() { return m_tree; }
  CExControl& ElementAt(int id) { return m_elements[id]; }
  int SelectedIndex() const;
  void SelectIndex(int index);
  bool SaveOrder();

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void FillList(int selected);
  void UpdateMoveButtons();
  void MoveUp();
  void MoveDown();
  void OnDragMove(const QPoint& screenPoint);
  void OnDrop();
  void ClearDrop();
  void Close();
  HTREEITEM ItemAt(int index) const;
  int IndexOf(HTREEITEM item) const;

  HWND m_panel;
  std::vector<QuickReplyPhraseRecord> m_replies;  // in the order shown
  CExControl m_elements[kTitle + 1];              // by element id; 0 unused
  CQuickReplyTreeEx m_tree;
  const QImage* m_pFormImage = nullptr;
  HTREEITEM m_hDropTarget{};
  bool m_bDropAtTop = false;
  bool m_bInited = false;
};
