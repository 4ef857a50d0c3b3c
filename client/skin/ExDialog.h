#pragma once
// The fixed-size skinned dialog base.
//
// Adds to the shared base: a background colour and an optional background bitmap drawn by
// the default DrawDialog, caption dragging over the free client area, the end of a
// disable-others dialog that was hidden instead of ended (checked every second), and the
// placement and framing helpers of fixed dialogs. See SkinDialogBase.h for what derived
// dialogs implement.

#include <QImage>

#include "Colorref.h"
#include "SkinDialogBase.h"

class CExDialog : public CSkinDialogBase {
 public:
  explicit CExDialog(QWidget* parent = nullptr);
  ~CExDialog() override;

  // Leaves the skin list, enables the windows this dialog disabled and ends it with result.
  void EndDialogEx(INT_PTR result);

  // Loads a bitmap file as the background; a missing file is reported in a message box
  // titled "截入图片错误". The background, or null.
  const QImage* LoadBackgroundBitmap(const QString& path);

  // The skin bitmap (bw x bh) as a nine-grid over the client area.
  void DrawSkinStrip(QPainter* dc, const QImage* bmp, int bw, int bh, int top, int left, int right,
                     int bottom) const;
  // A one-pixel frame around a child window grown by the four margins.
  void DrawWindowBorder(const QWidget* child, QPainter* dc, int left, int top, int right,
                        int bottom, COLORREF border, COLORREF fill) const;
  // Repaints a child window's surroundings (3 left, 5 up, 2 right, 5 down).
  void InvalidateAroundWindow(const QWidget* child);
  void MaximizeToMonitor();

  // Placement beside a reference (see ComputeBesidePosition for the types). Check boxes and
  // radio buttons get height 16 and go one pixel lower.
  void PlaceControlBesideControl(const CExControl* reference, CExControl* target, int type, int dx,
                                 int dy, int width = 0, int height = 0);
  void PlaceControlBesideWindow(const QWidget* reference, CExControl* target, int dx, int dy,
                                int width, int height);
  void PlaceWindowBesideControl(const CExControl* reference, QWidget* target, int dx, int dy,
                                int width, int height);
  // 5 pixels right of the reference, same top, 45 x 25.
  void PlaceWindowRightOf(const QWidget* reference, QWidget* target);

  int OnNcHitTest(const QPoint& screenPt) override;

  bool m_bReserved = false;
  QImage m_hBackground;  // drawn by the default DrawDialog when set
  bool m_bRelayTip = false;
  COLORREF m_clrBackground = RGB(255, 255, 255);
  bool m_bCaptionDrag = true;  // the free client area drags the window

 protected:
  bool OnInitDialog() override;
  void OnTimer(UINT_PTR id) override;
  // Fills the client area with the background colour, then the background bitmap unscaled.
  void DrawDialog(QPainter* dc) override;
  QImage LoadLooseBitmap(const QString& path) override;
  // The close button: a disable-others dialog enables the windows it disabled.
  void closeEvent(QCloseEvent* event) override;
};
