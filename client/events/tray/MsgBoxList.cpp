/*
 * Shows the model's rows and turns mouse input into a hover mark, a selection and one callback.
 * The callback carries no row, so the owner reads SelectedRow, and the selection must be set
 * before it runs.
 */
#include "MsgBoxList.h"

#include <QMouseEvent>
#include <QPainter>

#include "MessageListLook.h"
#include "MsgBoxTipDelegate.h"

CMsgBoxList::CMsgBoxList(QWidget* parent) : QListView(parent), m_model(this) {
  m_font = SetUpMessageList(*this);
  setModel(&m_model);
  setItemDelegate(new MsgBoxTipDelegate(*this, this));
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setFocusPolicy(Qt::NoFocus);
  m_icons = MsgBoxRowIcons::Load();
  m_verifyIcon = m_icons.images[MsgBoxRowIcons::kVerifyIcon];
}

CMsgBoxList::~CMsgBoxList() = default;

int CMsgBoxList::SelectedRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

int CMsgBoxList::RowAt(QPoint viewportPoint) const {
  const QModelIndex index = indexAt(viewportPoint);
  return index.isValid() ? index.row() : -1;
}

void CMsgBoxList::paintEvent(QPaintEvent* event) {
  {
    // The inner block ends this painter before QListView opens its own on the same viewport.
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, ColorFromRef(m_backgroundColour));
    if (!m_background.isNull() && m_model.Count() <= 10) {
      const int h = area.height();
      // The source starts at (20, 40) in the owner's image, so 88 lines reach its row 127. Beyond
      // that row 128 is stretched: a 120 pixel list gets 32 such lines.
      if (h > 88) {
        painter.drawImage(QRect(0, 0, 270, 88), m_background, QRect(20, 40, 270, 88));
        painter.drawImage(QRect(0, 88, 270, h - 88), m_background, QRect(20, 128, 270, 1));
      } else {
        painter.drawImage(QRect(0, 0, 270, h), m_background, QRect(20, 40, 270, h));
      }
    }
  }
  QListView::paintEvent(event);
}

// Does not call the base class; a press beside the rows keeps the old selection.
void CMsgBoxList::mousePressEvent(QMouseEvent* event) {
  const int row = RowAt(event->position().toPoint());
  if (row >= 0) setCurrentIndex(m_model.index(row));
}

// The row under the release counts: pressing row 2 and releasing over row 4 reports row 4.
void CMsgBoxList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int row = RowAt(event->position().toPoint());
  if (row < 0) return;
  setCurrentIndex(m_model.index(row));
  if (m_notify && m_onRowClicked) m_onRowClicked();
}

void CMsgBoxList::mouseMoveEvent(QMouseEvent* event) {
  SetHover(RowAt(event->position().toPoint()));
}

void CMsgBoxList::leaveEvent(QEvent* event) {
  SetHover(-1);
  QListView::leaveEvent(event);
}

void CMsgBoxList::SetHover(int row) {
  if (row == m_hoverRow) return;
  const int old = m_hoverRow;
  m_hoverRow = row;
  // The old row may have left the model since it was marked, hence the range check.
  for (int changed : {old, row})
    if (changed >= 0 && changed < m_model.Count())
      viewport()->update(visualRect(m_model.index(changed)));
}
