/*
 * Draws and handles a scrolling list whose rows share one fixed height per mode, so painting, hit
 * testing and scrolling are arithmetic on the row index and the scroll value. The three methods
 * that set rows go through Reset, fill the one vector that belongs to the mode, then recompute the
 * scroll range and repaint. RowCount and RowHeight choose by mode, and the rest of the code relies
 * on them. A left press changes the row data first and calls m_onClick last. While editing, a
 * single line edit floats over the chosen row and writes each typed change back into it.
 */
#include "VoteList.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "Colorref.h"
#include "RoleColours.h"
#include "VoteModel.h"

namespace {

constexpr int kVoteRowHeight = 70, kVoteSpacing = 2, kVoteMargin = 8;
constexpr int kOptionRowHeight = 30, kOptionSpacing = 2, kOptionMargin = 25;
constexpr int kEditRowHeight = 30, kEditSpacing = 10;
constexpr QRgb kNormalRow = 0xF0F0F0;

// The size is in pixels, not points, so the text keeps fitting the fixed row heights and offsets
// whatever the screen's resolution setting. The weights used here are 400 (normal) and 600
// (semi-bold).
QFont ListFont(int weight) {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

// A single line, vertically centred in the rectangle, cut with an ellipsis.
void DrawLine(QPainter& dc, const QRect& rect, const QString& text, QRgb colour,
              Qt::Alignment align = Qt::AlignLeft) {
  // The colours are plain 0xRRGGBB values without an alpha byte. QColor built from a QRgb ignores
  // alpha and is opaque, so they must go through it.
  dc.setPen(QColor(colour));
  dc.drawText(rect, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine),
              dc.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
}

}  // namespace

CVoteList::CVoteList(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not
  // follow the hovered row.
  viewport()->setMouseTracking(true);
  verticalScrollBar()->setSingleStep(RowHeight());
}

CVoteList::~CVoteList() = default;

int CVoteList::RowHeight() const {
  switch (m_mode) {
    case kVotes:
      return kVoteRowHeight + kVoteSpacing;
    case kEditing:
      return kEditRowHeight + kEditSpacing;
    default:
      return kOptionRowHeight + kOptionSpacing;
  }
}

int CVoteList::Spacing() const {
  return m_mode == kVotes ? kVoteSpacing : m_mode == kEditing ? kEditSpacing : kOptionSpacing;
}

int CVoteList::RowCount() const {
  switch (m_mode) {
    case kVotes:
      return static_cast<int>(m_votes.size());
    case kEditing:
      return static_cast<int>(m_edits.size());
    default:
      return static_cast<int>(m_options.size());
  }
}

// The height includes the spacing, so neighbouring rows touch and every pixel belongs to a row.
// With votes scrolled by 100, row 1 starts at 1 * 72 - 100 = -28 and is partly cut off at the top.
QRect CVoteList::RowRect(int row) const {
  return QRect(0, row * RowHeight() - verticalScrollBar()->value(), viewport()->width(),
               RowHeight());
}

// The inverse of RowRect. Negative y is refused first, because integer division rounds towards
// zero and a point just above the viewport would otherwise count as row 0. Points below the last
// row give -1.
int CVoteList::RowAt(const QPoint& pt) const {
  if (pt.y() < 0) return -1;
  const int row = (pt.y() + verticalScrollBar()->value()) / RowHeight();
  return row < RowCount() ? row : -1;
}

// The mode is set before the scroll bar is touched, as both scrollContentsBy and RowHeight read
// it. The scroll range is left stale here, so every caller must run UpdateScrollRange once its
// rows are in place.
void CVoteList::Reset(Mode mode) {
  CloseEditor();
  m_mode = mode;
  m_selected = m_hovered = -1;
  m_votes.clear();
  m_options.clear();
  m_edits.clear();
  verticalScrollBar()->setValue(0);
  verticalScrollBar()->setSingleStep(RowHeight());
}

void CVoteList::SetVoteRows(std::vector<VoteListRow> rows) {
  Reset(kVotes);
  m_votes = std::move(rows);
  // An empty page still gets one row, with sid 0, so RowCount is 1 and the row can be clicked. The
  // painting code never highlights it.
  if (m_votes.empty()) m_votes.push_back(VoteListRow{0, {}, {}, QStringLiteral("暂时没有投票。")});
  UpdateScrollRange();
  viewport()->update();
}

// The mode must be kResults or kChoices: for the other two RowCount reads a different vector, and
// the rows given here would not show.
void CVoteList::SetOptionRows(Mode mode, bool singleChoice, std::vector<VoteOptionRow> rows,
                              int total) {
  const bool shown = m_resultsShown;
  Reset(mode);
  m_resultsShown = shown;
  m_singleChoice = singleChoice;
  m_total = total;
  m_options = std::move(rows);
  UpdateScrollRange();
  viewport()->update();
}

void CVoteList::SetEditRows() {
  Reset(kEditing);
  m_nextNumber = 1;
  for (int i = 0; i < 3; ++i)
    m_edits.push_back(EditRow{m_nextNumber++, {}});
  UpdateScrollRange();
  viewport()->update();
}

bool CVoteList::AddEditRow() {
  if (m_mode != kEditing || RowCount() >= kMaxRows) return false;
  CloseEditor();
  // The new row is numbered after the rows there are, as the rows are read back by number.
  m_edits.push_back(EditRow{RowCount() + 1, {}});
  UpdateScrollRange();
  // Moving the scroll bar can run scrollContentsBy, which drops the selection in this mode, so the
  // new row is selected only afterwards.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  m_selected = RowCount() - 1;
  viewport()->update();
  return true;
}

// Keeps the mode but leaves no rows at all, not even the text row that SetVoteRows gives an empty
// page.
void CVoteList::Clear() {
  Reset(m_mode);
  UpdateScrollRange();
  viewport()->update();
}

// A row out of range clears the selection. The list does not scroll to the selected row.
void CVoteList::Select(int row) {
  m_selected = row >= 0 && row < RowCount() ? row : -1;
  viewport()->update();
}

void CVoteList::SetResultsShown(bool shown) {
  m_resultsShown = shown;
  viewport()->update();
}

// Only adds a tick. Unlike a click under single choice, it leaves the ticks of other rows as they
// are.
void CVoteList::Tick(std::int32_t optionId) {
  for (VoteOptionRow& row : m_options)
    if (row.option_id == optionId) row.checked = 1;
  viewport()->update();
}

int CVoteList::RemoveVoteRow(int row) {
  if (m_mode != kVotes || row < 0 || row >= RowCount()) return -1;
  m_votes.erase(m_votes.begin() + row);
  // Keeps the selection on the same vote, or on its successor when the selected one goes. With row
  // 3 selected, removing row 1 gives 2; removing the selected last row 4 of five gives min(4, 3) =
  // 3.
  if (m_selected == row)
    m_selected = m_votes.empty() ? -1 : std::min(row, RowCount() - 1);
  else if (m_selected > row)
    --m_selected;
  // Another vote may now lie under the pointer, so the hover waits for the next mouse move.
  m_hovered = -1;
  UpdateScrollRange();
  viewport()->update();
  return m_selected;
}

// Only the pointers are kept, so the images must outlive their use here. A null picture is simply
// not drawn.
void CVoteList::SetPictures(const QImage* mark, const QImage* bar) {
  m_mark = mark;
  m_bar = bar;
  viewport()->update();
}

// Must run after any change to the row count, the mode or the viewport height. Ten votes in a
// viewport 400 high take 720 pixels, which gives a range of 0 to 320; content that fits gives 0 to
// 0.
void CVoteList::UpdateScrollRange() {
  const int content = RowCount() * RowHeight();
  verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
}

void CVoteList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRange();
}

