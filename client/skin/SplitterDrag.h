#pragma once
// A vertical splitter dragged with the mouse messages of its window: the sizing cursor over
// its zone, a one-pixel line following the mouse while the button is down, and the line's
// position handed back when the button comes up away from where it went down. UI thread.

#include <QPoint>
#include <QRect>
#include <functional>

#include "InputMessage.h"

class QFrame;
class QWidget;

class CSplitterDrag {
 public:
  // In the window's client coordinates.
  struct Rules {
    std::function<bool(QPoint)> inZone;  // where the splitter takes the mouse
    std::function<int(int)> limit;       // the line's x for the mouse's x
    std::function<QRect()> span;         // the line runs from this rectangle's top to bottom
    std::function<void(int)> dropped;    // the button came up with the line at this x
  };

  // The line is a child of the window.
  CSplitterDrag(QWidget& window, Rules rules);

  // A mouse message at a client point; true when the splitter consumed it.
  bool Handle(UINT message, QPoint at);
  bool InZone(QPoint at) const { return m_rules.inZone(at); }
  bool LineShown() const;

 private:
  void MoveLine(int x);
  void End(QPoint at);

  QWidget& m_window;
  Rules m_rules;
  QFrame* m_line;
  bool m_dragging = false;
  int m_start = 0;
};
