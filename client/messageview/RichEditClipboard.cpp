// Copy, cut and paste of the message view, keeping its pictures and emoticons. Nothing pasted
// or dropped reaches Qt's own HTML import, which would read any local file a page names: HTML
// is read by ParseHtmlFragment, and only local files that decode as pictures are inserted.

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryFile>
#include <QUrl>

#include <atomic>
#include <map>

#include "AppPaths.h"
#include "ClipboardFormats.h"
#include "CompressThread.h"
#include "FileCopy.h"
#include "ImageItem.h"
#include "Log.h"
#include "MessageViewMessages.h"
#include "RichEditCtrlEx.h"
#include "RichEditOwnerCalls.h"
#include "SessionPaths.h"
#include "SharedPictures.h"
#include "ShellHelpers.h"
#include "Wnd.h"

namespace {

const QChar kObjectCharacter = QChar::ObjectReplacementCharacter;

EmoticonSet SystemEmoticons() {
  return {g_sharedPictures.emoticonCodes, g_sharedPictures.emoticonFiles};
}

EmoticonSet CustomEmoticons() {
  return {g_sharedPictures.customEmoticonCodes, g_sharedPictures.customEmoticonFiles};
}

// A pasted file counts as a picture only when it decodes as one.
bool DecodesAsPicture(const QString& path) {
  // A folder or missing path is refused before a reader opens it. canRead() looks at little more
  // than the format, so the picture is also read in full: a file with a good header and broken
  // data fails here.
  if (!QFileInfo(path).isFile()) return false;
  QImageReader reader(path);
  return reader.canRead() && !reader.read().isNull();
}

// The copies of the pictures that the HTML of one copy names, in the program's private
// temporary folder; the same picture is copied once per copy. A picture that cannot be copied
// is named at its own path.
class HtmlPictureCopies {
 public:
  QString CopyOf(const QString& path) {
    // A failed copy is remembered too, under the picture's own path, so a second use in the same
    // selection does not try again.
    const auto known = m_copies.find(path);
    if (known != m_copies.end()) return known->second;
    QString copy = path;
    const QString temp = GetTempFolder();
    if (!temp.isEmpty()) {
      const QString folder = temp + QStringLiteral("VantorixQTFile/");
      QDir().mkpath(folder);
      const QString suffix = QFileInfo(path).suffix();
      // The counter is shared by all instances and joined with the process id, so two running
      // programs do not choose the same name. In process 4120 the second copy of a .png ends in
      // "_4120_2.png".
      static std::atomic<int> counter{0};
      const QString target = folder + QStringLiteral("VantorixQ_%1_%2%3")
                                          .arg(QCoreApplication::applicationPid())
                                          .arg(++counter)
                                          .arg(suffix.isEmpty() ? QString() : u'.' + suffix);
      if (CopyToNewFile(path, target))
        copy = target;
      else
        LogInfo(u"picture not copied for the clipboard: %s\r\n", path);
    }
    m_copies.emplace(path, copy);
    return copy;
  }

 private:
  std::map<QString, QString> m_copies;
};

bool HasLocalFiles(const QMimeData& mime) {
  if (!mime.hasUrls()) return false;
  for (const QUrl& url : mime.urls())
    if (url.isLocalFile()) return true;
  return false;
}

// createMimeDataFromSelection writes the same UTF-8 bytes under both types, so it does not matter
// which is found; with neither, the result is empty.
QString OwnFormatText(const QMimeData& mime) {
  for (const QString& type : {kOwnClipboardUtf8Mime, kOwnClipboardMime})
    if (mime.hasFormat(type)) return QString::fromUtf8(mime.data(type));
  return {};
}

bool HasOwnFormat(const QMimeData& mime) {
  return mime.hasFormat(kOwnClipboardUtf8Mime) || mime.hasFormat(kOwnClipboardMime);
}

}  // namespace

// Copy and cut --------------------------------------------------------------------------------

