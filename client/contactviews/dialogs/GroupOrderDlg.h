#pragma once
// "分组排序": the modal dialog in which the user puts the contact groups (or, as
// CFriendGroupOrderDlg, the friend groups) into the order the panes show them. The groups are
// root items of the ordering list (COrderListDlg: the buttons, the drag, the keys), and "确定"
// saves the order and tells the server (GroupOrderModel). Saving while offline shows
// "您还未登录！" and keeps the dialog open; "取消", the close mark and Escape leave the stored
// order as it was. Both ways end the dialog with 2; Saved() tells the opener whether to refill
// its pane.

#include <memory>
#include <vector>

#include "contactviews/dialogs/GroupOrderModel.h"
#include "contactviews/dialogs/OrderListDlg.h"
#include "contactviews/trees/ContactListPictures.h"
#include "contactviews/trees/UserListEx.h"

class CContactStore;
class CSkinScrollWnd;

class CGroupOrderDlg : public COrderListDlg {
 public:
  static constexpr int kTreeId = 3275;

  // store gives the own presence.
  CGroupOrderDlg(GroupOrderKind kind, const CContactStore& store, QWidget* parent = nullptr);
  ~CGroupOrderDlg() override;

  const GroupOrderModel& Model() const { return m_model; }
  CUserListEx& Tree() { return m_tree; }
  // The order was saved (the opener refills its pane).
  bool Saved() const { return m_bSaved; }

 protected:
  void LoadSkin() override;
  void PrepareList() override;
  void FillList() override;
  int MoveEntry(int index, int target, bool after) override;
  void ShowDropLine(const QPoint& start, const QPoint& end) override;
  bool SaveOrder() override;
  void CloseWindow() override;

 private:
  GroupOrderModel m_model;
  const CContactStore& m_store;
  CUserListEx m_tree;
  CSkinScrollWnd* m_pScrollWnd = nullptr;  // belongs to the tree
  ContactListPictures m_pictures;
  std::vector<std::unique_ptr<ContactInfo>> m_records;  // the items' records
  bool m_bSaved = false;
};
