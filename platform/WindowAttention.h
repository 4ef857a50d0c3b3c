#pragma once
// Drawing the user's eye to a window that is not in front (in place of FlashWindow): Alert
// marks the window as asking for attention (its taskbar entry flashes or is marked urgent)
// until it is activated or Stop is called. QtWindowAttention asks the desktop;
// FakeWindowAttention records the calls for tests. The program uses the Qt backend unless a
// test registers another. UI thread.

class QWidget;

class WindowAttention {
 public:
  virtual ~WindowAttention() = default;
  virtual void Alert(QWidget* window) = 0;
  virtual void Stop(QWidget* window) = 0;

  // The registered backend, or the Qt one.
  static WindowAttention& Current();
  // Registers a backend owned by the caller, who registers null before it goes.
  static void Register(WindowAttention* backend);
};

class QtWindowAttention final : public WindowAttention {
 public:
  // QApplication::alert: the urgency hint until the window is activated.
  void Alert(QWidget* window) override;
  // The desktop clears the hint when the window is activated; Qt offers no other way.
  void Stop(QWidget* window) override;
};
