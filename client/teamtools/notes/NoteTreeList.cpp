/*
 * Draws and operates a two-level tree of groups and notes in a scroll area. An Item is a pair of
 * positions, group and child, with child -1 for the group itself, so it's valid only until rows
 * are inserted or deleted before it. Painting and hit testing both go through a flat row number,
 * which counts each group plus the notes of expanded groups. Changes to the rows end in
 * RowsChanged, which refits the scroll bar and repaints. Mouse input changes the selection first
 * and then notifies the owner.
 */
#include "NoteTreeList.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "NoteMessages.h"
#include "Wnd.h"

namespace {

constexpr int kHoverPeriodMs = 200;

// One line of a note's text: line breaks and tabs become blanks.
QString OneLine(const QString& text) {
  // Each character is replaced by one blank, so the length stays the same and a CR LF pair becomes
  // two blanks.
  QString line = text;
  for (QChar& c : line) {
    if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
  }
  return line;
}

}  // namespace

CNoteTreeList::CNoteTreeList(QWidget* parent) : QAbstractScrollArea(parent) {
  m_font.setFamily(QStringLiteral("宋体"));
  m_font.setPixelSize(12);
  m_font.setWeight(QFont::Normal);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking, Qt sends move events only while a button is held, and the hover bar would
  // not follow the pointer.
  viewport()->setMouseTracking(true);
  // Qt then skips clearing the background, so paintEvent has to fill the whole viewport itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  m_hoverTimer.setInterval(kHoverPeriodMs);
  QObject::connect(&m_hoverTimer, &QTimer::timeout, this, [this] { CheckHover(); });
}

CNoteTreeList::~CNoteTreeList() = default;

CNoteTreeList::Item CNoteTreeList::InsertGroupItem(const QString& text, const NoteRecord& record) {
  m_groups.push_back({record, text, false, 3, {}});
  RowsChanged();
  return {static_cast<int>(m_groups.size()) - 1, -1};
}

CNoteTreeList::Item CNoteTreeList::InsertChildItem(Item parent, const NoteRecord& record) {
  if (!parent.IsGroup() || parent.group >= GroupCount()) return {};
  std::vector<NoteRecord>& notes = m_groups[static_cast<std::size_t>(parent.group)].notes;
  notes.push_back(record);
  RowsChanged();
  return {parent.group, static_cast<int>(notes.size()) - 1};
}

// Takes the item by value, which matters when the selected item is deleted: shift resets
// m_selected while item must keep its position for the erase.
bool CNoteTreeList::DeleteItem(Item item) {
  if (!Record(item)) return false;
  // Keeps a stored position on the same entry after the erase. Deleting group 1 turns {2,4} into
  // {1,4}; deleting note {1,2} turns {1,5} into {1,4} and clears {1,2} itself. A selected header
  // has child -1 and stays when one of its notes goes.
  const auto shift = [&item](Item& other) {
    if (!other.IsValid() || other.group != item.group) {
      if (item.IsGroup() && other.group > item.group) --other.group;
      return;
    }
    if (item.IsGroup() || other.child == item.child)
      other = {};
    else if (other.child > item.child)
      --other.child;
  };
  shift(m_selected);
  shift(m_hot);
  Group& group = m_groups[static_cast<std::size_t>(item.group)];
  if (item.IsGroup())
    m_groups.erase(m_groups.begin() + item.group);
  else
    group.notes.erase(group.notes.begin() + item.child);
  RowsChanged();
  return true;
}

void CNoteTreeList::DeleteAllItems() {
  m_groups.clear();
  m_selected = m_hot = {};
  RowsChanged();
}

int CNoteTreeList::ChildCount(Item group) const {
  if (!group.IsGroup() || group.group >= GroupCount()) return 0;
  return static_cast<int>(m_groups[static_cast<std::size_t>(group.group)].notes.size());
}

// Serves as the bounds check for the other methods: null means that the item doesn't exist. The
// pointer leads into the vectors, so don't hold it across an insert or delete.
const NoteRecord* CNoteTreeList::Record(Item item) const {
  if (!item.IsValid() || item.group >= GroupCount()) return nullptr;
  const Group& group = m_groups[static_cast<std::size_t>(item.group)];
  if (item.IsGroup()) return &group.record;
  if (item.child >= static_cast<int>(group.notes.size())) return nullptr;
  return &group.notes[static_cast<std::size_t>(item.child)];
}

QString CNoteTreeList::ItemText(Item item) const {
  if (item.IsGroup() && item.group < GroupCount())
    return m_groups[static_cast<std::size_t>(item.group)].text;
  const NoteRecord* record = Record(item);
  return record ? record->context : QString();
}

// Searches by the group number stored in the header record, which need not equal the group's
// position in the tree.
CNoteTreeList::Item CNoteTreeList::FindGroup(int number) const {
  for (int i = 0; i < GroupCount(); ++i) {
    const NoteRecord& record = m_groups[static_cast<std::size_t>(i)].record;
    if (record.kind == NoteRecord::kGroupHeader && record.id == number) return {i, -1};
  }
  return {};
}

