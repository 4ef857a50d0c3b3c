#pragma once
// "多处登录管理": where the signed-in account is logged in at the same time (this computer
// and the account's other signed-in terminals, each with the place and time of its sign-in),
// with a "下线" button that asks the service to take that terminal offline. A modeless
// top-level window; while it exists every change of the list of terminals refreshes it (the
// connection code's refresh comes on its own thread and is handed over as a message).

#include <QImage>
#include <QString>

#include <functional>

#include "ExControl.h"
#include "ExDialog.h"
#include "LoginManageTexts.h"

class CLoginManageDlg : public CExDialog {
 public:
  enum Element {
    kFirstRowButton = 1,  // 1 to 5: "下线" of rows 1 to 5
    kClose = 6,
    kTitle = 7,
    kOwnName = 8,
    kOwnPlace = 9,
    kFirstRowName = 10,  // 10, 12, ..., 18: the terminal's name; 11, 13, ..., 19: its place
    kLastElement = 19,
  };

  static constexpr int kWidth = 300;
  static constexpr int kHeight = 215;
  static constexpr int kRows = static_cast<int>(LoginManageTexts::kMaxRows);

  // onClosed runs when the user closes the window (its button or the system close): the owner
  // then deletes the window (deleteLater, as the call comes from the window itself).
  explicit CLoginManageDlg(std::function<void()> onClosed);
  ~CLoginManageDlg() override;

  // Rebuilds every text from the list of terminals.
  void FillLogins();
  // Enables or disables the buttons of the rows that are shown (disabled while offline).
  void SetRowButtonsEnabled(bool enabled);

  CExControl& ElementAt(int id) { return m_elements[id]; }
  static int RowButton(int row) { return kFirstRowButton + row; }
  static int RowName(int row) { return kFirstRowName + 2 * row; }
  static int RowPlace(int row) { return kFirstRowName + 2 * row + 1; }
  bool RowShown(int row) const { return m_rowShown[row]; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void PlaceRows();
  void CloseByUser();
  LRESULT OnFillLogins(WPARAM wParam, LPARAM lParam);

  std::function<void()> m_onClosed;
  CExControl m_elements[kLastElement + 1];  // by element id; 0 unused
  const QImage* m_pFormImage = nullptr;
  const QImage* m_pDeviceIcons = nullptr;
  bool m_rowShown[kRows] = {};
  std::uint32_t m_rowLoginIds[kRows] = {};
  bool m_bButtonsEnabled = true;
  bool m_bClosing = false;

  DECLARE_MESSAGE_MAP()
};
