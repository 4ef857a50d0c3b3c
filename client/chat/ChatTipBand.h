#pragma once
// The band above a conversation window's message view that holds a one-line tip (a picture too
// large for the input, the shake button used too often, a voice refusal): the band opens, the
// window lays itself out with it, and the tip shows in the band's place for six seconds; when
// the tip hides itself it posts 3080 to the window, which closes the band here and lays itself
// out again. The tip is made at its first showing, a child of the window. Owned by the window
// (std::unique_ptr). UI thread.

#include <QRect>
#include <QString>

#include <functional>

class CNoSharkDlg;
class CWnd;

class ChatTipBand {
 public:
  // window: the tip's parent, which takes its 3080; relayout: the window's layout, run when the
  // band opens or closes; place: the band's rectangle as that layout placed it.
  ChatTipBand(CWnd& window, std::function<void()> relayout, std::function<QRect()> place);

  // Opens the band and shows the text in it (six seconds from now).
  void Show(const QString& text);
  // The tip hid itself: the band goes back to the message view.
  void Hidden();
  bool Open() const { return m_open; }
  // Null until the first tip.
  CNoSharkDlg* Tip() const { return m_tip; }

 private:
  CWnd& m_window;
  std::function<void()> m_relayout;
  std::function<QRect()> m_place;
  CNoSharkDlg* m_tip = nullptr;  // a child of the window
  bool m_open = false;
};
