#pragma once
// The picture tool bar: a small borderless strip (107 x 29) that a message view shows over the
// picture under the pointer. Its four buttons ask the view to add the picture to the custom
// emoticons, save it, show it at full size or draw on it: each click posts 4020 (WM_USER +
// 2996) with the button's number to the owner and hides the bar. A child of the view, shown
// without taking the focus; it hides by itself at the first 600 ms tick at which the pointer
// is over neither the bar nor its owner. UI thread.

#include <QPointer>

#include "ExControl.h"
#include "ExDialog.h"
#include "MessageViewMessages.h"

class CRichToolBar : public CExDialog {
 public:
  enum Element { kAddEmoticon = 1, kSaveAs = 2, kShowSource = 3, kGraffiti = 4 };
  static constexpr int kWidth = 107;
  static constexpr int kHeight = 29;
  static constexpr UINT_PTR kAwayTimer = 1;
  static constexpr UINT kAwayTimerMs = 600;

  // view: the widget the bar lies on and that counts as its owner under the pointer.
  explicit CRichToolBar(QWidget* view);
  ~CRichToolBar() override;

  // Builds the hidden bar: buttons, skin, size, rounded shape and the 600 ms timer.
  void CreateHidden();
  // Shows the bar with its top-left at (x, y) of the view, without activating it.
  void ShowAt(int x, int y);
  // Hides the bar and clears the shown flag.
  void HideBar();
  // Greys a button out or back (buttons 1 and 4, by the owner's options: a greyed button
  // posts nothing).
  void EnableButton(int id, bool enabled);
  bool IsShown() const { return m_bShown; }
  CExControl& Button(int id) { return m_buttons[id]; }

  // The timer's tick (the window's timer, or a test's manual tick).
  void OnTimer(UINT_PTR id) override;

  HWND m_hOwner{};           // the window that takes the commands
  int m_nItemPosition = -1;  // character position of the picture the bar stands for
  int m_nWidth = kWidth;     // for the owner's placement
  bool m_bShown = false;
  int m_nAwayTicks = 0;
  bool m_bInitialised = false;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Whether the pointer is over the bar or its owner view.
  bool PointerOverBarOrOwner() const;

  QPointer<QWidget> m_view;
  CExControl m_buttons[kGraffiti + 1];  // by id; 0 unused
  const QImage* m_pBackground = nullptr;
};
