#pragma once
// A splitter dragged with the mouse messages of its window: the sizing cursor over its zone,
// a one-pixel line following the mouse while the button is down, and the line's position
// handed back when the button comes up away from where it went down. A vertical line moves
// along x, a horizontal one along y. UI thread.

#include <QPoint>
#include <QRect>
#include <Qt>
#include <functional>

#include "InputMessage.h"

class QFrame;
class QWidget;

class CSplitterDrag {
 public:
  // In the window's client coordinates.
  struct Rules {
    std::function<bool(QPoint)> inZone;  // where the splitter takes the mouse
    std::function<int(int)> limit;       // the line's place for the mouse's x (or y)
    // A vertical line runs from this rectangle's top to its bottom, a horizontal one from its
    // left to its right.
    std::function<QRect()> span;
    std::function<void(int)> dropped;  // the button came up with the line at this x (or y)
    Qt::Orientation line = Qt::Vertical;
  };

  // The line is a child of the window.
  CSplitterDrag(QWidget& window, Rules rules);

  // A mouse message at a client point; true when the splitter consumed it.
  bool Handle(UINT message, QPoint at);
  bool InZone(QPoint at) const { return m_rules.inZone(at); }
  bool LineShown() const;

 private:
  void MoveLine(int place);
  void End(QPoint at);
  // The mouse's coordinate along which the line moves.
  int Along(QPoint at) const { return m_rules.line == Qt::Vertical ? at.x() : at.y(); }
  Qt::CursorShape Cursor() const {
    return m_rules.line == Qt::Vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor;
  }

  QWidget& m_window;
  Rules m_rules;
  QFrame* m_line;
  bool m_dragging = false;
  int m_start = 0;
};
