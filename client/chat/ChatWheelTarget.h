#pragma once
// A window that takes the mouse wheel turned over any of its widgets and gives it to the list
// it chooses (the chat window: the list under the cursor). The wheel filter finds the nearest
// such window above the widget under the wheel. UI thread.

class QWheelEvent;

class ChatWheelTarget {
 public:
  virtual ~ChatWheelTarget() = default;
  // True when the wheel went to a list of the window; false leaves it where it was turned.
  virtual bool RouteWheel(const QWheelEvent& event) = 0;
};
