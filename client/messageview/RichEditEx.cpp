/*
 * Runs a text box whose content moves in and out as formatted runs: SetRtf parses RTF into runs
 * and writes them through InsertRunsAt, while GetRtf and copying collect them again with Runs.
 * Paste, and the drops Qt delivers, end in insertFromMimeData, which chooses between RTF and plain
 * text. The format in m_charFormat is the base of each inserted run and, with m_useFixedFormat
 * set, the format of typed letters and digits, so SetTextFont belongs before the content is filled
 * in. Web addresses are marked when SetRtf runs and opened on a left click.
 */
#include "RichEditEx.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

#include "BCMenu.h"
#include "Colorref.h"
#include "Log.h"
#include "MessageCodes.h"
#include "RoleColours.h"
#include "ShellHelpers.h"

namespace {

const QStringList kRtfMimeTypes = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                   QStringLiteral("text/richtext")};

// The RTF text a clipboard or a drop holds; empty when none.
QString RtfOf(const QMimeData& mime) {
  // The first format present decides, even if its data is empty. Latin-1 maps each byte to one
  // character, so the parser sees the bytes unchanged.
  for (const QString& type : kRtfMimeTypes)
    if (mime.hasFormat(type)) return QString::fromLatin1(mime.data(type));
  return {};
}

bool IsAsciiLetterOrDigit(const QString& text) {
  // Arrow keys give no text and a composed input can give several characters; both fail here.
  if (text.size() != 1) return false;
  const char16_t c = text[0].unicode();
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

CRichEditEx::CRichEditEx(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  // Gives inserted runs a base format even before SetTextFont is called.
  m_charFormat = currentCharFormat();
}

// A twip is a twentieth of a point, so 210 gives 10.5 points. The effects are switched off
// explicitly because a merge changes only the properties the format holds; left out, existing bold
// or underline would stay.
void CRichEditEx::SetTextFont(const QString& face, int heightTwips, const QColor& colour) {
  QTextCharFormat format;
  format.setFontFamilies({face});
  format.setFontPointSize(heightTwips / 20.0);
  format.setForeground(colour);
  format.setFontWeight(QFont::Normal);
  format.setFontItalic(false);
  format.setFontUnderline(false);
  format.setFontStrikeOut(false);
  m_charFormat = format;
  QFont font = document()->defaultFont();
  font.setFamilies({face});
  font.setPointSizeF(heightTwips / 20.0);
  document()->setDefaultFont(font);
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) cursor.mergeCharFormat(format);
  // The cursor is a copy, so selecting the word under it leaves the user's own selection alone.
  cursor.select(QTextCursor::WordUnderCursor);
  cursor.mergeCharFormat(format);
  mergeCurrentCharFormat(format);
}

// Walks the paragraphs starting with the one that holds from, clips each fragment to the range up
// to but not including to, and joins neighbours of equal format. The result has no empty runs.
std::vector<RtfRun> CRichEditEx::Runs(int from, int to) const {
  std::vector<RtfRun> runs;
  const auto add = [&runs](const QString& text, const RtfCharFormat& format) {
    if (text.isEmpty()) return;
    if (!runs.empty() && runs.back().format == format)
      runs.back().text += text;
    else
      runs.push_back({text, format});
  };
  for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() < to;
       block = block.next()) {
    RtfCharFormat last;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int start = std::max(from, fragment.position());
      const int end = std::min(to, fragment.position() + fragment.length());
      if (start >= end) continue;
      const QTextCharFormat format = fragment.charFormat();
      RtfCharFormat rtf;
      const QStringList families = format.fontFamilies().toStringList();
      rtf.face = families.isEmpty() ? QString() : families.first();
      // Rounded half points: 10.5 points give 21. Zero stands for no size of its own, and
      // InsertRunsAt then keeps the typing size.
      rtf.halfPoints = format.fontPointSize() > 0 ? int(format.fontPointSize() * 2 + 0.5) : 0;
      if (format.foreground().style() != Qt::NoBrush) rtf.colour = format.foreground().color();
      rtf.bold = format.fontWeight() >= QFont::Bold;
      rtf.italic = format.fontItalic();
      rtf.underline = format.fontUnderline();
      rtf.strike = format.fontStrikeOut();
      add(fragment.text().mid(start - fragment.position(), end - start), rtf);
      last = rtf;
    }
    // A block's length counts its separator, so this is the separator's position. With ab and cd
    // as two paragraphs it is 2 for the first: a range ending at 2 yields ab, one ending at 3 adds
    // the line break. The last paragraph adds none.
    const int blockEnd = block.position() + block.length() - 1;
    if (block.next().isValid() && blockEnd >= from && blockEnd < to)
      add(QStringLiteral("\n"), last);
  }
  return runs;
}