void CVoteList::scrollContentsBy(int, int) {
  // A scroll ends the editing of an option row.
  if (m_mode == kEditing) {
    // The line edit has a fixed place in the viewport and would end up over the wrong row. Its
    // text is already stored in the row, so hiding it loses nothing.
    CloseEditor();
    m_selected = -1;
  }
  viewport()->update();
}

void CVoteList::paintEvent(QPaintEvent*) {
  QPainter dc(viewport());
  const bool votes = m_mode == kVotes;
  dc.fillRect(viewport()->rect(), votes ? QColor(kNormalRow) : QColor(Qt::white));
  // Starts at the row that covers the top edge, even if partly hidden, and stops at the first one
  // below the viewport, so the cost does not grow with the list.
  const int first = verticalScrollBar()->value() / RowHeight();
  for (int row = first; row < RowCount(); ++row) {
    const QRect rect = RowRect(row);
    if (rect.top() > viewport()->height()) break;
    if (votes)
      DrawVoteRow(dc, row, rect);
    else if (m_mode == kEditing)
      DrawEditRow(dc, row, rect);
    else
      DrawOptionRow(dc, row, rect);
  }
  if (m_mode == kEditing && !m_edits.empty()) {
    // The required mark on the first row and the delete button on the lowest one.
    const QRect top = RowRect(0);
    dc.setFont(ListFont(400));
    DrawLine(dc, QRect(top.right() - 40, top.top() + 2, 40, top.height() - 2 - Spacing()),
             QStringLiteral("*"), 0xFF0000, Qt::AlignHCenter);
    const QRect button = DeleteButtonRect(RowRect(RowCount() - 1));
    if (m_mark != nullptr) {
      // Asks for the live pointer position, as m_hovered knows the row but not the button. The lit
      // picture is the part of the image 30 pixels further right.
      const bool lit =
          m_hovered == RowCount() - 1 && button.contains(viewport()->mapFromGlobal(QCursor::pos()));
      dc.drawImage(button.topLeft(), *m_mark, QRect(lit ? 30 : 0, 0, 30, 30));
    }
  }
}

