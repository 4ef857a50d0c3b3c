#pragma once
// A key box of the hot-key page: while it captures, a key pressed in it replaces its text by
// the key's hot-key text (CaptureHotKeyText); while it does not, nothing can be typed. Tab,
// Enter and Esc always pass on.

#include <QLineEdit>

class HotKeyEdit : public QLineEdit {
 public:
  explicit HotKeyEdit(QWidget* parent) : QLineEdit(parent) {}
  void SetCapture(bool capture) { m_capture = capture; }
  bool Captures() const { return m_capture; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_capture = false;
};