// The edit block makes the insertion one undo step, and the first text put in replaces the
// selection. Since textCursor returns a copy, the caret has to be set afterwards.
void CRichEditEx::InsertRuns(const std::vector<RtfRun>& runs) {
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  InsertRunsAt(cursor, runs);
  cursor.endEditBlock();
  setTextCursor(cursor);
}

void CRichEditEx::InsertRunsAt(QTextCursor& cursor, const std::vector<RtfRun>& runs) {
  for (const RtfRun& run : runs) {
    // Each run starts again from the typing format, so nothing carries over from the run before.
    // Face, size and colour override it only when the run has them; the four effects are taken
    // from the run either way.
    QTextCharFormat format = m_charFormat;
    if (!run.format.face.isEmpty()) format.setFontFamilies({run.format.face});
    if (run.format.halfPoints > 0) format.setFontPointSize(run.format.halfPoints / 2.0);
    if (run.format.colour.isValid()) format.setForeground(run.format.colour);
    format.setFontWeight(run.format.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.format.italic);
    format.setFontUnderline(run.format.underline);
    format.setFontStrikeOut(run.format.strike);
    cursor.insertText(run.text, format);
  }
}

void CRichEditEx::SetRtf(const QString& rtf) {
  // New content, as the rich edit's stream-in gives it: nothing to undo. Emptying and filling
  // are one edit of the whole document, which the document's layout then lays out a screen at
  // a time as it is shown. The caret goes to the start while the edit is still open, so that
  // placing it asks for no layout of the end.
  const bool undo = isUndoRedoEnabled();
  // Switching undo off also drops the history kept so far, so the old content cannot come back
  // through undo.
  setUndoRedoEnabled(false);
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  clear();
  // Clearing can reset the caret's format, so the typing format is set again.
  setCurrentCharFormat(m_charFormat);
  InsertRunsAt(cursor, ReadRtf(rtf));
  MarkWebAddresses();
  setTextCursor(QTextCursor(document()));
  cursor.endEditBlock();
  setUndoRedoEnabled(undo);
}

QString CRichEditEx::GetRtf() const {
  // Runs does not copy the anchor, so a marked address goes out as underlined, coloured text and
  // SetRtf has to find it anew.
  return WriteRtf(Runs());
}

void CRichEditEx::MarkWebAddresses() {
  // The plain text swaps separators one for one, so an offset in the string is also a document
  // position.
  const QString text = toPlainText();
  for (const auto& [position, length] : FindWebAddresses(text)) {
    QTextCursor link(document());
    link.setPosition(position);
    link.setPosition(position + length, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(text.mid(position, length));
    format.setFontUnderline(true);
    format.setForeground(ColorFromRef(LinkColour()));  // every window's one link colour
    link.mergeCharFormat(format);
  }
}

// Clipboard -----------------------------------------------------------------------------------

void CRichEditEx::Paste() {
  if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData()) insertFromMimeData(mime);
}

QMimeData* CRichEditEx::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  auto mime = std::make_unique<QMimeData>();
  QString text = cursor.selectedText();
  // Qt joins the selected paragraphs with U+2029 instead of a newline.
  text.replace(QChar::ParagraphSeparator, u'\n');
  mime->setText(text);
  mime->setData(kRtfMimeTypes.first(),
                WriteRtf(Runs(cursor.selectionStart(), cursor.selectionEnd())).toLatin1());
  // Ownership passes to the caller.
  return mime.release();
}