std::vector<ClipboardItem> CRichEditCtrlEx::SelectionItems(int start, int end) const {
  const QString emoticonFolder = AppPaths::ProgramPath(QStringLiteral("skin/Emoticons/"));
  // Offsets count from the start of the selection: with 10 to 20 selected, an object at 13 gets
  // offset 3. EmbeddedObjects goes through the document in order, so the first position at or
  // behind the end stops the loop.
  std::vector<ClipboardItem> items;
  for (const auto& [position, id] : EmbeddedObjects()) {
    if (position < start) continue;
    if (position >= end) break;
    ClipboardItem item;
    item.offset = position - start;
    const auto record = m_items.find(id);
    // Voice items, the two history pictures and records of kind 6 still get an entry, but with no
    // path. Each object character in the selected text thus keeps its own entry, and the builders
    // can match the two by offset.
    const bool copied = record != m_items.end() && !m_voiceByPosition.contains(position) &&
                        id != m_historyLinkItemId && id != m_historyHeaderItemId &&
                        record->second.kind != 6;
    if (copied) {
      item.path = record->second.path;
      item.type = item.path.startsWith(emoticonFolder, Qt::CaseInsensitive)
                      ? ClipboardItem::Emoticon
                      : ClipboardItem::Picture;
    }
    items.push_back(std::move(item));
  }
  return items;
}

QMimeData* CRichEditCtrlEx::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  const std::vector<ClipboardItem> items =
      SelectionItems(cursor.selectionStart(), cursor.selectionEnd());
  // Without objects Qt's own data is enough. With them the selection is offered as the program's
  // XML, as HTML and as plain text, and the reader takes the richest form it knows.
  if (items.empty()) return QTextEdit::createMimeDataFromSelection();
  QString text = cursor.selectedText();
  // One character is exchanged for one, so the item offsets still point at the right places in the
  // text.
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  auto mime = std::make_unique<QMimeData>();
  const QByteArray xml = BuildClipboardXml(text, items, SystemEmoticons()).toUtf8();
  mime->setData(kOwnClipboardMime, xml);
  mime->setData(kOwnClipboardUtf8Mime, xml);
  HtmlPictureCopies copies;
  mime->setHtml(BuildClipboardHtml(text, items,
                                   [&copies](const QString& path) { return copies.CopyOf(path); }));
  mime->setText(BuildClipboardPlainText(text, items));
  // Qt's contract for this override passes the object on to the caller, and from there to the
  // clipboard or the drag.
  return mime.release();
}

void CRichEditCtrlEx::Copy() {
  // In this role the file itself is copied, as a URL, and the text is left alone. File states 0
  // and 1 or an empty name fall through to the ordinary copy of the selection.
  if (m_viewRole == 2) {
    const DataLineItem& record = m_currentFileRecord;
    if (record.filestate != 0 && record.filestate != 1 && !record.filename.isEmpty()) {
      auto mime = std::make_unique<QMimeData>();
      mime->setUrls({QUrl::fromLocalFile(record.filename)});
      QGuiApplication::clipboard()->setMimeData(mime.release());
      return;
    }
  }
  if (textCursor().hasSelection()) copy();
}

void CRichEditCtrlEx::Cut() {
  // Qt's cut() gets its data from createMimeDataFromSelection as well, so cut text carries the
  // same forms as copied text.
  if (textCursor().hasSelection()) cut();
}

// Paste ---------------------------------------------------------------------------------------

void CRichEditCtrlEx::PasteFromClipboard() {
  if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData()) PasteMime(*mime);
}

void CRichEditCtrlEx::PasteAsPlainText() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime || !mime->hasText()) return;
  QTextCursor cursor = textCursor();
  // textCursor() returns a copy. The edit goes into the document at once, but the view's caret
  // moves only when the cursor is set back.
  ReplaceWithinLimit(cursor, NormalizeLineBreaks(mime->text()));
  setTextCursor(cursor);
}

bool CRichEditCtrlEx::canInsertFromMimeData(const QMimeData* source) const {
  if (!source) return false;
  if (m_readOnly) return source->hasText();
  return HasOwnFormat(*source) || source->hasImage() || source->hasHtml() || source->hasText() ||
         (m_pasteFiles && HasLocalFiles(*source));
}

