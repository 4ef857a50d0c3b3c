/*
 * Keeps a line of typed text mixed with entries, each a single object character whose format
 * carries a key. The key leads two ways: through m_objects to the label that is drawn, and through
 * m_vecEntries to the person's id and name. Text, GetMatchedIds and the copy walk the document and
 * look the keys up, so the document decides what is present and a leftover record does not show.
 * Insertion runs the other way: InsertEntry picks the place, InsertTextItem makes the key, the
 * label and the character, and the record follows.
 */
#include "AutomatchRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "BCMenu.h"
#include "ImageItem.h"
#include "ImageItemHandler.h"
#include "InputMessage.h"
#include "PostQueue.h"
#include "SharedFonts.h"
#include "Wnd.h"

namespace {

const QChar kObjectCharacter = QChar::ObjectReplacementCharacter;

// The font in which entry names are measured: the program's 15-pixel "Tahoma".
constexpr int kEntryFont = 4;

}  // namespace

CAutomatchRichEdit::CAutomatchRichEdit(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setUndoRedoEnabled(false);
  setWordWrapMode(QTextOption::NoWrap);
  setLineWrapMode(QTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  document()->setDocumentMargin(1);
  // The handler gets a label by its key through this function, and null for a key without one. It
  // has to be registered before an object is inserted, as the layout relies on it for the object's
  // size and painting.
  m_handler = new CImageItemHandler([this](std::int32_t key) { return ItemObject(key); }, this);
  document()->documentLayout()->registerHandler(kImageItemObjectType, m_handler);
  SetupCharFormats();
  connect(this, &QTextEdit::textChanged, this, [this] {
    if (onChange) onChange();
  });
}

CAutomatchRichEdit::~CAutomatchRichEdit() {
  // The objects go before the document that draws them.
  document()->clear();
  m_objects.clear();
}

void CAutomatchRichEdit::SetupCharFormats() {
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(9);
  m_cfNormal = QTextCharFormat();
  m_cfNormal.setFont(font);
  m_cfNormal.setForeground(QColor(0, 0, 0));
  m_cfHint = m_cfNormal;
  m_cfHint.setForeground(QColor(109, 121, 128));
  setCurrentCharFormat(m_cfNormal);
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) cursor.setCharFormat(m_cfNormal);
}

CImageItem* CAutomatchRichEdit::ItemObject(std::int32_t key) const {
  const auto found = m_objects.find(key);
  return found == m_objects.end() ? nullptr : found->second.get();
}

const CAutomatchRichEdit::AutomatchEntry* CAutomatchRichEdit::EntryOfKey(std::int32_t key) const {
  for (const AutomatchEntry& entry : m_vecEntries)
    if (entry.key == key) return &entry;
  return nullptr;
}

// Positions rise through the text, which lets GetCurrentSegment and SelectedPieces stop at the
// first object beyond their range. Key 0 means ordinary text.
std::vector<std::pair<int, std::int32_t>> CAutomatchRichEdit::EntryObjects() const {
  std::vector<std::pair<int, std::int32_t>> objects;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Adjacent objects of different keys are fragments of their own.
      if (const std::int32_t key = ImageItemIdOf(fragment.charFormat()))
        for (int i = 0; i < fragment.length(); ++i)
          objects.emplace_back(fragment.position() + i, key);
    }
  }
  return objects;
}

// An object without a record adds nothing, and blocks are joined without a separator.
QString CAutomatchRichEdit::Text() const {
  QString text;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (const std::int32_t key = ImageItemIdOf(fragment.charFormat())) {
        if (const AutomatchEntry* entry = EntryOfKey(key)) text += entry->name;
      } else {
        text += fragment.text();
      }
    }
  }
  return text;
}

// Replacing the text takes the entries out of the document but leaves their records, and it sets
// off onChange. The hint differs from typed text only in its format, so Text returns it too.
void CAutomatchRichEdit::ShowHint(const QString& hint) {
  setPlainText(hint);
  QTextCursor cursor(document());
  cursor.select(QTextCursor::Document);
  cursor.setCharFormat(m_cfHint);
  cursor.movePosition(QTextCursor::End);
  setTextCursor(cursor);
}

// With "ab", an entry and "cd", the entry stands at 2 and the text ends at 5. A caret at 4 gives
// start 3, end 5 and "cd"; a caret at 2, right before the entry, gives 0, 2 and "ab". A selection
// counts by its start.
QString CAutomatchRichEdit::GetCurrentSegment(int& start, int& end) const {
  const int selectionStart = textCursor().selectionStart();
  start = 0;
  // The character count includes the final paragraph separator, which is not part of the segment.
  end = document()->characterCount() - 1;
  for (const auto& [position, key] : EntryObjects()) {
    if (position < selectionStart) {
      start = position + 1;
    } else {
      end = position;
      break;
    }
  }
  QTextCursor segment(document());
  segment.setPosition(start);
  segment.setPosition(end, QTextCursor::KeepAnchor);
  return segment.selectedText();
}