bool CNoteTreeList::IsExpanded(Item group) const {
  return group.IsGroup() && group.group < GroupCount() &&
         m_groups[static_cast<std::size_t>(group.group)].expanded;
}

void CNoteTreeList::Expand(Item group, bool expand) {
  if (!group.IsGroup() || group.group >= GroupCount()) return;
  m_groups[static_cast<std::size_t>(group.group)].expanded = expand;
  // A note that went out of view is no longer selected or hot.
  if (!expand) {
    if (m_selected.group == group.group && !m_selected.IsGroup()) m_selected = {};
    if (m_hot.group == group.group && !m_hot.IsGroup()) m_hot = {};
  }
  RowsChanged();
}

int CNoteTreeList::Image(Item item) const {
  if (item.IsGroup() && item.group < GroupCount())
    return m_groups[static_cast<std::size_t>(item.group)].image;
  return Record(item) ? 0 : -1;
}

void CNoteTreeList::SetImage(Item item, int image) {
  if (item.IsGroup() && item.group < GroupCount())
    m_groups[static_cast<std::size_t>(item.group)].image = image;
}

void CNoteTreeList::SelectItem(Item item) {
  if (item == m_selected) return;
  InvalidateItem(m_selected);
  // An item that doesn't exist clears the selection. The old line is invalidated before the change
  // and the new one after it, so both get repainted.
  m_selected = Record(item) ? item : Item{};
  InvalidateItem(m_selected);
}

int CNoteTreeList::RowCount() const {
  int rows = 0;
  for (const Group& group : m_groups)
    rows += 1 + (group.expanded ? static_cast<int>(group.notes.size()) : 0);
  return rows;
}

// Uses up the row number group by group. If group 0 is expanded with two notes, row 2 is {0,1};
// row 3 drops to 2 after the header and to 0 after the notes, which gives {1,-1}.
CNoteTreeList::Item CNoteTreeList::ItemAtRow(int row) const {
  if (row < 0) return {};
  for (int i = 0; i < GroupCount(); ++i) {
    const Group& group = m_groups[static_cast<std::size_t>(i)];
    if (row == 0) return {i, -1};
    --row;
    const int shown = group.expanded ? static_cast<int>(group.notes.size()) : 0;
    if (row < shown) return {i, row};
    row -= shown;
  }
  return {};
}

// The reverse of ItemAtRow. A note in a collapsed group has no row and gives -1, which makes its
// ItemRect empty and InvalidateItem do nothing.
int CNoteTreeList::RowOf(Item item) const {
  if (!Record(item)) return -1;
  int row = 0;
  for (int i = 0; i < item.group; ++i) {
    const Group& group = m_groups[static_cast<std::size_t>(i)];
    row += 1 + (group.expanded ? static_cast<int>(group.notes.size()) : 0);
  }
  if (item.IsGroup()) return row;
  if (!m_groups[static_cast<std::size_t>(item.group)].expanded) return -1;
  return row + 1 + item.child;
}

CNoteTreeList::Item CNoteTreeList::HitTest(const QPoint& pt) const {
  if (pt.x() < 0 || pt.x() >= viewport()->width() || pt.y() < 0) return {};
  return ItemAtRow((pt.y() + verticalScrollBar()->value()) / m_nItemHeight);
}

QRect CNoteTreeList::ItemRect(Item item) const {
  const int row = RowOf(item);
  if (row < 0) return {};
  return QRect(0, row * m_nItemHeight - verticalScrollBar()->value(), viewport()->width(),
               m_nItemHeight);
}

// Turn redraw off around a bulk change to avoid refitting the scroll bar for every insert. Turning
// it on again makes up for the skipped updates.
void CNoteTreeList::SetRedraw(bool redraw) {
  m_bRedraw = redraw;
  if (redraw) RowsChanged();
}

void CNoteTreeList::SetImages(const QImage& expanded, const QImage& collapsed) {
  m_expanded = expanded;
  m_collapsed = collapsed;
  viewport()->update();
}

void CNoteTreeList::SetItemHeight(int height) {
  // The height is a divisor in HitTest and paintEvent, so it must never be 0.
  m_nItemHeight = height > 0 ? height : 1;
  RowsChanged();
}

void CNoteTreeList::RowsChanged() {
  if (!m_bRedraw) return;
  QScrollBar* bar = verticalScrollBar();
  const int page = viewport()->height();
  // For 30 rows of 20 in a page of 400 the maximum is 200. Qt pulls the current value into the new
  // range, so the view can't stay scrolled past the end after rows vanish.
  bar->setRange(0, std::max(0, RowCount() * m_nItemHeight - page));
  bar->setPageStep(page);
  bar->setSingleStep(m_nItemHeight);
  viewport()->update();
}

void CNoteTreeList::InvalidateItem(Item item) {
  const QRect line = ItemRect(item);
  if (!line.isEmpty()) viewport()->update(line);
}

