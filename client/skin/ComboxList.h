#pragma once
// The drop-down list of the account combo (mode 1), also the "@" name chooser of a rich
// edit (mode 2).
//
// A frameless top-most tool window that never takes the activation or the keyboard focus:
// the keys stay with the combo's edit (or the rich edit), which hands the list its moves. Its
// only child is an owner-painted tree used as a flat list, with skinned scroll bars. Each
// row may carry a data record that the list owns.

#include <QPointer>
#include <QString>
#include <QTextEdit>

#include <map>
#include <memory>
#include <vector>

#include "ComboRowIndex.h"
#include "ExDialog.h"
#include "TreeCtrlSp.h"

class CComboxDlg;
class CSkinScrollWnd;

// A record kept with a list row; the list deletes it with the row.
class CComboItemData {
 public:
  virtual ~CComboItemData() = default;
};

class CComboxList : public CExDialog {
 public:
  // owner: the combo (mode 1) or, for the "@" chooser, null until the creator sets the rich
  // edit with SetChooserOwner.
  CComboxList(CComboxDlg* owner, bool deleteButtons, int itemHeight);
  ~CComboxList() override;

  // The skin pack's pictures the list loads when it is created, in that order.
  static std::vector<QString> PackPictures(bool deleteButtons);

  // Initialises the list window without showing it.
  void CreateHidden();
  // Mode 2: the list chooses names for this rich edit and takes its arrow, Enter and
  // Escape keys while shown.
  void SetChooserOwner(QTextEdit* edit);

  // Opens the list at (x, y) with the width, selecting the row whose text equals text, else
  // row curSel (row 0 when out of range); near the screen's bottom it opens above, leaving
  // flipHeight for the combo. The selected row's index, or -1 without rows.
  int DropDown(int x, int y, int width, const QString& text, int curSel, int flipHeight);
  void Hide();
  bool IsShown() const { return !m_bHidden; }

  void AddItem(const QString& text);
  // Deletes row n with its record; the rows above move down by one.
  void DeleteItem(int n);
  void ResetContent();
  // The index of the first row whose text is exactly text, or -1.
  int FindItemIndex(const QString& text) const;
  // The record of row n (owned by the list), or null.
  CComboItemData* GetItemByKey(int n) const;
  void SetItemByKey(int n, std::unique_ptr<CComboItemData> data);
  int GetCount() const { return m_index.Count(); }
  // The index of the selected row, or -1.
  int GetSelectedIndex() const;

  // Chooses the selected row (see the class comment of CComboxDlg for mode 1; mode 2
  // inserts the name at the "@"), then hides the list. byClick: the row was clicked.
  void ChooseSelectedRow(bool byClick);
  // Moves the selection to the next or previous row.
  void MoveSelection(bool forward);
  // Handles a key of the owner while the list is shown: Enter chooses, Escape hides,
  // the arrows move; true when the key was consumed.
  bool HandleListKey(int key);

  CTreeCtrlSp m_tree;
  CSkinScrollWnd* m_pScroll = nullptr;  // belongs to the tree
  CComboRowIndex m_index;
  bool m_bHidden = true;
  bool m_bInit = false;
  int m_nMode = 1;  // 1 combo, 2 "@" chooser
  int m_nItemHeight = 20;
  bool m_bDeleteButtons = false;
  bool m_bEscNotify = false;
  HWND m_hEscNotify{};
  COLORREF m_clrRemembered = 0;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  void OnTimer(UINT_PTR id) override;
  void resizeEvent(QResizeEvent* event) override;
  // A window system that activates the list anyway gets the activation handed back.
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InsertAtMention(const QString& name, bool byClick);

  CComboxDlg* m_pCombo;
  QPointer<QTextEdit> m_pRichEdit;
  std::map<HTREEITEM, std::unique_ptr<CComboItemData>> m_itemData;
};
