#pragma once
// The strip at the bottom of a visitor window's message view that shows what the visitor is
// typing: shown with each typing notice, hidden by a blank one or three minutes after the
// last. The strip takes the bottom of the view's place, so a view that stood at its end is
// scrolled to its end again half a second later. Owned by the window (std::unique_ptr), which
// lays itself out again when the strip comes or goes. UI thread.

#include <QString>
#include <QTimer>

#include <functional>

class CRichEditCtrlEx;

class ChatVisitorTyping {
 public:
  // relayout: the window's layout, run after the strip came or went.
  explicit ChatVisitorTyping(std::function<void()> relayout);

  void Attach(CRichEditCtrlEx& view) { m_view = &view; }

  // The visitor's current input; blank text hides the strip.
  void Show(const QString& text);
  bool Shown() const { return m_shown; }

 private:
  void Hide();

  std::function<void()> m_relayout;
  CRichEditCtrlEx* m_view = nullptr;
  bool m_shown = false;
  QTimer m_hide;       // three minutes after the last notice
  QTimer m_scrollEnd;  // the view to its end once
};
