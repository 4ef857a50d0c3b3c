/*
 * Runs the life cycle of a fixed-size dialog, paints its background and places elements and child
 * windows beside one another. When the dialog disables other windows, initialisation starts a
 * one-second timer that ends the dialog with IDCANCEL once it is found hidden; both that path and
 * an explicit end go through EndDialogEx, which stops the timer first. The loaders fill one
 * background image that the default painting draws over the background colour. The placement
 * helpers compute positions in the dialog's client coordinates and convert them when the target is
 * a child window.
 */
#include "ExDialog.h"

#include <QCloseEvent>
#include <QFile>
#include <QMessageBox>
#include <QPainter>

#include "Log.h"
#include "SkinDraw.h"
#include "SkinGlobals.h"
#include "SkinWindows.h"

CExDialog::CExDialog(QWidget* parent) : CSkinDialogBase(Kind::Fixed, parent) {}

CExDialog::~CExDialog() = default;

void CExDialog::EndDialogEx(INT_PTR result) {
  // An ended dialog is hidden: its visibility check must not end it again with another code
  // before its run returns.
  if (m_bDisableOthers) KillTimer(kVisibilityTimer);
  EndSkinDialog(result);
}

bool CExDialog::OnInitDialog() {
  CSkinDialogBase::OnInitDialog();
  // The first tick comes after about a second, so a disable-others dialog must be visible by then
  // or it ends as cancelled.
  if (m_bDisableOthers) SetTimer(kVisibilityTimer, 1000);
  return true;
}

void CExDialog::OnTimer(UINT_PTR id) {
  if (id == kVisibilityTimer) {
    // A disable-others dialog that was hidden instead of ended ends itself.
    if (!isVisible()) {
      KillTimer(kVisibilityTimer);
      EndDialogEx(IDCANCEL);
      LogError(__FILE__, __LINE__, u"KillTimer54\r\n");
    }
    // The visibility tick is consumed here even when nothing happens; the base handles the other
    // timer ids.
    return;
  }
  CSkinDialogBase::OnTimer(id);
}

void CExDialog::closeEvent(QCloseEvent* event) {
  if (m_bDisableOthers) {
    UnregisterSkinWindow(GetSafeHwnd());
    EnableDisabledWindows();
  }
  CSkinDialogBase::closeEvent(event);
}

void CExDialog::DrawDialog(QPainter* dc) {
  const QRect client = rect();
  dc->fillRect(client, ColorFromRef(m_clrBackground));
  // The colour goes down first, so it remains wherever the bitmap does not reach.
  if (!m_hBackground.isNull()) DrawImageListTile(client, &m_hBackground, 0, 0, dc);
}

const QImage* CExDialog::LoadBackgroundBitmap(const QString& path) {
  QImage bitmap(path);
  // A failed load keeps the previous background. On success the returned pointer refers to the
  // member, so a later load changes the image it points to.
  if (bitmap.isNull()) return nullptr;
  m_hBackground = bitmap;
  return &m_hBackground;
}

QImage CExDialog::LoadLooseBitmap(const QString& path) {
  if (!QFile::exists(path)) {
    QMessageBox::warning(this, QStringLiteral("截入图片错误"),
                         QStringLiteral("文件 %1 不存在！").arg(path));
  }
  // A successful load also replaces the dialog's background; a failed one returns a null image.
  const QImage* background = LoadBackgroundBitmap(path);
  return background ? *background : QImage();
}

void CExDialog::DrawSkinStrip(QPainter* dc, const QImage* bmp, int bw, int bh, int top, int left,
                              int right, int bottom) const {
  ::DrawSkinStrip(this, dc, bmp, bw, bh, top, left, right, bottom);
}

void CExDialog::DrawWindowBorder(const QWidget* child, QPainter* dc, int left, int top, int right,
                                 int bottom, COLORREF border, COLORREF fill) const {
  ::DrawWindowBorder(this, child, dc, QMargins(left, top, right, bottom), border, fill);
}

void CExDialog::InvalidateAroundWindow(const QWidget* child) {
  ::InvalidateAroundWindow(this, child, QMargins(3, 5, 2, 5));
}

void CExDialog::MaximizeToMonitor() {
  MaximizeToWorkArea(this);
}

void CExDialog::PlaceControlBesideControl(const CExControl* reference, CExControl* target, int type,
                                          int dx, int dy, int width, int height) {
  if (!reference || !target) return;
  // With no width given, the target's current size is used to compute the position.
  const int w = width > 0 ? width : target->m_nWidth;
  const int h = width > 0 ? height : target->m_nHeight;
  PlaceControl(target, ComputeBesidePosition(type, reference->ClientRect(), dx, dy, w, h), width,
               height);
  target->Invalidate();
}

void CExDialog::PlaceControlBesideWindow(const QWidget* reference, CExControl* target, int dx,
                                         int dy, int width, int height) {
  if (!reference || !target) return;
  PlaceControl(target,
               ComputeBesidePosition(0, ChildRectInDialog(this, reference), dx, dy, width, height),
               width, height);
  target->Invalidate();
}

void CExDialog::PlaceWindowBesideControl(const CExControl* reference, QWidget* target, int dx,
                                         int dy, int width, int height) {
  if (!reference || !target) return;
  const QPoint pos = ComputeBesidePosition(0, reference->ClientRect(), dx, dy, width, height);
  // The target needs a parent that is this dialog or lies inside it, because mapFrom converts from
  // an ancestor's coordinates.
  target->setGeometry(QRect(target->parentWidget()->mapFrom(this, pos), QSize(width, height)));
}

void CExDialog::PlaceWindowRightOf(const QWidget* reference, QWidget* target) {
  if (!reference || !target) return;
  const QRect ref = ChildRectInDialog(this, reference);
  // A reference at x 10 with width 80 puts the target at x 95.
  const QPoint pos(ref.x() + ref.width() + 5, ref.y());
  target->setGeometry(QRect(target->parentWidget()->mapFrom(this, pos), QSize(45, 25)));
}

int CExDialog::OnNcHitTest(const QPoint& screenPt) {
  // Reporting the caption lets the platform drag the window; points over an element stay client
  // area so that they still receive clicks.
  if (m_bCaptionDrag && !m_bMouseDown && !HitTestControl(mapToGlobal(QPoint(0, 0)), screenPt) &&
      !isMaximized()) {
    return HTCAPTION;
  }
  return HTCLIENT;
}