void CRichEditCtrlEx::insertFromMimeData(const QMimeData* source) {
  // Drops and the desktop's own pastes (the selection's middle button) come here.
  if (!source) return;
  if (!m_readOnly) {
    PasteMime(*source);
    return;
  }
  if (!source->hasText()) return;
  QTextCursor cursor = textCursor();
  ReplaceWithinLimit(cursor, NormalizeLineBreaks(source->text()));
  setTextCursor(cursor);
}

// The first case that fits takes the paste, and the order matters because one clipboard often
// holds several forms of the same content. The cases that return early do so before the edit block
// is opened, so its begin and end stay paired.
void CRichEditCtrlEx::PasteMime(const QMimeData& mime) {
  RichEditOwnerCalls& owner = RichEditOwnerCalls::Current();
  if (m_viewRole == 2 && m_owner != HWND{}) {
    // The owner does this paste by itself; the data passed in is not used.
    owner.PasteIntoDataLine(m_owner);
    return;
  }
  QTextCursor cursor = textCursor();
  if (m_noContextMenu || m_viewRole == 1) {
    if (mime.hasText()) ReplaceWithinLimit(cursor, NormalizeLineBreaks(mime.text()));
    setTextCursor(cursor);
    return;
  }
  if (m_pasteFiles && HasLocalFiles(mime)) {
    // The message carries no file names, it just tells the owner that files are to be pasted. In
    // other roles, or without an owner, the paste ends here with nothing inserted, even if the
    // clipboard also has text.
    if (m_viewRole == 0 && m_owner != HWND{}) ::PostMessage(m_owner, kMsgPasteFiles, 0, 0);
    return;
  }
  // Pictures go only into the input of a conversation, whose owner must be told of each one.
  // Elsewhere the program's own format and bitmaps insert nothing, and the rest is pasted as plain
  // text.
  const bool intoInput = m_owner != HWND{} && m_viewRole == 0;
  // One block for the whole paste: the document reports its change once, at the end, however many
  // pieces are inserted.
  cursor.beginEditBlock();
  // Tested first because a copy made by this view also carries HTML and plain text, which would
  // lose the emoticon records.
  if (HasOwnFormat(mime)) {
    m_skipNextChange = true;
    if (intoInput) PasteOwnFormat(cursor, OwnFormatText(mime));
  } else if (mime.hasImage()) {
    m_skipNextChange = true;
    if (intoInput) PasteBitmap(cursor, qvariant_cast<QImage>(mime.imageData()));
  } else if (!(intoInput && mime.hasHtml() && PasteHtml(cursor, mime.html())) && mime.hasText()) {
    // PasteHtml has already run in the condition above when it could. This point is reached when
    // there was no HTML to try, or when it held no usable picture and so inserted nothing.
    if (intoInput)
      PasteMatchedText(cursor, mime.text());
    else
      ReplaceWithinLimit(cursor, NormalizeLineBreaks(mime.text()));
  }
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}

// Text parts go in as they stand, without a search for shortcuts, since emoticons have elements of
// their own. An emoticon is recorded under its text with kind 0, another picture under its path
// with kind 1.
void CRichEditCtrlEx::PasteOwnFormat(QTextCursor& cursor, const QString& xml) {
  for (const OwnFormatElement& element : ParseClipboardXml(xml)) {
    switch (element.type) {
      case OwnFormatElement::Text:
        ReplaceWithinLimit(cursor, NormalizeLineBreaks(element.text));
        break;
      case OwnFormatElement::Emoticon:
        InsertPastedPicture(cursor, element.path, 0, element.text, false);
        break;
      default:
        InsertPastedPicture(cursor, element.path, 1, element.path, true);
        break;
    }
  }
}

