#pragma once
// The geometry of the capture window, apart from any window: hover detection over the recorded
// windows, the selection's handles and its keeping on the screen, the clamping of a drawn
// shape into the selection, and the places of the text box and the floating windows.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

#include "CaptureWindowRect.h"

namespace CaptureGeometry {

// The rectangle of the window under the point: the first recorded window (top first) that
// contains it, or the last recorded of its descendants that does; empty when none does.
// Clamped to the screen.
QRect WindowRectAt(const std::vector<CaptureWindowRect>& windows, const QPoint& point,
                   const QSize& screen);

// The selection's handle under the point: 0 top-left, 1 top-right, 2 bottom-right,
// 3 bottom-left, 4 top, 5 right, 6 bottom, 7 left (handles of kHandleSize just outside the
// corners and edge midpoints), 8 inside, -1 elsewhere.
constexpr int kHandleSize = 6;
int HitTest(const QRect& selection, const QPoint& point);
QRect HandleRect(const QRect& selection, int handle);
// The selection after dragging the handle (8: the whole selection) by delta, normalised.
QRect DragHandle(const QRect& selection, int handle, const QPoint& delta);

// The selection shifted (not resized) so that it lies inside the screen.
QRect KeepOnScreen(const QRect& selection, const QSize& screen);

// A point outside the selection pulled into it, shrunk by inset (right and bottom are the
// selection's last pixels); a point inside stays.
QPoint ClampIntoSelection(const QPoint& point, const QRect& selection, int inset);
// The inset of a shape tool's clamp: 3 pixels for the ellipse and rectangle at pen width 8.
int ClampInset(int tool, int penWidth);

// The text box's rectangle for a press at point inside the selection.
QRect TextBoxRect(const QPoint& point, const QRect& selection);

// Where the tool bar goes for the selection (and the pen panel under or over it).
struct ToolBarPlace {
  QPoint toolBar;
  QPoint panel;
  bool above = false;  // the tool bar lies above the selection
};
ToolBarPlace PlaceToolBar(const QRect& selection, const QSize& screen, const QSize& toolBar,
                          const QSize& panel, bool panelShown);

// The pen panel's place under (or, near the bottom, over) the tool bar's rectangle.
QPoint PanelUnderToolBar(const QRect& toolBar, int panelWidth, const QSize& screen);

// The hint panel's two places, and whether the point comes within 7 pixels of the panel.
QPoint HintPanelPlace(bool right, const QSize& screen);
bool NearHintPanel(const QRect& panel, const QPoint& point);

}  // namespace CaptureGeometry