bool CRichEditEx::canInsertFromMimeData(const QMimeData* source) const {
  // A null source, or one with HTML alone, is refused. RTF counts even with m_allowRtfPaste off,
  // because insertFromMimeData still takes it when there is no plain text.
  return source && (source->hasText() || !RtfOf(*source).isEmpty());
}

void CRichEditEx::insertFromMimeData(const QMimeData* source) {
  // Never Qt's HTML import, which would read any local file a page names.
  if (!source) return;
  const QString rtf = RtfOf(*source);
  // With m_allowRtfPaste off, plain text wins wherever the source offers it.
  if (!rtf.isEmpty() && (m_allowRtfPaste || !source->hasText())) {
    InsertRuns(ReadRtf(rtf));
  } else if (source->hasText()) {
    QTextCursor cursor = textCursor();
    cursor.insertText(NormalizeLineBreaks(source->text()), currentCharFormat());
    setTextCursor(cursor);
  }
  ensureCursorVisible();
}

// Keys, menu and links ------------------------------------------------------------------------

void CRichEditEx::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    if (!m_readOnly) Paste();
    // Accepted in a read-only box too, so the key does not travel on to the parent widget.
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Cut) && m_readOnly) {
    event->accept();
    return;
  }
  const QTextCursor before = textCursor();
  m_savedSelStart = before.selectionStart();
  m_savedSelEnd = before.selectionEnd();
  // Taken before the base class handles the key, since the insertion can change the caret's
  // format.
  const QTextCharFormat caretFormat = currentCharFormat();
  QTextEdit::keyPressEvent(event);
  if (m_readOnly || !IsAsciiLetterOrDigit(event->text())) return;
  const QTextCursor after = textCursor();
  if (after.position() < 1 || after.hasSelection()) return;
  QTextCursor typed(document());
  // The typed character lies just before the caret: typing at position 4 leaves the caret at 5,
  // and 4 to 5 is formatted. The format is replaced as a whole, not merged.
  typed.setPosition(after.position() - 1);
  typed.setPosition(after.position(), QTextCursor::KeepAnchor);
  typed.setCharFormat(m_useFixedFormat ? m_charFormat : caretFormat);
}

void CRichEditEx::OnCommand(int command) {
  switch (command) {
    case kCmdUndo:
      undo();
      break;
    case kCmdCut:
      // Checked here as well as in the menu, because OnCommand is public and can be called without
      // it.
      if (!m_readOnly) cut();
      break;
    case kCmdCopy:
      copy();
      break;
    case kCmdPaste:
      Paste();
      break;
    case kCmdSelectAll:
      selectAll();
      break;
    default:
      break;
  }
}

void CRichEditEx::contextMenuEvent(QContextMenuEvent* event) {
  setFocus();
  const bool selected = textCursor().hasSelection();
  const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
  BCMenu menu(this);
  menu.AppendODMenu(QStringLiteral("剪切(&T)"), selected && !m_readOnly ? 0 : MF_GRAYED, kCmdCut);
  menu.AppendODMenu(QStringLiteral("复制(&C)"), selected ? 0 : MF_GRAYED, kCmdCopy);
  menu.AppendODMenu(QStringLiteral("粘贴(&P)"), canInsertFromMimeData(clipboard) ? 0 : MF_GRAYED,
                    kCmdPaste);
  menu.AppendODMenu(QString(), MF_SEPARATOR, 0);
  menu.AppendODMenu(QStringLiteral("全选(&A)"), 0, kCmdSelectAll);
  const UINT command =
      TrackSkinPopupMenu(event->globalPos().x(), event->globalPos().y(), this, &menu);
  if (command) OnCommand(int(command));
  event->accept();
}

void CRichEditEx::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  // The base class has settled the selection by now, so a drag that ends on a link selects text
  // and does not open it.
  if (event->button() != Qt::LeftButton || textCursor().hasSelection()) return;
  const QString link = anchorAt(event->position().toPoint());
  if (link.isEmpty()) return;
  QString target = link;
  // An address without a scheme gets one for the browser; the test ignores letter case.
  if (target.startsWith(u"www.", Qt::CaseInsensitive)) target.prepend(QStringLiteral("http://"));
  if (!OpenWebUrl(target)) LogInfo(u"link not opened: %s\r\n", target);
}
