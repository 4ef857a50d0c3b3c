#pragma once
// The jump of a conversation window that sends or shows a shake: fourteen steps 30 ms apart,
// six places around where the window stood and back, twice. Where the compositor does not let
// a window place itself (Wayland) the window's content jumps instead. Owned by the window
// (std::unique_ptr). UI thread.

#include <QPoint>
#include <QTimer>

class QWidget;

class ChatShakeAnimation {
 public:
  static constexpr int kSteps = 14;

  // The animation of the window; movesContent: its direct children jump rather than the
  // window (by default where the platform is Wayland).
  explicit ChatShakeAnimation(QWidget& window, bool movesContent = PlatformMovesContent());

  // Starts from the first step, the window raised and activated; during a shake, around the
  // place where the window stood before it.
  void Start();
  // From the start until the last step.
  bool Running() const { return m_step < kSteps; }

  static bool PlatformMovesContent();

 private:
  void Step();

  QWidget& m_window;
  const bool m_movesContent;
  int m_step = kSteps;
  QPoint m_origin;         // where the window stood (moving the window)
  QPoint m_contentOffset;  // how far the content is off its place (moving the content)
  QTimer m_timer;
};