bool CAutomatchRichEdit::InsertTextItem(const QString& name) {
  m_bNeedRegister = false;
  if (name.isEmpty()) return false;
  const QFontMetrics metrics(SharedFont(kEntryFont));
  auto item = std::make_unique<CImageItem>();
  item->ShowText(name, metrics.horizontalAdvance(name) + 6, metrics.height(), 2);
  // Counting up before use makes the first key 1, so no entry gets 0, which the readers take for
  // ordinary text. Keys are not reused.
  const std::int32_t key = ++m_nItemCounter;
  QTextCharFormat format = ImageItemFormat(key);
  format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
  // The label is stored before its character goes in, because the layout can ask the handler for
  // it during the insertion.
  m_objects[key] = std::move(item);
  QTextCursor cursor = textCursor();
  cursor.insertText(QString(kObjectCharacter), format);
  setTextCursor(cursor);
  // Without this, text typed next would take on the format of the object just inserted.
  setCurrentCharFormat(m_cfNormal);
  ensureCursorVisible();
  return true;
}

void CAutomatchRichEdit::InsertEntry(std::int32_t id, const QString& name, bool atCaret) {
  if (!atCaret) {
    int start = 0;
    int end = 0;
    GetCurrentSegment(start, end);
    QTextCursor segment(document());
    segment.setPosition(start);
    segment.setPosition(end, QTextCursor::KeepAnchor);
    // Selecting the segment makes the insertion below replace the typed query with the entry.
    setTextCursor(segment);
  }
  // The counter still holds the key that InsertTextItem has just given out. An empty name makes no
  // label and so no record.
  if (InsertTextItem(name)) m_vecEntries.push_back({m_nItemCounter, id, name});
}

std::vector<std::int32_t> CAutomatchRichEdit::GetMatchedIds() const {
  std::vector<std::int32_t> ids;
  // Going by the objects in the text, not by the records, leaves out entries the user has deleted.
  // A person entered twice is listed at the first place.
  for (const auto& [position, key] : EntryObjects()) {
    const AutomatchEntry* entry = EntryOfKey(key);
    if (entry && std::find(ids.begin(), ids.end(), entry->id) == ids.end())
      ids.push_back(entry->id);
  }
  return ids;
}

// Clipboard -----------------------------------------------------------------------------------

std::vector<SearchBoxPiece> CAutomatchRichEdit::SelectedPieces() const {
  const QTextCursor selection = textCursor();
  const int start = selection.selectionStart();
  const int end = selection.selectionEnd();
  std::vector<SearchBoxPiece> pieces;
  // The first position not yet covered by a piece. With "ab", an entry and "cd" all selected (0 to
  // 5), the entry at 2 first brings out "ab", then itself, and moves this to 3; the last call adds
  // "cd".
  int from = start;
  const auto addText = [&](int to) {
    if (to <= from) return;
    QTextCursor run(document());
    run.setPosition(from);
    run.setPosition(to, QTextCursor::KeepAnchor);
    pieces.push_back({false, 0, run.selectedText()});
  };
  for (const auto& [position, key] : EntryObjects()) {
    if (position < start) continue;
    if (position >= end) break;
    addText(position);
    // Moves past the object even when it has no record, so that its placeholder character does not
    // end up in a text piece.
    from = position + 1;
    if (const AutomatchEntry* entry = EntryOfKey(key))
      pieces.push_back({true, entry->id, entry->name});
  }
  addText(end);
  return pieces;
}

// QTextEdit calls this for both copy and cut. A selection with entries is offered in two forms,
// plain lines for other programs and the own type that keeps the ids; the caller takes over the
// returned object.
QMimeData* CAutomatchRichEdit::createMimeDataFromSelection() const {
  const std::vector<SearchBoxPiece> pieces = SelectedPieces();
  const bool entries =
      std::any_of(pieces.begin(), pieces.end(), [](const SearchBoxPiece& p) { return p.entry; });
  if (!entries) return QTextEdit::createMimeDataFromSelection();
  auto* mime = new QMimeData;
  mime->setText(SearchBoxPlainLines(pieces));
  mime->setData(kSearchBoxEntriesMime, SearchBoxEntryLines(pieces).toUtf8());
  return mime;
}

void CAutomatchRichEdit::OnCopy() {
  if (textCursor().hasSelection()) copy();
}

void CAutomatchRichEdit::OnCut() {
  if (textCursor().hasSelection()) cut();
}

void CAutomatchRichEdit::OnPaste() {
  if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData()) insertFromMimeData(mime);
}

void CAutomatchRichEdit::OnSelectAll() {
  selectAll();
}

bool CAutomatchRichEdit::canInsertFromMimeData(const QMimeData* source) const {
  return source && (source->hasFormat(kSearchBoxEntriesMime) || source->hasText());
}

void CAutomatchRichEdit::insertFromMimeData(const QMimeData* source) {
  // Entries and text only, never rich text.
  if (!source) return;
  // The own type goes first because it carries the ids; ordinary text runs through the same line
  // reader.
  if (source->hasFormat(kSearchBoxEntriesMime))
    PasteLines(QString::fromUtf8(source->data(kSearchBoxEntriesMime)));
  else if (source->hasText())
    PasteLines(source->text());
}

