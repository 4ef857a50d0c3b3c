#pragma once
// The one-line tip in the 20-pixel band above a conversation's message view, by default "您发送
// 窗口抖动过于频繁，请稍候再发。" (the shake button was used too often; the window shows other
// short notices in it too). The conversation window makes it once, sets its text and shows it
// (ShowTip); it hides itself after six one-second ticks, or by its close element, and then
// posts 3080 (WM_USER + 2056) to its parent, which gives the band back to the view. A new text
// while it shows keeps it up six more ticks. UI thread.

#include "ExControl.h"
#include "ExDialog.h"

// The tip hid itself: wParam 0, lParam 0, to the conversation window.
inline constexpr UINT kMsgNoShakeTipHidden = WM_USER + 2056;  // 3080

class CNoSharkDlg : public CExDialog {
 public:
  enum Element { kClose = 1, kText = 2 };
  static constexpr int kBandHeight = 20;
  static constexpr UINT_PTR kTickTimer = 1;  // 1000 ms while shown

  // parent: the conversation window, which takes the 3080.
  explicit CNoSharkDlg(CWnd* parent);
  ~CNoSharkDlg() override;

  void CreateHidden();
  void SetTipText(const QString& text);
  // Sets the text and shows the tip at the geometry (coordinates of the parent) for six
  // ticks from now; a shown tip only starts its six ticks again.
  void ShowTip(const QString& text, const QRect& geometry);
  QString TipText() const { return m_elements[kText].GetText(); }
  CExControl& ElementAt(Element id) { return m_elements[id]; }

  void OnTimer(UINT_PTR id) override;

  bool m_bShown = false;
  int m_nTicks = 0;
  bool m_bInitialised = false;
  bool m_bTimerRunning = false;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();
  // Stops the timer, hides the tip and tells the parent.
  void HideAndNotify();

  HWND m_hParent{};
  CExControl m_elements[kText + 1];  // by id; 0 unused
};
