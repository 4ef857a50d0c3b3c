/*
 * Reads the laid-out document into a list of characters, each with its visual line and top, and
 * puts the questions of WordEditRules to that list. A key passes KeyAllowed before QTextEdit sees
 * it; after keys and mouse events KeepCaretInView undoes a scroll that the base class caused. The
 * list is built anew for each question, so it reflects the text and width of the moment.
 */
#include "WordEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

CWordEdit::CWordEdit(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

std::vector<VisualChar> CWordEdit::VisualChars() const {
  std::vector<VisualChar> chars;
  const QTextDocument* doc = document();
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  int lineBase = 0;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    const int top = static_cast<int>(layout->blockBoundingRect(block).top());
    const QTextLayout* lines = block.layout();
    const QString text = block.text();
    for (int i = 0; i < text.size(); ++i) {
      const QTextLine line = lines->lineForTextPosition(i);
      chars.push_back({text[i], lineBase + line.lineNumber(), top + static_cast<int>(line.y())});
    }
    const int count = std::max(1, lines->lineCount());
    // One entry per character and one per paragraph break keep an index in the list equal to a
    // cursor position, which CanMoveRight and KeepCaretInView rely on. In "ab", break, "cd" the
    // break is entry 2 and "c" is entry 3. The last block has no break, so an empty last paragraph
    // adds no entry.
    if (block.next().isValid()) {
      const QTextLine last = lines->lineAt(count - 1);
      const int y = last.isValid() ? top + static_cast<int>(last.y()) : top;
      chars.push_back({QChar(u'\n'), lineBase + count - 1, y});
    }
    lineBase += count;
  }
  return chars;
}

int CWordEdit::RowHeight() const {
  const QTextBlock first = document()->begin();
  document()->documentLayout()->blockBoundingRect(first);  // lays the block out
  const QTextLine line = first.layout() ? first.layout()->lineAt(0) : QTextLine();
  return line.isValid() ? static_cast<int>(line.height()) : fontMetrics().height();
}

int CWordEdit::ClientHeight() const {
  // Only one margin comes off, since the tops the layout reports already start below the upper
  // one.
  return viewport()->height() - static_cast<int>(document()->documentMargin());
}

void CWordEdit::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  // The mask ends at the height the fit tests use, so it has to follow each change of size.
  viewport()->setMask(QRect(0, 0, viewport()->width(), ClientHeight()));
}

int CWordEdit::CaretTop() const {
  const QTextCursor cursor = textCursor();
  const QTextBlock block = cursor.block();
  const int top = static_cast<int>(document()->documentLayout()->blockBoundingRect(block).top());
  const QTextLine line = block.layout()->lineForTextPosition(cursor.positionInBlock());
  return line.isValid() ? top + static_cast<int>(line.y()) : top;
}

QString CWordEdit::GetVisualLines(QStringList& lines) const {
  return SplitVisualLines(VisualChars(), lines);
}

int CWordEdit::GetLineHeight() const {
  return VisualLineHeight(VisualChars());
}

bool CWordEdit::TextFits() const {
  // The scope sign is needed: the member hides the free function of the same name.
  return ::TextFits(VisualChars(), RowHeight(), ClientHeight());
}

bool CWordEdit::CanMoveDown() const {
  return CanMoveCaretDown(CaretTop(), RowHeight(), ClientHeight());
}

bool CWordEdit::CanMoveRight() const {
  const int last = LastFittingChar(VisualChars(), RowHeight(), ClientHeight());
  return CanMoveCaretRight(textCursor().position(), last, CaretTop(), RowHeight(), ClientHeight());
}

void CWordEdit::KeepCaretInView() {
  // The scroll bar is hidden but its value still moves when the edit scrolls to the caret; 0 means
  // that nothing has to be undone.
  if (!m_bLimitToView || verticalScrollBar()->value() == 0) return;
  // LastFittingChar gives -1 when not even the first line fits; the caret then goes to position 0.
  const int last = std::max(0, LastFittingChar(VisualChars(), RowHeight(), ClientHeight()));
  QTextCursor cursor = textCursor();
  const int anchor = std::min(cursor.anchor(), last);
  const int position = std::min(cursor.position(), last);
  verticalScrollBar()->setValue(0);
  // Setting the anchor first and moving with KeepAnchor preserves the selection and its direction.
  cursor.setPosition(anchor);
  cursor.setPosition(position, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  // setTextCursor makes the edit bring the caret into view and may scroll again, hence the second
  // reset.
  verticalScrollBar()->setValue(0);
}

// Asked only under m_bLimitToView, so m_bBlockWhenFull has no effect without it. Right and Down
// are judged by the room left even when the edit is not set to block.
bool CWordEdit::KeyAllowed(const QKeyEvent* event) const {
  switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Delete:
      return true;
    case Qt::Key_Right:
      return CanMoveRight();
    case Qt::Key_Down:
      return CanMoveDown();
    default:
      break;
  }
  if (!m_bBlockWhenFull) return true;
  const QTextCursor cursor = textCursor();
  if (event->matches(QKeySequence::Paste)) {
    const QString pasted = QGuiApplication::clipboard()->text();
    // A paste no longer than the selection it replaces is let through even when the text is full.
    return pasted.size() <= cursor.selectedText().size() || TextFits();
  }
  // Keys that put text in are refused once the text spills out of the shown lines; moves
  // and selections still work.
  const bool types = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                     event->key() == Qt::Key_Tab ||
                     (!event->text().isEmpty() && event->text().at(0).isPrint());
  // TextFits judges the text before the key acts, so the key that first spills over still passes
  // and the next one is refused. With a selection the typed character replaces it.
  return !types || cursor.hasSelection() || TextFits();
}

void CWordEdit::keyPressEvent(QKeyEvent* event) {
  // Both flags are set before the refusal below, so they also describe a key that was not let
  // through.
  m_bDeletePressed = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
  m_bEnterPressed = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (m_bLimitToView && !KeyAllowed(event)) {
    event->accept();
    return;
  }
  QTextEdit::keyPressEvent(event);
  KeepCaretInView();
}

void CWordEdit::wheelEvent(QWheelEvent* event) {
  // Accepted without calling the base class: the edit does not scroll, and the event does not
  // travel on to the parent.
  event->accept();
}

void CWordEdit::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
}

void CWordEdit::mousePressEvent(QMouseEvent* event) {
  // The base class goes first, because its handling is what moves the caret and may scroll.
  QTextEdit::mousePressEvent(event);
  KeepCaretInView();
}

void CWordEdit::mouseMoveEvent(QMouseEvent* event) {
  QTextEdit::mouseMoveEvent(event);
  KeepCaretInView();
}

void CWordEdit::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  KeepCaretInView();
}
