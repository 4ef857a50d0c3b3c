#pragma once
// Asking the desktop to draw the user's attention to a window that is not in front (the
// system's FlashWindow): the window manager marks it urgent (QApplication::alert) until the
// user activates it. Tests register a recording fake (FakeWindowAttention.h); without one the
// desktop's is used. UI thread.

class QWidget;

class WindowAttention {
 public:
  virtual ~WindowAttention() = default;

  // Marks the top-level window of the widget as wanting attention; a null widget or one in
  // front is left alone.
  virtual void Alert(QWidget* window);

  // The registered implementation, or the desktop's.
  static WindowAttention& Current();
  // Registers an implementation owned by the caller, who registers null before it goes.
  static void Register(WindowAttention* attention);
};
