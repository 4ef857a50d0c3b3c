/*
 * Turns mouse input into the state the delegate paints from (current row, remembered entry id) and
 * into calls to the owner's callbacks. A left press does the whole work of a click, in the order
 * button answer, selection, repaint, click notice, and does not reach the base class. Rows and
 * their geometry come from the model and the view's layout, so SetMode must lay the items out
 * again whenever the row height changes.
 */
#include "MsgBoxListEx.h"

#include <QMouseEvent>
#include <QPainter>

#include "MessageListLook.h"
#include "MsgBoxListDelegate.h"

namespace {

constexpr int kButtonWidth = 74;
constexpr int kButtonHeight = 27;

// Centres the button in the row: a 90 pixel row at 0 gives (90 - 27) / 2 = 31.
int ButtonTop(const QRect& row) {
  return row.top() + (row.height() - kButtonHeight) / 2;
}

}  // namespace

CMsgBoxListEx::CMsgBoxListEx(QWidget* parent) : QListView(parent), m_model(this) {
  m_font = SetUpMessageList(*this);
  setModel(&m_model);
  // The delegate must be in place before SetMode, which casts itemDelegate() to this type without
  // a check; another kind of delegate would break that cast.
  setItemDelegate(new MsgBoxListDelegate(*this, this));
  m_icons = MsgBoxRowIcons::Load();
  SetMode(kEntryMode);
}

CMsgBoxListEx::~CMsgBoxListEx() = default;

void CMsgBoxListEx::SetMode(int mode) {
  m_mode = mode;
  static_cast<MsgBoxListDelegate*>(itemDelegate())
      ->SetRowHeight(mode == kEntryMode    ? kEntryRowHeight
                     : mode == kVerifyMode ? kVerifyRowHeight
                                           : kNoticeRowHeight);
  // The view keeps the row positions it has worked out, so a new height takes effect only after a
  // new layout.
  doItemsLayout();
}

int CMsgBoxListEx::CurrentRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

// A row out of range clears the selection instead of being clamped.
void CMsgBoxListEx::SetCurrentRow(int row) {
  if (row < 0 || row >= m_model.Count()) {
    setCurrentIndex({});
    return;
  }
  if (CurrentRow() != row) setCurrentIndex(m_model.index(row));
}

int CMsgBoxListEx::RowAt(QPoint viewportPoint) const {
  const QModelIndex index = indexAt(viewportPoint);
  return index.isValid() ? index.row() : -1;
}

// For a row 500 pixels wide starting at 0, the left button covers x 332 to 405 and the right one
// 416 to 489, which leaves 10 pixels between them and 10 at the edge.
QRect CMsgBoxListEx::LeftButton(const QRect& rowRect) {
  return QRect(rowRect.right() + 1 - 168, ButtonTop(rowRect), kButtonWidth, kButtonHeight);
}

QRect CMsgBoxListEx::RightButton(const QRect& rowRect) {
  return QRect(rowRect.right() + 1 - 84, ButtonTop(rowRect), kButtonWidth, kButtonHeight);
}

int CMsgBoxListEx::ButtonAt(int row, QPoint viewportPoint) const {
  if (m_mode != kVerifyMode || row < 0 || row >= m_model.Count()) return 0;
  const auto* record = std::get_if<VerifyMessage>(&m_model.Row(row));
  if (!record || (record->type != 31 && record->type != 32)) return 0;
  const QRect rect = visualRect(m_model.index(row));
  if (LeftButton(rect).contains(viewportPoint)) return 1;
  if (RightButton(rect).contains(viewportPoint)) return 2;
  return 0;
}

void CMsgBoxListEx::mousePressEvent(QMouseEvent* event) {
  // A right press moves the current row but calls no callback; other buttons change nothing.
  if (event->button() != Qt::LeftButton) {
    const int row = RowAt(event->position().toPoint());
    if (row >= 0 && event->button() == Qt::RightButton) SetCurrentRow(row);
    return;
  }
  const int row = RowAt(event->position().toPoint());
  if (row < 0) return;  // beside the rows nothing happens
  if (m_mode == kVerifyMode) {
    const int button = ButtonAt(row, event->position().toPoint());
    if (button != 0) {
      setCursor(Qt::PointingHandCursor);
      // A copy, so that the record stays valid for the callback even if the callback replaces the
      // model's rows.
      const VerifyMessage record = std::get<VerifyMessage>(m_model.Row(row));
      if (button == 1 && m_answer) {
        m_answer(record, 0);
      } else if (button == 2 && record.type == 32 && m_answer) {
        m_answer(record, 1);
      } else if (button == 2 && m_setHandled) {
        m_setHandled(record.id, 35);
      }
    } else {
      unsetCursor();
    }
  } else if (const auto* entry = std::get_if<MsgBoxEntry>(&m_model.Row(row))) {
    m_rememberedId = entry->id;
  }
  // Checks the row against the model again, which matters when an answer above has shortened the
  // list: a row that is gone clears the selection.
  SetCurrentRow(row);
  // The remembered-id highlight is unknown to the view, so changing the current index alone need
  // not repaint the row that loses it.
  viewport()->update();
  if (m_notifyClick && m_onClick) m_onClick();
}

void CMsgBoxListEx::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();  // the press did all there is to do
}

// Qt delivers an ordinary press before the double click, so the click notice for the first press
// has already gone out by now.
void CMsgBoxListEx::mouseDoubleClickEvent(QMouseEvent* event) {
  const int row = RowAt(event->position().toPoint());
  if (row < 0 || event->button() != Qt::LeftButton) {
    QListView::mouseDoubleClickEvent(event);
    return;
  }
  SetCurrentRow(row);
  if (const auto* entry = std::get_if<MsgBoxEntry>(&m_model.Row(row))) m_rememberedId = entry->id;
  if (m_onDoubleClick) m_onDoubleClick();
}

void CMsgBoxListEx::mouseMoveEvent(QMouseEvent* event) {
  const int row = RowAt(event->position().toPoint());
  SetHovered(row);
  if (m_mode == kVerifyMode) {
    if (ButtonAt(row, event->position().toPoint()) != 0)
      setCursor(Qt::PointingHandCursor);
    else
      unsetCursor();
  }
}

void CMsgBoxListEx::leaveEvent(QEvent* event) {
  SetHovered(-1);
  QListView::leaveEvent(event);
}

// Repaints the row left and the row entered. The old one may no longer exist after the rows have
// shrunk, hence the range check.
void CMsgBoxListEx::SetHovered(int row) {
  if (row == m_hoveredRow) return;
  const int old = m_hoveredRow;
  m_hoveredRow = row;
  for (int changed : {old, row})
    if (changed >= 0 && changed < m_model.Count())
      viewport()->update(visualRect(m_model.index(changed)));
}

// Fills the background also where no row lies. The inner block ends the painter before the base
// class opens its own on the same viewport, as only one may be active at a time.
void CMsgBoxListEx::paintEvent(QPaintEvent* event) {
  {
    QPainter fill(viewport());
    fill.fillRect(event->rect(), ColorFromRef(m_background));
  }
  QListView::paintEvent(event);
}
