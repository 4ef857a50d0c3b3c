#pragma once
// "我的回复排序": the window in which the user puts the own quick replies in order, a
// top-level window of its own opened by the quick-reply panel, on the ordering window
// (COrderListDlg: "上移", "下移", the drag with its insertion line, the keys). A drag starts
// only more than 59 ms after the press. "确定" (or Enter in the list) stores the order as sort
// 1, 2, 3 ..., sends all replies in one request (262) and tells the panel (3172, wParam 3);
// saving while signed out shows "您还未登录！" and keeps the window. "取消", the close mark
// and Escape close without saving. A reload of the panel replaces the list (and the moves
// made so far). UI thread.

#include <vector>

#include "QuickReplyPhraseRecord.h"
#include "QuickReplyTreeEx.h"
#include "contactviews/dialogs/OrderListDlg.h"

class CReplyOrderDlg : public COrderListDlg {
 public:
  CReplyOrderDlg(HWND panel, std::vector<QuickReplyPhraseRecord> replies);
  ~CReplyOrderDlg() override;

  void Open();
  // The panel reloaded: the new list, shown afresh.
  void SetReplies(std::vector<QuickReplyPhraseRecord> replies);
  const std::vector<QuickReplyPhraseRecord>& Replies() const { return m_replies; }
  CQuickReplyTreeEx& Tree() { return m_tree; }
  bool SaveOrder() override;

 protected:
  void LoadSkin() override;
  void PrepareList() override;
  void FillList() override;
  int MoveEntry(int index, int target, bool after) override;
  void ShowDropLine(const QPoint& start, const QPoint& end) override;
  void CloseWindow() override;

 private:
  HWND m_panel;
  std::vector<QuickReplyPhraseRecord> m_replies;  // in the order shown
  CQuickReplyTreeEx m_tree;
};
