#pragma once
// Hands every mouse wheel turned over a chat window to that window (ChatWheelTarget), which
// gives it to the list under the cursor. One filter on the application, installed by
// the first chat window; the wheel it forwards itself passes through. UI thread.

#include <QObject>

class ChatWheelFilter : public QObject {
 public:
  static void Install();

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  using QObject::QObject;
  bool m_forwarding = false;
};
