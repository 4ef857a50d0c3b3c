#include "AutomatchRichEdit.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The character property that carries an entry's id.
constexpr int kEntryIdProperty = QTextFormat::UserProperty + 1;

}  // namespace

CAutomatchRichEdit::CAutomatchRichEdit(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setWordWrapMode(QTextOption::NoWrap);
  setLineWrapMode(QTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  document()->setDocumentMargin(1);
  InitFormats();
  connect(this, &QTextEdit::textChanged, this, [this] {
    if (onChange) onChange();
  });
}

void CAutomatchRichEdit::InitFormats() {
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(9);
  m_normal = QTextCharFormat();
  m_normal.setFont(font);
  m_normal.setForeground(QColor(0, 0, 0));
  m_hint = m_normal;
  m_hint.setForeground(QColor(150, 150, 150));
  m_entry = m_normal;
  m_entry.setForeground(QColor(0, 80, 200));
  setCurrentCharFormat(m_normal);
}

void CAutomatchRichEdit::ShowHint(const QString& hint) {
  setPlainText(hint);
  QTextCursor cursor(document());
  cursor.select(QTextCursor::Document);
  cursor.setCharFormat(m_hint);
  cursor.movePosition(QTextCursor::End);
  setTextCursor(cursor);
}

std::int32_t CAutomatchRichEdit::EntryAt(int position) const {
  QTextCursor cursor(document());
  cursor.setPosition(position);
  cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
  // The format of the selection's last character, the one at position.
  return cursor.charFormat().property(kEntryIdProperty).toInt();
}

std::pair<int, int> CAutomatchRichEdit::TypedSpan() const {
  const int caret = textCursor().position();
  const int end = document()->characterCount() - 1;  // without the closing paragraph mark
  int first = caret;
  while (first > 0 && EntryAt(first - 1) == 0)
    --first;
  int last = caret;
  while (last < end && EntryAt(last) == 0)
    ++last;
  return {first, last};
}

QString CAutomatchRichEdit::GetTypedText() const {
  const auto [first, last] = TypedSpan();
  QTextCursor cursor(document());
  cursor.setPosition(first);
  cursor.setPosition(last, QTextCursor::KeepAnchor);
  return cursor.selectedText().trimmed();
}

void CAutomatchRichEdit::InsertEntry(std::int32_t id, const QString& text) {
  const auto [first, last] = TypedSpan();
  QTextCursor cursor(document());
  cursor.setPosition(first);
  cursor.setPosition(last, QTextCursor::KeepAnchor);
  QTextCharFormat entry = m_entry;
  entry.setProperty(kEntryIdProperty, id);
  cursor.beginEditBlock();
  cursor.insertText(text, entry);
  cursor.setCharFormat(m_normal);
  cursor.endEditBlock();
  setTextCursor(cursor);
  setCurrentCharFormat(m_normal);
}

std::vector<std::int32_t> CAutomatchRichEdit::GetMatchedIds() const {
  std::vector<std::int32_t> ids;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    std::int32_t previous = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const std::int32_t id = it.fragment().charFormat().property(kEntryIdProperty).toInt();
      if (id != 0 && id != previous) ids.push_back(id);
      previous = id;
    }
  }
  return ids;
}

void CAutomatchRichEdit::focusInEvent(QFocusEvent* event) {
  QTextEdit::focusInEvent(event);
  if (onSetFocus) onSetFocus();
}

void CAutomatchRichEdit::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  if (onKillFocus) onKillFocus();
}

void CAutomatchRichEdit::keyPressEvent(QKeyEvent* event) {
  // One line: Enter and Tab belong to the holder.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Tab) {
    event->ignore();
    return;
  }
  // Typing after an entry, or into a box emptied of its hint, is typed text in the normal
  // look, never part of the entry nor grey like the hint.
  if (!event->text().isEmpty() &&
      (document()->isEmpty() || EntryAt(qMax(0, textCursor().position() - 1)) != 0))
    setCurrentCharFormat(m_normal);
  QTextEdit::keyPressEvent(event);
}