void CVoteList::DrawVoteRow(QPainter& dc, int row, const QRect& rect) {
  const VoteListRow& vote = m_votes[static_cast<std::size_t>(row)];
  const QRect inset(QPoint(rect.left() + 1, rect.top() + Spacing() + 1),
                    QPoint(rect.right() - 4, rect.bottom() - 1));
  QRgb fill = kNormalRow;
  if (vote.sid != 0 && row == m_selected)
    fill = ColorFromRef(SelectedRowColour()).rgb();
  else if (vote.sid != 0 && row == m_hovered)
    fill = ColorFromRef(HotRowColour()).rgb();
  dc.fillRect(inset, QColor(fill));
  dc.fillRect(QRect(0, rect.bottom(), rect.width() - 3, 1), QColor(0xDDDDDD));
  dc.setFont(ListFont(400));
  const int left = inset.left() + kVoteMargin;
  if (vote.sid == 0) {
    DrawLine(dc, QRect(left, rect.top(), rect.width() - left, rect.height()),
             QStringLiteral("    ") + vote.subject, 0x333333);
    return;
  }
  const auto line = [&](int offset) {
    return QRect(QPoint(left, inset.top() + offset),
                 QPoint(inset.right(), inset.top() + 20 + offset));
  };
  const QString subjectLabel = QStringLiteral("主    题：");
  const QRect first = line(7);
  DrawLine(dc, first, subjectLabel, 0x333333);
  const int labelWidth = dc.fontMetrics().horizontalAdvance(subjectLabel);
  DrawLine(dc, first.adjusted(labelWidth, 0, 0, 0), vote.subject, 0x040404);
  DrawLine(dc, line(26), QStringLiteral("发 起 人：%1").arg(vote.initiator), 0x333333);
  const QRect third = line(45);
  const QString closed = QStringLiteral("已截止");
  // Closed votes are recognised by this exact text, which CVoteListDlg::SetVotes puts in the
  // deadline. Changing it in one place only would lose the bold grey style.
  if (vote.deadline == closed) {
    const QString label = QStringLiteral("截止时间：");
    DrawLine(dc, third, label, 0x333333);
    const int width = dc.fontMetrics().horizontalAdvance(label);
    dc.setFont(ListFont(600));
    DrawLine(dc, third.adjusted(width, 0, 0, 0), closed, 0x7C817D);
  } else {
    DrawLine(dc, third, QStringLiteral("截止时间：%1").arg(vote.deadline), 0x333333);
  }
}

