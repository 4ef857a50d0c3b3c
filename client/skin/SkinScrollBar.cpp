/*
 * Replaces QScrollBar's painting and mouse handling, while range, value and signals stay with the
 * base class. State converts the Qt values, Layout turns them into part positions, and both
 * painting and hit testing use that layout, so they agree. A press on the thumb starts a drag; a
 * press on another part sends its action and starts m_firstRepeat, which hands over to m_repeat.
 * Release ends either mode. m_nTrackPos is -1 except during a drag.
 */
#include "SkinScrollBar.h"

#include <QMouseEvent>
#include <QPainter>

CSkinScrollBar::CSkinScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
  // Without tracking, moves arrive only while a button is down and the hot parts would never light
  // up.
  setMouseTracking(true);
  setContextMenuPolicy(Qt::NoContextMenu);
  m_firstRepeat.setSingleShot(true);
  m_firstRepeat.setInterval(500);
  m_repeat.setInterval(100);
  connect(&m_firstRepeat, &QTimer::timeout, this, [this] {
    m_bRepeating = true;
    // The timer starts before Repeat(), because Repeat() may stop it at once when the end is
    // already reached; the other order would undo that stop.
    m_repeat.start();
    Repeat();
  });
  connect(&m_repeat, &QTimer::timeout, this, [this] { Repeat(); });
  SetSkinBitmap(nullptr);
}

void CSkinScrollBar::SetSkinBitmap(const QImage* bitmap) {
  // A null QImage counts as no picture, so the drawing helpers can use m_pBitmap unchecked once
  // paintEvent has tested it.
  m_pBitmap = bitmap && !bitmap->isNull() ? bitmap : nullptr;
  m_w = m_pBitmap ? m_pBitmap->width() / 9 : 10;
  m_h = m_pBitmap ? m_pBitmap->height() / 3 : 10;
  if (orientation() == Qt::Vertical) {
    setFixedWidth(m_w);
  } else {
    setFixedHeight(m_w);
  }
  update();
}

ScrollBarState CSkinScrollBar::State() const {
  ScrollBarState s;
  s.min = minimum();
  s.page = pageStep();
  // Qt's maximum is the last scroll position, here it is the last content unit: a range of 0 to 90
  // with a page of 10 gives max = 99.
  s.max = maximum() + pageStep() - 1;
  s.pos = value();
  s.trackPos = m_nTrackPos;
  return s;
}

ScrollBarLayout CSkinScrollBar::Layout() const {
  const int length = orientation() == Qt::Vertical ? height() : width();
  return ComputeScrollBarLayout(length, m_w, State());
}

int CSkinScrollBar::Along(const QPoint& pt) const {
  return orientation() == Qt::Vertical ? pt.y() : pt.x();
}

// The end position is exclusive, so neighbouring parts share a boundary value without overlapping.
QRect CSkinScrollBar::PartRect(int from, int to) const {
  if (orientation() == Qt::Vertical) return QRect(0, from, m_w, to - from);
  return QRect(from, 0, to - from, m_w);
}

void CSkinScrollBar::DrawCell(QPainter& p, const QRect& dest, int column, int row) const {
  if (dest.isEmpty()) return;
  p.drawImage(dest, *m_pBitmap, QRect(column * m_w, row * m_w, m_w, m_w));
}

void CSkinScrollBar::TileCell(QPainter& p, const QRect& dest, int column, int row) const {
  if (dest.isEmpty()) return;
  const QImage cell = m_pBitmap->copy(column * m_w, row * m_w, m_w, m_w);
  p.drawTiledPixmap(dest, QPixmap::fromImage(cell));
}

void CSkinScrollBar::DrawThumb(QPainter& p, const QRect& dest, int row) const {
  if (dest.isEmpty()) return;
  // The first and last 3 pixels from the ends of the cell, the middle tiled.
  const bool vertical = orientation() == Qt::Vertical;
  const int column = vertical ? 2 : 6;
  const QRect cell(column * m_w, row * m_w, m_w, m_w);
  // A thumb shorter than 6 pixels gets shorter ends so that they do not overlap: length 5 gives
  // ends of 2 and a middle of 1. With 16-pixel cells, a length of 30 gives 3 + 24 + 3, the middle
  // repeating a 10-pixel strip.
  const int end = std::min(3, (vertical ? dest.height() : dest.width()) / 2);
  if (vertical) {
    p.drawImage(QRect(dest.left(), dest.top(), m_w, end), *m_pBitmap,
                QRect(cell.left(), cell.top(), m_w, end));
    p.drawImage(QRect(dest.left(), dest.bottom() - end + 1, m_w, end), *m_pBitmap,
                QRect(cell.left(), cell.bottom() - end + 1, m_w, end));
    const QImage middle = m_pBitmap->copy(cell.left(), cell.top() + 3, m_w, m_w - 6);
    p.drawTiledPixmap(QRect(dest.left(), dest.top() + end, m_w, dest.height() - 2 * end),
                      QPixmap::fromImage(middle));
  } else {
    p.drawImage(QRect(dest.left(), dest.top(), end, m_w), *m_pBitmap,
                QRect(cell.left(), cell.top(), end, m_w));
    p.drawImage(QRect(dest.right() - end + 1, dest.top(), end, m_w), *m_pBitmap,
                QRect(cell.right() - end + 1, cell.top(), end, m_w));
    const QImage middle = m_pBitmap->copy(cell.left() + 3, cell.top(), m_w - 6, m_w);
    p.drawTiledPixmap(QRect(dest.left() + end, dest.top(), dest.width() - 2 * end, m_w),
                      QPixmap::fromImage(middle));
  }
}

void CSkinScrollBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!m_pBitmap) {
    p.fillRect(rect(), palette().window());
    return;
  }
  const ScrollBarLayout l = Layout();
  const bool vertical = orientation() == Qt::Vertical;
  const int base = vertical ? 0 : 4;
  const int row = m_bMouseOver ? 1 : 0;
  // A pressed arrow shows the pressed row only while the pointer is on it; once dragged off, it
  // falls back to the row of the whole bar.
  auto arrowRow = [&](int part) {
    if (m_nPressedPart == part) return m_bCursorOutside ? row : 2;
    return m_nHotPart == part ? 1 : row;
  };
  DrawCell(p, PartRect(0, l.arrow), base + 0, arrowRow(kPartLineUp));
  DrawCell(p, PartRect(l.length - l.arrow, l.length), base + 1, arrowRow(kPartLineDown));
  TileCell(p, PartRect(l.arrow, l.thumbStart()), base + 3, 0);
  TileCell(p, PartRect(l.thumbEnd(), l.length - l.arrow), base + 3, 0);
  if (l.thumb > 0) {
    const int thumbRow = m_bDragging ? 2 : (m_nHotPart == kPartThumb ? 1 : row);
    DrawThumb(p, PartRect(l.thumbStart(), l.thumbEnd()), thumbRow);
  }
}

void CSkinScrollBar::SendPart(int part) {
  switch (part) {
    case kPartLineUp:
      triggerAction(SliderSingleStepSub);
      break;
    case kPartLineDown:
      triggerAction(SliderSingleStepAdd);
      break;
    case kPartPageUp:
      triggerAction(SliderPageStepSub);
      break;
    case kPartPageDown:
      triggerAction(SliderPageStepAdd);
      break;
    default:
      break;
  }
}

void CSkinScrollBar::Repeat() {
  // With the pointer off the pressed part this tick is skipped but the timer runs on, so repeating
  // resumes when the pointer returns.
  if (m_bCursorOutside || m_nPressedPart == kPartThumb || m_nPressedPart == kPartNone) return;
  const bool stop =
      (m_nPressedPart == kPartLineUp && value() == minimum()) ||
      (m_nPressedPart == kPartLineDown && value() == maximum()) ||
      ((m_nPressedPart == kPartPageUp || m_nPressedPart == kPartPageDown) &&
       HitTestScrollBarPart(Layout(), Along(mapFromGlobal(QCursor::pos()))) == kPartThumb);
  if (stop) {
    m_repeat.stop();
    return;
  }
  SendPart(m_nPressedPart);
  update();
}

void CSkinScrollBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int part = HitTestScrollBarPart(Layout(), Along(event->position().toPoint()));
  if (part == kPartNone) return;
  if (part == kPartThumb) {
    m_bDragging = true;
    m_ptDrag = event->position().toPoint();
    // The start value and press point stay fixed for the whole drag; each move is measured from
    // them, so rounding errors do not add up.
    m_nDragStartPos = m_nTrackPos = value();
    // Tells QAbstractSlider that a drag is on: with tracking off, value() then changes only on
    // release.
    setSliderDown(true);
  } else {
    m_nPressedPart = part;
    m_bCursorOutside = false;
    SendPart(part);
    m_firstRepeat.start();
  }
  update();
}

void CSkinScrollBar::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  if (m_bDragging) {
    const int length = orientation() == Qt::Vertical ? height() : width();
    ScrollBarState s = State();
    s.trackPos = -1;
    const int wanted =
        ScrollDragPosition(length, m_w, s, m_nDragStartPos, Along(pt) - Along(m_ptDrag));
    if (wanted != m_nTrackPos) {
      m_nTrackPos = wanted;
      setSliderPosition(wanted);
      update();
    }
    return;
  }
  const int part = HitTestScrollBarPart(Layout(), Along(pt));
  if (!m_bMouseOver) {
    m_bMouseOver = true;
    update();
  }
  // While a part is held, only entering or leaving it matters; the hot part is left alone until
  // release.
  if (m_nPressedPart != kPartNone) {
    const bool outside = part != m_nPressedPart;
    if (outside != m_bCursorOutside) {
      m_bCursorOutside = outside;
      update();
    }
    return;
  }
  if (part != m_nHotPart) {
    m_nHotPart = part;
    update();
  }
}

void CSkinScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (m_bDragging) {
    m_bDragging = false;
    setSliderDown(false);
    // Cleared before Layout() is called, so the hit test below uses the final value and not the
    // drag position.
    m_nTrackPos = -1;
    const int part = HitTestScrollBarPart(Layout(), Along(event->position().toPoint()));
    m_nHotPart = part == kPartThumb ? kPartThumb : kPartNone;
  } else {
    m_firstRepeat.stop();
    m_repeat.stop();
    m_bRepeating = false;
    m_nPressedPart = kPartNone;
  }
  update();
}

// The default handler would call mousePressEvent; the empty body makes the second press of a
// double click send no action.
void CSkinScrollBar::mouseDoubleClickEvent(QMouseEvent*) {}

void CSkinScrollBar::leaveEvent(QEvent*) {
  m_bMouseOver = false;
  m_nHotPart = kPartNone;
  update();
}
