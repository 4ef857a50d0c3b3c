#pragma once
// "分组排序": the modal dialog in which the user puts the contact groups (or, as
// CFriendGroupOrderDlg, the friend groups) into the order the panes show them. The groups are
// root items of a list; "上移" and "下移" move the selected group one place, a drag puts it
// after the group it is dropped on (or first, above the list), and "确定" saves the order and
// tells the server (GroupOrderModel). Saving while offline shows "您还未登录！" and keeps the
// dialog open; "取消", the close mark and Escape leave the stored order as it was. Both ways
// end the dialog with 2; Saved() tells the opener whether to refill its pane.

#include <QImage>

#include <memory>
#include <vector>

#include "ExControl.h"
#include "ExDialog.h"
#include "contactviews/dialogs/GroupOrderModel.h"
#include "contactviews/trees/ContactListPictures.h"
#include "contactviews/trees/UserListEx.h"

class CContactStore;
class CSkinScrollWnd;

class CGroupOrderDlg : public CExDialog {
 public:
  enum Element { kOk = 1, kCancel = 2, kClose = 3, kMoveUp = 4, kMoveDown = 5, kTitle = 6 };
  static constexpr int kTreeId = 3275;
  static constexpr int kWidth = 420;
  static constexpr int kHeight = 340;

  // store gives the own presence.
  CGroupOrderDlg(GroupOrderKind kind, const CContactStore& store, QWidget* parent = nullptr);
  ~CGroupOrderDlg() override;

  const GroupOrderModel& Model() const { return m_model; }
  CUserListEx& Tree() { return m_tree; }
  CExControl& ElementAt(int id) { return m_elements[id]; }
  // The order was saved (the opener refills its pane).
  bool Saved() const { return m_bSaved; }
  // The index of the selected group, -1 without one.
  int SelectedIndex() const;
  // Selects the group at the index (as a click on it does).
  void SelectIndex(int index);
  // Where a drag would put the selected group now: the group it would follow, -1 for none;
  // DropAtTop() when it would go before the first shown group.
  int DropTargetIndex() const;
  bool DropAtTop() const { return m_bDropAtTop; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void CreateControls();
  void FillTree(int selected);
  void UpdateMoveButtons();
  void MoveSelectedUp();
  void MoveSelectedDown();
  void OnDragMove(const QPoint& screenPoint);
  void OnDrop();
  void ClearDropState();
  void SaveOrder();
  void Finish();
  HTREEITEM ItemAt(int index) const;
  int IndexOf(HTREEITEM item) const;

  GroupOrderModel m_model;
  const CContactStore& m_store;
  CExControl m_elements[kTitle + 1];  // by element id; 0 unused
  const QImage* m_pFormImage = nullptr;
  CUserListEx m_tree;
  CSkinScrollWnd* m_pScrollWnd = nullptr;  // belongs to the tree
  ContactListPictures m_pictures;
  std::vector<std::unique_ptr<ContactInfo>> m_records;  // the items' records
  HTREEITEM m_hDropTarget{};
  bool m_bDropAtTop = false;
  bool m_bInited = false;
  bool m_bSaved = false;
};