void CVoteList::DrawOptionRow(QPainter& dc, int row, const QRect& rect) {
  const VoteOptionRow& option = m_options[static_cast<std::size_t>(row)];
  const int x0 = rect.left() + kOptionMargin;
  dc.fillRect(rect, Qt::white);
  // A row whose checked value is neither 0 nor 1 is drawn without a mark.
  if (m_mark != nullptr && (option.checked == 0 || option.checked == 1))
    dc.drawImage(QPoint(x0 - 5, rect.top() + 8), *m_mark,
                 QRect(option.checked == 1 ? 96 : 0, 0, 16, 16));
  dc.setFont(ListFont(400));
  if (!m_resultsShown) {
    DrawLine(dc, QRect(QPoint(x0 + 20, rect.top()), QPoint(rect.right() - 20, rect.bottom())),
             option.text, 0x000000);
    return;
  }
  DrawLine(dc, QRect(QPoint(x0 + 20, rect.top()), QPoint(rect.right() - 270, rect.bottom())),
           option.text, 0x040001);
  const VoteShare share = ShareOf(option.count, m_total);
  const int top = rect.top() + 5;
  if (m_bar != nullptr) {
    // Copies a piece of the bar picture, stretched to the given width. The 5 pixel end caps keep
    // their width and only the middle stretches; the empty bar comes from source columns 0 to 99,
    // the filled one from 100 to 199. A fill of 45 puts the filled right cap at x0 + 300.
    const auto slice = [&](int x, int width, int srcX, int srcWidth) {
      dc.drawImage(QRect(x, top, width, 15), *m_bar, QRect(srcX, 0, srcWidth, 14));
    };
    slice(x0 + 250, 5, 0, 5);
    slice(x0 + 255, kVoteBarWidth, 5, 90);
    slice(x0 + 435, 5, 95, 5);
    if (share.fill > 0) {
      slice(x0 + 250, 5, 100, 5);
      slice(x0 + 255, share.fill, 105, 90);
      slice(x0 + 255 + share.fill, 5, 195, 5);
    }
  }
  DrawLine(dc, QRect(x0 + 445, rect.top(), 60, rect.height()), QString::number(option.count),
           0x000000);
  const int countWidth = dc.fontMetrics().horizontalAdvance(QString::number(option.count));
  // The percentage follows the count's measured width, with at least 8 pixels reserved so that it
  // lines up for narrow counts.
  DrawLine(dc, QRect(x0 + 447 + std::max(8, countWidth), rect.top(), 60, rect.height()),
           share.percent, 0x808082);
}

void CVoteList::DrawEditRow(QPainter& dc, int row, const QRect& rect) {
  const EditRow& edit = m_edits[static_cast<std::size_t>(row)];
  dc.fillRect(rect, Qt::white);
  const QRect box(QPoint(rect.left(), rect.top()),
                  QPoint(rect.right() - 50, rect.bottom() - Spacing()));
  dc.setPen(QColor(0xD9D9D9));
  dc.setBrush(Qt::white);
  dc.drawRect(box.adjusted(0, 0, -1, -1));
  dc.setBrush(Qt::NoBrush);
  dc.setFont(ListFont(400));
  const QRect text = box.adjusted(5, 0, -10, 0);
  if (!edit.text.isEmpty()) {
    // The row being edited is left blank here, because the line edit on top shows its text. The
    // grey placeholder also disappears as soon as an empty row is selected.
    if (m_editorRow != row) DrawLine(dc, text, edit.text, 0x000000);
  } else if (row != m_selected && m_editorRow != row) {
    DrawLine(dc, text, QStringLiteral("选项%1").arg(edit.number), 0x828282);
  }
}

QRect CVoteList::DeleteButtonRect(const QRect& row) const {
  return QRect(row.right() - 41, row.top(), 30, 30);
}