void CNoteTreeList::SetHotItem(Item item) {
  if (item == m_hot) return;
  const Item old = m_hot;
  m_hot = item;
  // The hover timer runs only while a hover bar shows: nothing else is left to clear.
  if (!m_bHover || !m_hot.IsValid())
    m_hoverTimer.stop();
  else if (!m_hoverTimer.isActive())
    m_hoverTimer.start();
  if (m_bHover) {
    InvalidateItem(old);
    InvalidateItem(m_hot);
  }
}

void CNoteTreeList::CheckHover() {
  if (!m_bHover || !m_hot.IsValid()) return m_hoverTimer.stop();
  const QPoint pt = viewport()->mapFromGlobal(QCursor::pos());
  // A pointer over another item is left to mouseMoveEvent. The check clears the bar when the
  // pointer is outside or over empty space, for example after rows have gone from under a resting
  // pointer.
  if (viewport()->underMouse() && HitTest(pt).IsValid()) return;
  SetHotItem({});
}

void CNoteTreeList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  RowsChanged();
}

// Repaints everything instead of shifting pixels, since paintEvent computes each line from the
// scroll value.
void CNoteTreeList::scrollContentsBy(int, int) {
  viewport()->update();
}

void CNoteTreeList::mousePressEvent(QMouseEvent* event) {
  const Item hit = HitTest(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    if (!hit.IsValid()) return;
    // Selected before the message is sent, so that the owner's handler finds the clicked item as
    // the selection.
    SelectItem(hit);
    if (m_bSingleClick && m_bNotify)
      ::SendMessage(m_owner, kMsgNoteTreeClick, reinterpret_cast<WPARAM>(this), 0);
    setFocus(Qt::MouseFocusReason);
  } else if (event->button() == Qt::RightButton) {
    // On empty space nothing happens.
    if (!hit.IsValid()) return;
    SelectItem(hit);
    if (m_onRightClick) m_onRightClick();
  }
}

// Qt delivers the second press of a double-click here instead of to mousePressEvent, so the owner
// doesn't get a second click message for it.
void CNoteTreeList::mouseDoubleClickEvent(QMouseEvent* event) {
  const Item hit = HitTest(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !hit.IsValid()) return;
  SelectItem(hit);
  if (m_bNotify) ::SendMessage(m_owner, kMsgNoteTreeDblClick, reinterpret_cast<WPARAM>(this), 0);
}

void CNoteTreeList::mouseMoveEvent(QMouseEvent* event) {
  SetHotItem(HitTest(event->position().toPoint()));
  QAbstractScrollArea::mouseMoveEvent(event);
}

void CNoteTreeList::leaveEvent(QEvent* event) {
  SetHotItem({});
  QAbstractScrollArea::leaveEvent(event);
}

void CNoteTreeList::paintEvent(QPaintEvent*) {
  QPainter dc(viewport());
  dc.fillRect(viewport()->rect(), ColorFromRef(m_clrBack));
  dc.setFont(m_font);
  const int scrolled = verticalScrollBar()->value();
  const int height = viewport()->height();
  for (int row = scrolled / m_nItemHeight;; ++row) {
    const QRect line(0, row * m_nItemHeight - scrolled, viewport()->width(), m_nItemHeight);
    if (line.top() >= height) break;  // below the client area
    const Item item = ItemAtRow(row);
    if (!item.IsValid()) break;
    DrawItem(dc, item, line);
  }
}

void CNoteTreeList::DrawItem(QPainter& dc, Item item, const QRect& line) {
  COLORREF bar = m_clrBack;
  // Tested before hover, so the selected line keeps its colour under the pointer.
  if (item == m_selected)
    bar = m_clrSelect;
  else if (m_bHover && item == m_hot)
    bar = m_clrHover;
  dc.fillRect(line, ColorFromRef(bar));
  if (m_nOwnerDrawn != 1) return;
  dc.setPen(Qt::black);
  const NoteRecord* record = Record(item);
  if (item.IsGroup()) {
    const int textLeft = m_nIndent + kGroupTextLeft;
    const QImage& picture = IsExpanded(item) ? m_expanded : m_collapsed;
    // A group without notes gets no picture, as there is nothing to expand. The offset of 8
    // centres a picture 16 high on the line.
    if (HasChildren(item) && !picture.isNull())
      dc.drawImage(QPoint(textLeft - 40, line.top() + line.height() / 2 - 8), picture);
    const QRect text(textLeft - 22, line.top(), line.right() - (textLeft - 22), line.height());
    dc.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ItemText(item));
    return;
  }
  const int left = m_nIndent + kNoteTextLeft - 29;
  const QRect text(left, line.top(), line.right() - left, line.height());
  // Line breaks are removed before eliding, so the width is measured on the text that is actually
  // drawn.
  const QString shown =
      dc.fontMetrics().elidedText(OneLine(record->context), Qt::ElideRight, text.width());
  dc.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
