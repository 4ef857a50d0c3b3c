/*
 * Adds window placement, layout helpers and edge sizing to the skinned dialog base. Two rectangles
 * carry the placement: m_rcRestore is where leaving the maximised state goes back to, and m_rcLast
 * with m_bLastMaximized is how the window was last left. m_bMaximized is the dialog's own flag for
 * filling the work area, separate from Qt's isMaximized.
 */
#include "TenSileDialog.h"

#include "SkinDraw.h"
#include "SkinGeometry.h"

CTenSileDialog::CTenSileDialog(QWidget* parent) : CSkinDialogBase(Kind::Resizable, parent) {}

CTenSileDialog::~CTenSileDialog() = default;

void CTenSileDialog::EndDialogEx() {
  EndSkinDialog(IDCANCEL);
}

void CTenSileDialog::MaximizeToWorkArea() {
  ::MaximizeToWorkArea(this);
}

void CTenSileDialog::MaximizeKeepingPlacement() {
  // Skipped when already maximised, so a second call does not overwrite the normal rectangle with
  // the large one.
  if (!m_bMaximized && !isMaximized() && !isMinimized()) m_rcRestore = geometry();
  // Set before the resize, so that RememberLastPlacement, if called from the size change, leaves
  // m_rcLast alone.
  m_bMaximized = true;
  MaximizeToWorkArea();
}

void CTenSileDialog::RestorePlacement() {
  m_bMaximized = false;
  if (isMaximized() || isMinimized()) showNormal();
  // Invalid until a normal rectangle has been stored; the window then keeps its present place.
  if (m_rcRestore.isValid()) setGeometry(m_rcRestore);
}

void CTenSileDialog::RememberLastPlacement() {
  if (width() <= 0 || height() <= 0) return;
  m_bLastMaximized = m_bMaximized;
  if (!m_bMaximized) m_rcLast = geometry();
}

void CTenSileDialog::RestoreAndRaise() {
  if (m_bLastMaximized) {
    // Lets a later RestorePlacement return to the last normal rectangle.
    if (m_rcLast.isValid()) m_rcRestore = m_rcLast;
    m_bMaximized = true;
    MaximizeToWorkArea();
  } else {
    if (isMinimized()) showNormal();
    show();
  }
  raise();
  activateWindow();
}

void CTenSileDialog::AdjustToWorkArea(int sizeType) {
  if (sizeType == 2) FitToWorkArea(this);
}

void CTenSileDialog::DrawWindowBorder(const QWidget* child, QPainter* dc, int left, int top,
                                      COLORREF border, COLORREF fill) const {
  ::DrawWindowBorder(this, child, dc, QMargins(left, top, 1, 1), border, fill);
}

void CTenSileDialog::InvalidateAroundWindow(const QWidget* child) {
  ::InvalidateAroundWindow(this, child, QMargins(3, 1, 2, 2));
}

void CTenSileDialog::PlaceControlBesideControl(const CExControl* reference, CExControl* target,
                                               int dx, int width, int height) {
  if (!reference || !target) return;
  PlaceControl(target, QPoint(reference->m_nX + reference->m_nWidth + dx, reference->m_nY), width,
               height);
  target->Invalidate();
}

void CTenSileDialog::PlaceControlBesideWindow(const QWidget* reference, CExControl* target, int dx,
                                              int dy, int width, int height) {
  if (!reference || !target) return;
  // x() + width() is the first column past the window; right() would be one less.
  const QRect ref = ChildRectInDialog(this, reference);
  PlaceControl(target, QPoint(ref.x() + ref.width() + dx, ref.y() + dy), width, height);
  target->Invalidate();
}

void CTenSileDialog::PlaceWindowBesideControl(const CExControl* reference, QWidget* target,
                                              int width, int height) {
  if (!reference || !target) return;
  // The element's position is in dialog coordinates but a widget moves in its parent's, so the
  // target must sit somewhere inside this dialog. An element at x 40, 100 wide, gives 141 before
  // mapping.
  const QPoint pos = target->parentWidget()->mapFrom(
      this, QPoint(reference->m_nX + reference->m_nWidth + 1, reference->m_nY));
  if (width > 0) {
    target->setGeometry(QRect(pos, QSize(width, height)));
  } else {
    target->move(pos);
  }
}

void CTenSileDialog::MoveWindowDown(QWidget* window, int dy) {
  if (window) window->move(window->x(), window->y() + dy);
}

int CTenSileDialog::OnNcHitTest(const QPoint& screenPt) {
  // Answering HTCLIENT leaves the mouse to the dialog's content, so an element near an edge wins
  // over the sizing border.
  if (m_bMouseDown || m_bFixedSize || HitTestControl(mapToGlobal(QPoint(0, 0)), screenPt)) {
    return HTCLIENT;
  }
  return ResizableHitTest(frameGeometry(), screenPt);
}

QImage CTenSileDialog::LoadLooseBitmap(const QString& path) {
  return QImage(path);
}