// Entries go in before the plain text, whatever their order in the lines. Without an
// isKnownContact function no entry is accepted, and its name can only be pasted as text.
void CAutomatchRichEdit::PasteLines(const QString& text) {
  QString plain;
  std::vector<SearchBoxPiece> entries;
  for (const SearchBoxPiece& piece : ReadSearchBoxLines(text)) {
    if (piece.entry && isKnownContact && isKnownContact(piece.id)) {
      entries.push_back(piece);
    } else if (plain.isEmpty()) {
      // Only the first line of text counts; a person the program does not know is text.
      plain = piece.text.trimmed();
    }
  }
  for (SearchBoxPiece& entry : entries) {
    // "name" becomes "name;", while "name;" stays as it is.
    if (!entry.text.endsWith(u';')) entry.text += u';';
    // The first insertion replaces the selection; each further one lands behind the entry before
    // it.
    InsertEntry(entry.id, entry.text, true);
  }
  if (plain.isEmpty()) return;
  QTextCursor cursor = textCursor();
  cursor.insertText(plain, m_cfNormal);
  setTextCursor(cursor);
}

// Keys, input method and menu -----------------------------------------------------------------

void CAutomatchRichEdit::keyPressEvent(QKeyEvent* event) {
  // Handled ahead of the base class so that the keys take the same path as the menu commands.
  // Ctrl+A is not among them and reaches QTextEdit.
  if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Copy) ||
      event->matches(QKeySequence::Cut)) {
    if (event->matches(QKeySequence::Paste))
      OnPaste();
    else if (event->matches(QKeySequence::Copy))
      OnCopy();
    else
      OnCut();
    event->accept();
    return;
  }
  const int key = event->key();
  const bool forwarded = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return ||
                         key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Escape;
  // The posted value is the Qt key number, not a Windows virtual key code, so the receiving window
  // has to compare it with Qt::Key values.
  if (forwarded && m_hCandidateWnd != HWND{})
    ::PostMessage(m_hCandidateWnd, WM_KEYDOWN, WPARAM(key), 1);
  // Accepting the event also keeps it from the parent widgets, so Esc here does not close a dialog
  // around the box.
  if (key == Qt::Key_Space || key == Qt::Key_Escape) {
    event->accept();
    return;
  }
  // One line: Enter and Tab belong to the holder.
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
    // An ignored key event is passed on by Qt to the parent widget.
    event->ignore();
    return;
  }
  // Typed text never takes the hint's grey nor an entry's format.
  if (!event->text().isEmpty()) setCurrentCharFormat(m_cfNormal);
  QTextEdit::keyPressEvent(event);
}

void CAutomatchRichEdit::inputMethodEvent(QInputMethodEvent* event) {
  // An event with an empty commit string only updates the composition and leaves list and format
  // alone. Committed text does not come through keyPressEvent, so the typing format has to be set
  // here too.
  if (!event->commitString().isEmpty()) {
    if (const HWND main = GetMainWindowHandle(); main != HWND{})
      ::PostMessage(main, kMsgSearchBoxNotice, kSearchBoxHideList, 0);
    setCurrentCharFormat(m_cfNormal);
  }
  QTextEdit::inputMethodEvent(event);
}

void CAutomatchRichEdit::OnCommand(int command) {
  switch (command) {
    case kCmdCut:
      OnCut();
      break;
    case kCmdCopy:
      OnCopy();
      break;
    case kCmdPaste:
      OnPaste();
      break;
    case kCmdSelectAll:
      OnSelectAll();
      break;
    default:
      break;
  }
}

void CAutomatchRichEdit::contextMenuEvent(QContextMenuEvent* event) {
  setFocus();
  const UINT selected = textCursor().hasSelection() ? 0 : MF_GRAYED;
  BCMenu menu(this);
  menu.AppendODMenu(QStringLiteral("剪切(&X)  Ctrl+X"), selected, kCmdCut);
  menu.AppendODMenu(QStringLiteral("复制(&C)  Ctrl+C"), selected, kCmdCopy);
  menu.AppendODMenu(QStringLiteral("粘贴(&V)  Ctrl+V"),
                    canInsertFromMimeData(QGuiApplication::clipboard()->mimeData()) ? 0 : MF_GRAYED,
                    kCmdPaste);
  menu.AppendODMenu(QStringLiteral("全选(&A)  Ctrl+A"), 0, kCmdSelectAll);
  const UINT command =
      TrackSkinPopupMenu(event->globalPos().x(), event->globalPos().y(), this, &menu);
  // The id is run here because TrackSkinPopupMenu posts a command only to an owner that is a CWnd.
  // It is 0 when the menu was closed without a choice.
  if (command) OnCommand(int(command));
  event->accept();
}

void CAutomatchRichEdit::focusInEvent(QFocusEvent* event) {
  // The base class goes first, so the holder's function runs after the editor has dealt with the
  // focus change; focusOutEvent keeps the same order.
  QTextEdit::focusInEvent(event);
  if (onSetFocus) onSetFocus();
}

void CAutomatchRichEdit::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  if (onKillFocus) onKillFocus();
}