void CVoteList::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pt = event->position().toPoint();
  const int row = RowAt(pt);
  if (row < 0) return;
  m_selected = row;
  if (m_mode == kChoices) {
    VoteOptionRow& clicked = m_options[static_cast<std::size_t>(row)];
    // Read before the loop below clears all rows, the clicked one included. A second click on a
    // ticked option therefore unticks it, even under single choice.
    const int was = clicked.checked;
    if (m_singleChoice)
      for (VoteOptionRow& option : m_options)
        option.checked = 0;
    clicked.checked = was == 0 ? 1 : 0;
  } else if (m_mode == kEditing) {
    const QRect rect = RowRect(row);
    const QRect button(QPoint(rect.right() - 41, rect.top()),
                       QPoint(rect.right() - 10, rect.bottom() - Spacing()));
    if (row == RowCount() - 1 && button.contains(pt)) {
      // Two rows are the minimum: the button works with three or more and does nothing with two.
      // The editor is closed first, as it may be open on the row that goes.
      if (RowCount() >= 3) {
        CloseEditor();
        m_edits.pop_back();
        m_selected = -1;
        UpdateScrollRange();
      }
    } else if (pt.x() >= rect.right() - 61) {
      m_selected = -1;
    } else {
      OpenEditor(row);
    }
  }
  viewport()->update();
  // Called last, when the rows are up to date. After a deletion the index is that of the removed
  // row and is no longer valid in EditRows.
  if (m_onClick) m_onClick(row);
}

void CVoteList::mouseMoveEvent(QMouseEvent* event) {
  const int row = RowAt(event->position().toPoint());
  // While editing, moves within one row repaint too, because the delete button lights up by the
  // exact pointer position.
  if (row != m_hovered || m_mode == kEditing) {
    m_hovered = row;
    viewport()->update();
  }
}

void CVoteList::leaveEvent(QEvent* event) {
  m_hovered = -1;
  viewport()->update();
  QAbstractScrollArea::leaveEvent(event);
}

// One line edit serves all rows. It is made on first use as a child of the viewport, which deletes
// it, and is then moved from row to row.
void CVoteList::OpenEditor(int row) {
  if (m_mode != kEditing || row < 0 || row >= RowCount()) return;
  if (m_editor == nullptr) {
    m_editor = new QLineEdit(viewport());
    m_editor->setFrame(false);
    m_editor->setFont(ListFont(400));
    m_editor->setMaxLength(kMaxOptionText);
    m_editor->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText, so loading a row's text below
    // does not write back. As each change is stored at once, closing the editor needs no save
    // step.
    QObject::connect(m_editor, &QLineEdit::textEdited, m_editor, [this](const QString& text) {
      if (m_editorRow >= 0 && m_editorRow < RowCount())
        m_edits[static_cast<std::size_t>(m_editorRow)].text = text;
    });
  }
  m_editorRow = row;
  m_selected = row;
  const QRect rect = RowRect(row);
  m_editor->setText(m_edits[static_cast<std::size_t>(row)].text);
  m_editor->setGeometry(QRect(QPoint(rect.left() + 6, rect.top() + 9),
                              QPoint(rect.right() - 61, rect.bottom() - 11)));
  m_editor->show();
  m_editor->setFocus();
  viewport()->update();
}

void CVoteList::CloseEditor() {
  if (m_editor != nullptr) m_editor->hide();
  m_editorRow = -1;
}

void CVoteList::MoveEditor(int step) {
  if (RowCount() <= 1 || m_editorRow < 0) return;
  // Wraps at both ends: with 3 rows, -1 from row 0 gives (0 - 1 + 3) % 3 = 2. It is computed
  // before scrolling, since scrollContentsBy closes the editor and resets m_editorRow.
  const int row = (m_editorRow + step + RowCount()) % RowCount();
  const QRect rect = RowRect(row);
  if (rect.top() < 0 || rect.bottom() > viewport()->height())
    verticalScrollBar()->setValue(row * RowHeight());
  OpenEditor(row);
}

// Sees the line edit's events before it does. Tab and Backtab move between rows instead of moving
// the focus, and Up and Down are swallowed. Losing the focus for a reason other than these two
// keys ends the editing.
bool CVoteList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_editor && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      MoveEditor(key->key() == Qt::Key_Tab ? 1 : -1);
      return true;
    }
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) return true;
  }
  if (watched == m_editor && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::TabFocusReason &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::BacktabFocusReason) {
    CloseEditor();
    m_selected = -1;
    viewport()->update();
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}
