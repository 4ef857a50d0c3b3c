#pragma once
// The resizable skinned dialog base (the main window, chat windows and other windows the
// user can size and maximise).
//
// Differs from CExDialog: the free area sizes the window within 3 pixels of an edge and
// 10 pixels of a corner and drags it elsewhere (unless m_bFixedSize); the default
// DrawDialog draws nothing; labels are never hit; a double click on an element with
// m_bDoubleClickPress is a press; a child window reached through the tab ring gets no 3109;
// message 3031 always calls OnChildActivate; a disable-others dialog is not watched for
// being hidden. See SkinDialogBase.h for what derived dialogs implement.

#include <QRect>

#include "Colorref.h"
#include "SkinDialogBase.h"

class CTenSileDialog : public CSkinDialogBase {
 public:
  explicit CTenSileDialog(QWidget* parent = nullptr);
  ~CTenSileDialog() override;

  // Leaves the skin list, enables the windows this dialog disabled and ends it with 2.
  void EndDialogEx();
  void RemoveAccelerator(int key) { m_mapAccel.erase(key); }

  void MaximizeToWorkArea();
  // From a size handler: the maximised size type (2) fits the window to its monitor's work
  // area.
  void AdjustToWorkArea(int sizeType);
  // A one-pixel frame around a child window grown by left and top (and 1 right and down).
  void DrawWindowBorder(const QWidget* child, QPainter* dc, int left, int top, COLORREF border,
                        COLORREF fill) const;
  // Repaints a child window's surroundings (3 left, 1 up, 2 right, 2 down).
  void InvalidateAroundWindow(const QWidget* child);
  // x = reference right + dx, y = reference top; sized when a width is given.
  void PlaceControlBesideControl(const CExControl* reference, CExControl* target, int dx,
                                 int width = 0, int height = 0);
  // x = window right + dx, y = window top + dy; always sized.
  void PlaceControlBesideWindow(const QWidget* reference, CExControl* target, int dx, int dy,
                                int width, int height);
  // x = element right + 1, y = element top; sized when a width is given, else only moved.
  void PlaceWindowBesideControl(const CExControl* reference, QWidget* target, int width = 0,
                                int height = 0);
  // Moves a child window down by dy, keeping its left and size.
  void MoveWindowDown(QWidget* window, int dy);
  virtual void OnResized() {}

  // Placements of a window the user maximises to the work area. MaximizeKeepingPlacement
  // keeps the normal rectangle as the restore placement; RestorePlacement goes back to it.
  // RememberLastPlacement (after a non-empty size change) keeps how the window was last left;
  // RestoreAndRaise shows the window that way again (maximised to the work area when it was)
  // and brings it to the front.
  void MaximizeKeepingPlacement();
  void RestorePlacement();
  void RememberLastPlacement();
  void RestoreAndRaise();

  int OnNcHitTest(const QPoint& screenPt) override;

  bool m_bFixedSize = false;  // neither resize borders nor dragging
  bool m_bMaximized = false;  // maximised to the work area
  QRect m_rcRestore;          // normal rectangle taken before maximising
  QRect m_rcLast;             // normal rectangle at the last size change
  bool m_bLastMaximized = false;
  bool m_bRelayTip = false;

 protected:
  QImage LoadLooseBitmap(const QString& path) override;
};
