#pragma once
// The program's owner-drawn combo box: a small skinned child dialog with an edit for the
// text, a drawn drop-down button, a one-pixel frame in the skin's colours and an optional
// grey placeholder, over a drop-down list window (CComboxList).
//
// The combo talks to the dialog that holds it only through posted messages (lParam is the
// combo as a QWidget*):
// - WM_CHILD_NOTIFY (3104) code 0: the text changed (and differs from the text last
//   reported); code 1: an entry was chosen (SetCurSel, a click or Enter on a row, the arrow
//   keys in a closed drop-list combo, the wheel); codes 2 and 3: Tab and Shift+Tab;
// - WM_CHILD_ACTIVATE (3031) (0, 0): Enter with the list closed; (1, 0): Escape with the
//   list closed, or open with m_bEscCloseOwner;
// - WM_COMBO_DELETE_ROW (3106) (row index, combo): a row's delete glyph was clicked; the
//   combo deletes nothing, the holder decides;
// - WM_CLOSE_POPUPS (3107) (0, 0): a mouse button went down in the combo.
//
// Create it with the holder as parent, set the fields, then Create(), and add it to the
// holder's tab ring. The combo runs a timer only while its list is open; its hover look ends
// when the pointer leaves it.

#include <QBrush>
#include <QFont>
#include <QString>

#include <memory>
#include <vector>

#include "EditEn.h"
#include "ExControl.h"
#include "ExDialog.h"

class CComboxList;

class CComboxDlg : public CExDialog {
  DECLARE_MESSAGE_MAP()

 public:
  // The login window passes (parent, true, 30); the other holders (parent, false, 20).
  CComboxDlg(QWidget* parent, bool deleteButtons, int itemHeight);
  // The skin pack's pictures the combo and its list load when it is created, in that order.
  static std::vector<QString> PackPictures(bool deleteButtons);
  ~CComboxDlg() override;

  void AddString(const QString& text);
  void DeleteString(int n);
  void ResetContent();
  // Within the entries: the edit shows entry n, all selected, and 3104 code 1 goes to the
  // holder. In every case the current index becomes n (so -1 keeps the text). Returns -1.
  int SetCurSel(int n);
  int GetCurSel() const { return m_nCurSel; }
  int GetCount() const { return static_cast<int>(m_strings.size()); }
  // Sets the edit text (placeholder mode: an empty text shows the placeholder unless the edit
  // has the focus) and hides the list.
  void SetWindowText(const QString& text);
  QString GetWindowText() const;
  void SetEditSel(int start, int end);
  void EnableEdit(bool enable);
  void HideDropList();
  // The drop-down button's image: four state frames side by side.
  void SetDropButtonImage(const QImage* image);
  // Opens the list, or closes it when it is shown.
  void ToggleDropList();
  // The keyboard focus to the edit (shown first), all its text selected.
  void FocusEditSelectAll();

  // Posts a message to the holder dialog.
  void PostToHolder(UINT message, WPARAM wParam, LPARAM lParam) const;

  CEditEn* Edit() const { return m_pEdit; }
  CComboxList* List() const { return m_pList.get(); }
  bool IsLargeLayout() const { return m_nEditHeight == 18; }

  CExControl m_btnDrop;
  int m_nButtonWidth = 0;
  int m_nButtonHeight = 0;
  int m_nEditHeight = 14;  // 18: the large layout of the login window
  std::vector<QString> m_strings;
  int m_nCurSel = -1;
  QString m_strLastText;
  QString m_strPlaceholder = QStringLiteral("请输入帐号");
  bool m_bPlaceholder = false;
  bool m_bHasText = true;
  bool m_bHover = false;
  bool m_bDropList = false;  // selection only; holders also make the edit read-only
  bool m_bEnabled = true;
  bool m_bEscCloseOwner = false;
  bool m_bDeleteKey = false;
  COLORREF m_clrBorder = 0xFFFFFF;        // 0xFFFFFF: the skin's frame colour
  COLORREF m_clrText = 0;                 // text of the edit when it paints as a static
  CExControl* m_pFrameElement = nullptr;  // the holder's element that draws the frame
  QFont m_font;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnTimer(UINT_PTR id) override;
  void OnCancel() override {}
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // WM_CLOSE_POPUPS from the edit: wParam 1 for a left click.
  LRESULT OnEditClick(WPARAM wParam, LPARAM lParam);

 private:
  void ApplyButtonImage(const QImage* image);
  void NotifyHolder(WPARAM code) const;
  void LayoutChildren();
  void ApplyEditColors();
  void OnEditChange();
  void OnEditFocus(bool in);
  // The entry before (-1) or after (+1) the current one becomes current and is reported.
  void StepEntry(int delta);
  bool HandleKey(const InputMessage& msg);
  bool HandleEditMouse(QEvent* event);
  void SetHover();
  void SetHasText(bool hasText);

  CEditEn* m_pEdit = nullptr;  // child widget
  std::unique_ptr<CComboxList> m_pList;
  bool m_bDeleteButtons;
  int m_nItemHeight;
  bool m_bInit = false;
  bool m_bButtonImageGiven = false;  // the holder chose the button image
};