void CRichEditCtrlEx::PasteBitmap(QTextCursor& cursor, const QImage& image) {
  if (image.isNull()) return;
  const QString userFolder = SessionPaths::UserFolder();
  if (userFolder.isEmpty()) return;
  const QString folder = userFolder + QStringLiteral("/screenpicture/");
  QDir().mkpath(folder);
  // A unique name: an earlier screen picture is never overwritten.
  QTemporaryFile file(
      folder + QStringLiteral("Screen_%1_XXXXXX.png").arg(QDateTime::currentSecsSinceEpoch()));
  // The message refers to the picture by its path, so the file must outlive this object. With
  // automatic removal off, the failure branch has to delete the file itself.
  file.setAutoRemove(false);
  if (!file.open() || !image.save(&file, "PNG")) {
    LogInfo(u"pasted picture not saved: %s\r\n", file.fileName());
    file.remove();
    return;
  }
  // Closing writes out what is still buffered; the size read below would otherwise be unreliable.
  file.close();
  const QString path = file.fileName();
  if (QFileInfo(path).size() <= 0) return;
  const std::int32_t id = InsertPictureAt(cursor, path);
  if (id) RichEditOwnerCalls::Current().AddInputItem(m_owner, id, 2, path);
}

bool CRichEditCtrlEx::PasteHtml(QTextCursor& cursor, const QString& html) {
  const HtmlFragment fragment = ParseHtmlFragment(html, DecodesAsPicture);
  // Nothing has been inserted yet, so the caller can still paste the clipboard's plain text
  // instead.
  if (fragment.pictureCount == 0) return false;
  for (const HtmlPart& part : fragment.parts) {
    switch (part.type) {
      case HtmlPart::Text:
        // Entities are decoded after the HTML has been split into parts, so "&lt;b&gt;" ends up as
        // the visible text "<b>" and is not taken for a tag.
        PasteMatchedText(cursor, DecodeHtmlEntities(part.text));
        break;
      case HtmlPart::LineBreak:
        ReplaceWithinLimit(cursor, QStringLiteral("\n"));
        break;
      default:
        InsertPastedPicture(cursor, part.text, 1, part.text, true);
        break;
    }
  }
  return true;
}

void CRichEditCtrlEx::PasteMatchedText(QTextCursor& cursor, const QString& pasted) {
  // What the limit cannot take is not looked at.
  const int length = document()->characterCount() - 1;
  // Selected text will be replaced and so counts as free. With a limit of 500, 500 characters
  // present and 20 of them selected, the first 20 pasted characters are used.
  const int room = m_textLimit - (length - (cursor.selectionEnd() - cursor.selectionStart()));
  if (room <= 0) return;
  const QString text = NormalizeLineBreaks(pasted.left(room));
  std::vector<EmoticonPiece> pieces;
  if (!MatchEmoticonShortcuts(text, SystemEmoticons(), CustomEmoticons(), pieces)) {
    ReplaceWithinLimit(cursor, text);
    return;
  }
  // The first insertion replaces the selection and the cursor then stands behind it, so the pieces
  // follow one another in order.
  for (const EmoticonPiece& piece : pieces) {
    if (piece.type == EmoticonPiece::Text)
      ReplaceWithinLimit(cursor, piece.content);
    else if (piece.type == EmoticonPiece::System)
      InsertPastedPicture(cursor, piece.content, 0, piece.shortcut, false);
    else
      InsertPastedPicture(cursor, piece.content, 1, piece.content, true);
  }
}

void CRichEditCtrlEx::InsertPastedPicture(QTextCursor& cursor, const QString& path, int kind,
                                          const QString& recorded, bool queue) {
  // InsertPictureAt puts a space into an editable view when a file is missing. Testing here first
  // leaves the text untouched.
  if (!DecodesAsPicture(path)) {
    LogInfo(u"pasted picture not inserted: %s\r\n", path);
    return;
  }
  const std::int32_t id = InsertPictureAt(cursor, path);
  if (!id) return;
  RichEditOwnerCalls& owner = RichEditOwnerCalls::Current();
  // The ticket is handed over before the item, so the owner already has it when it learns of the
  // picture.
  if (queue) owner.SetPackTicket(m_owner, CCompressThread::AddPicture(path));
  owner.AddInputItem(m_owner, id, kind, recorded);
}
