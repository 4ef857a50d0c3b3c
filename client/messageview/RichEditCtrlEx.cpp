/*
 * Turns a QTextEdit into a message view or input box whose pictures, clips and labels are single
 * object characters. EmbedItem gives each item an id, keeps its object in m_objects and writes the
 * id into the character's format. Edits shift positions but not ids, so later passes walk
 * EmbeddedObjects to get from position to id and from there to the object and its record in
 * m_items. One timer animates what is on screen, stops itself when idle and is woken by scrolling,
 * resizing and changed content. Insertions work on a copied cursor, which has to be set back to
 * move the caret.
 */
#include "RichEditCtrlEx.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <atomic>

#include "AppPaths.h"
#include "AttachmentReceiver.h"
#include "AudioThread.h"
#include "Colorref.h"
#include "ImageItem.h"
#include "ImageItemHandler.h"
#include "Log.h"
#include "MessageViewMessages.h"
#include "RichContentInputing.h"
#include "RichContentTip.h"
#include "RichEditOwnerCalls.h"
#include "RichToolBar.h"
#include "RichViewWindow.h"
#include "RoleColours.h"
#include "SessionPaths.h"
#include "SharedPictures.h"
#include "ShellHelpers.h"
#include "TextColours.h"
#include "TextHelpers.h"

namespace {

// Item ids are unique across every view of the process.
std::atomic<std::int32_t> g_lastItemId{0};

QString SkinPicture(const char16_t* name) {
  return AppPaths::ProgramPath(QStringLiteral("skin/") + QString::fromUtf16(name));
}

const QChar kObjectCharacter = QChar::ObjectReplacementCharacter;

// Holds just the link properties. It is meant for merging, so the font and size of the text it is
// laid over stay as they are.
QTextCharFormat LinkFormat(const QString& target) {
  QTextCharFormat link;
  link.setAnchor(true);
  link.setAnchorHref(target);
  link.setFontUnderline(true);
  link.setForeground(ColorFromRef(LinkColour()));  // every window's one link colour
  return link;
}

EmoticonSet SystemEmoticons() {
  return {g_sharedPictures.emoticonCodes, g_sharedPictures.emoticonFiles};
}

EmoticonSet CustomEmoticons() {
  return {g_sharedPictures.customEmoticonCodes, g_sharedPictures.customEmoticonFiles};
}

// These pictures are fitted with a margin of 2 instead of 19, both on insertion and in
// RefitPictures.
bool IsHistoryPicture(const CImageItem& item) {
  return item.GetKind() == CImageItem::Kind::HistoryLink ||
         item.GetKind() == CImageItem::Kind::HistoryHeader;
}

}  // namespace

CRichEditCtrlEx::CRichEditCtrlEx(QWidget* parent)
    : QTextEdit(parent), m_window(std::make_unique<CRichViewWindow>(*this)) {
  // Showing views take thousands of insertions: no undo history is kept for them.
  setUndoRedoEnabled(false);
  setAcceptRichText(false);
  // The handler finds objects by id at the time it draws, so a character whose object is gone
  // gives null and not a dangling pointer.
  m_handler = new CImageItemHandler([this](std::int32_t id) { return ItemObject(id); }, this);
  document()->documentLayout()->registerHandler(kImageItemObjectType, m_handler);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // Remembered at each scroll because a later change of the range moves the maximum, after which
    // the value alone no longer tells whether the view was at its end.
    m_atEnd = value >= verticalScrollBar()->maximum();
    HideStripAtEnd();
    WakeViewTimer();
  });
  // Changed text may bring animated items or leave the view empty: the timer looks again.
  connect(document(), &QTextDocument::contentsChanged, this, [this] { WakeViewTimer(); });
  // The text's layout, and the scroll range with it, may catch up with a change only after the
  // change's turn of the event loop: a view that was at its end goes on to the new end then.
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
    if (m_atEnd && m_readOnly) verticalScrollBar()->setValue(maximum);
  });
  // Without tracking, Qt reports moves only while a button is held, and hovering over an item
  // would go unnoticed.
  viewport()->setMouseTracking(true);
}

CRichEditCtrlEx::~CRichEditCtrlEx() {
  // m_window still exists while this body runs, so the handle that was registered can be taken
  // back here.
  if (m_registered) {
    m_registered = false;
    UnregisterClipWindow(GetSafeHwnd());
  }
  ReleasePlayers();
  DestroyPopups();
  // The objects go before the document that draws them.
  m_objects.clear();
}

HWND CRichEditCtrlEx::GetSafeHwnd() const {
  return m_window->GetSafeHwnd();
}

bool CRichEditCtrlEx::SetTimer(UINT_PTR id, UINT periodMs) {
  // The period is kept because OnTimer stops an idle timer and WakeViewTimer must start it again
  // with the same value.
  if (id == kViewTimer) {
    m_timerPeriod = int(periodMs);
    m_viewTimerStarted = true;
  }
  return m_window->SetTimer(id, periodMs);
}

bool CRichEditCtrlEx::KillTimer(UINT_PTR id) {
  // A stop asked for from outside also clears the flag, so WakeViewTimer leaves the timer off
  // until SetTimer is called again.
  if (id == kViewTimer) m_viewTimerStarted = false;
  return m_window->KillTimer(id);
}

bool CRichEditCtrlEx::ViewTimerRunning() const {
  return m_window->HasTimer(kViewTimer);
}

// Cheap enough to call from any event: it does nothing while the timer runs or when nobody has
// started it.
void CRichEditCtrlEx::WakeViewTimer() {
  if (m_viewTimerStarted && !m_window->HasTimer(kViewTimer))
    m_window->SetTimer(kViewTimer, UINT(m_timerPeriod));
}

bool CRichEditCtrlEx::ViewTimerHasWork() const {
  // The pointer's moves over the view reach the item under it as mouse events, and the item
  // tool bar leaves by its own timer: a pointer at rest leaves the timer nothing to follow.
  // After the bar was put away (a wheel turn) the timer counts the ticks before it returns.
  return !m_hoverReady || !m_players.empty() || !m_fileStarted.empty();
}

CImageItem* CRichEditCtrlEx::ItemObject(std::int32_t id) const {
  const auto found = m_objects.find(id);
  return found == m_objects.end() ? nullptr : found->second.get();
}

// Positions come out in ascending order, which callers rely on to stop early. Two neighbouring
// objects have different ids and therefore different formats, so Qt keeps them in separate
// fragments and neither is missed.
std::vector<std::pair<int, std::int32_t>> CRichEditCtrlEx::EmbeddedObjects() const {
  std::vector<std::pair<int, std::int32_t>> objects;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (const std::int32_t id = ImageItemIdOf(fragment.charFormat()))
        objects.emplace_back(fragment.position(), id);
    }
  }
  return objects;
}

QTextCharFormat CRichEditCtrlEx::CharFormatAt(int position) const {
  QTextCursor cursor(document());
  // A cursor reports the format of the character before it, so it is placed one behind the
  // character asked about.
  cursor.setPosition(position + 1);
  return cursor.charFormat();
}

// Text and limits ---------------------------------------------------------------------------

bool CRichEditCtrlEx::ReplaceWithinLimit(QTextCursor& cursor, const QString& text) {
  // characterCount() includes the paragraph mark that ends every document, hence the 1. With a
  // limit of 1000, 990 characters present and 20 selected, the room is 1000 - (990 - 20) = 30.
  const int length = document()->characterCount() - 1;
  const int selected = cursor.selectionEnd() - cursor.selectionStart();
  const int room = m_textLimit - (length - selected);
  // With no room nothing changes, and a selection stays. True means that text went in, even if it
  // had to be cut to fit.
  if (room <= 0) return false;
  cursor.insertText(text.left(room), m_defaultFormat);
  return true;
}

bool CRichEditCtrlEx::ReplaceSelWithinLimit(const QString& text) {
  QTextCursor cursor = textCursor();
  const bool done = ReplaceWithinLimit(cursor, text);
  setTextCursor(cursor);
  return done;
}

// Returns true when the key has been dealt with. A false return hands it on to QTextEdit, as for a
// paste key in a read-only view.
bool CRichEditCtrlEx::HandleClipboardKey(QKeyEvent* event) {
  const bool paste = event->matches(QKeySequence::Paste) ||
                     (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier);
  if (paste) {
    if (m_readOnly) return false;
    // Nothing but plain text goes into the input of a conversation the user has left.
    if (m_viewRole == 0 && m_owner != HWND{} &&
        RichEditOwnerCalls::Current().HasLeftConversation(m_owner))
      PasteAsPlainText();
    else
      PasteFromClipboard();
    return true;
  }
  if (event->matches(QKeySequence::Copy)) {
    Copy();
    return true;
  }
  if (event->matches(QKeySequence::Cut) && !m_readOnly) {
    Cut();
    return true;
  }
  return false;
}

void CRichEditCtrlEx::keyPressEvent(QKeyEvent* event) {
  if (HandleClipboardKey(event)) {
    event->accept();
    return;
  }
  // Backspace and Enter carry control characters and the arrow keys no text at all. They go
  // straight to Qt, so a full input can still be edited.
  if (m_readOnly || event->text().isEmpty() || !event->text().at(0).isPrint()) {
    QTextEdit::keyPressEvent(event);
    return;
  }
  // Typed text takes the default format, within the text limit.
  const QTextCursor cursor = textCursor();
  const int length = document()->characterCount() - 1;
  // A full input swallows the key. If something is selected there is room again, and the typed
  // character replaces it.
  if (m_textLimit - (length - (cursor.selectionEnd() - cursor.selectionStart())) <= 0) {
    event->accept();
    return;
  }
  // Otherwise a character typed behind a link or a picture would take over that neighbour's
  // format.
  setCurrentCharFormat(m_defaultFormat);
  QTextEdit::keyPressEvent(event);
}

void CRichEditCtrlEx::inputMethodEvent(QInputMethodEvent* event) {
  // Text still being composed is not counted against the limit; it is measured when it is
  // committed.
  if (m_readOnly || event->commitString().isEmpty()) {
    QTextEdit::inputMethodEvent(event);
    return;
  }
  const QTextCursor cursor = textCursor();
  const int length = document()->characterCount() - 1;
  const int room =
      std::max(0, m_textLimit - (length - (cursor.selectionEnd() - cursor.selectionStart())));
  setCurrentCharFormat(m_defaultFormat);
  if (event->commitString().size() <= room) {
    QTextEdit::inputMethodEvent(event);
    return;
  }
  // The event cannot be shortened in place, so a new one carries the first characters that fit:
  // with room for 3, a commit of 5 loses its last 2. Even with no room it is delivered, so that
  // the composition ends properly.
  QInputMethodEvent within(event->preeditString(), event->attributes());
  within.setCommitString(event->commitString().left(room), event->replacementStart(),
                         event->replacementLength());
  QTextEdit::inputMethodEvent(&within);
}

// Message bodies ----------------------------------------------------------------------------

void CRichEditCtrlEx::AppendMessageBody(const QString& text, const KnownCodes& known,
                                        const QTextCharFormat& format) {
  // Both values are taken before the insertion, which changes the scroll range. A reader who has
  // scrolled up keeps the place; one at the end follows the new message.
  const bool follow = IsScrolledToBottom();
  const int kept = verticalScrollBar()->value();
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  InsertMessageBody(cursor, text, known, format);
  if (follow)
    ScrollToEnd();
  else
    verticalScrollBar()->setValue(kept);
}

void CRichEditCtrlEx::InsertMessageBody(QTextCursor& cursor, const QString& text,
                                        const KnownCodes& known, const QTextCharFormat& format) {
  // A clip code makes the whole message a clip. Other text goes in first as plain characters, is
  // then marked with links, and last has its picture codes replaced.
  if (const std::optional<ClipCode> clip = ReadClipCode(text, known.userFolder)) {
    InsertClip(cursor, *clip, format);
  } else {
    const QString body = NormalizeLineBreaks(text);
    const int start = cursor.position();
    cursor.insertText(body, format);
    // Web addresses in the text become links, as the rich edit's own detection made them.
    for (const auto& [position, length] : FindWebAddresses(body)) {
      // Marking a link changes the format but not the length, so positions within the body stay
      // valid. With the body starting at 120, an address at 5 with 18 characters covers 125 to
      // 143.
      QTextCursor link(document());
      link.setPosition(start + position);
      link.setPosition(start + position + length, QTextCursor::KeepAnchor);
      link.mergeCharFormat(LinkFormat(link.selectedText()));
    }
    // Follows the edits below: the body's end, where the cursor is left.
    QTextCursor end(document());
    // Qt moves this second cursor along with each edit. A body of 20 characters at 100 ends at
    // 120; once a code of 4 characters has become one object, it stands at 117.
    end.setPosition(cursor.position());
    const std::vector<CodeOccurrence> codes = FindMessageCodes(body, known);
    // From the last to the first, so that the earlier positions stay valid.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
      cursor.setPosition(start + code->position);
      cursor.setPosition(start + code->position + code->length, QTextCursor::KeepAnchor);
      // The selected code is replaced by the picture. If the file cannot be loaded the document is
      // not touched, and the code remains as readable text.
      InsertPictureAt(cursor, code->path);
    }
    cursor.setPosition(end.position());
  }
}

bool CRichEditCtrlEx::InsertVoiceOrVideoMessage(const QString& text) {
  const std::optional<ClipCode> clip = ReadClipCode(text, SessionPaths::UserFolder());
  // False leaves the document unchanged, so the caller can treat the text as an ordinary message.
  if (!clip) return false;
  QTextCursor cursor = textCursor();
  InsertClip(cursor, *clip, m_defaultFormat);
  setTextCursor(cursor);
  return true;
}

void CRichEditCtrlEx::InsertClip(QTextCursor& cursor, const ClipCode& clip,
                                 const QTextCharFormat& format) {
  cursor.insertText(clip.word, format);
  InsertClipItemAt(cursor, clip.path, clip.kind);
  cursor.insertText(QStringLiteral("\n"), format);
}

void CRichEditCtrlEx::ScrollToEnd() {
  // The layout is finished first, so that the scroll range counts the new text.
  document()->documentLayout()->documentSize();
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// Picture items -----------------------------------------------------------------------------

void CRichEditCtrlEx::RegisterForDownloads() {
  // Done with the first picture and not in the constructor, so a view that shows none does not
  // register. The flag prevents a second registration and tells the destructor to undo it.
  if (m_receivesDownloads && !m_registered) {
    m_registered = true;
    RegisterClipWindow(GetSafeHwnd());
  }
}

// A view that has not been laid out yet, or was shrunk to nothing, reports no width. The last
// known one is used then, so pictures are not fitted to zero.
int CRichEditCtrlEx::FitLimit() const {
  const int width = viewport()->width();
  return width <= 0 && m_lastClientWidth > 0 ? m_lastClientWidth : width;
}

std::int32_t CRichEditCtrlEx::EmbedItem(QTextCursor& cursor, std::unique_ptr<CImageItem> item) {
  // The first id is 1, which leaves 0 free to mean "no item" in return values and formats, and -1
  // for the history items.
  const std::int32_t id = ++g_lastItemId;
  m_lastItemId = id;
  const int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  if (m_keepPositionIndex && 0 <= start && start <= end) {
    // The object replaces end - start characters by one.
    if (end - start > 1) {
      // Five characters at 10 replaced by one object move an entry at 20 to 16. The shifted
      // entries are collected in a second map, so that they cannot collide with ones still to be
      // visited.
      std::map<int, std::int32_t> moved;
      for (auto it = m_positionIndex.upper_bound(start); it != m_positionIndex.end();) {
        moved.emplace(it->first - (end - start - 1), it->second);
        it = m_positionIndex.erase(it);
      }
      m_positionIndex.merge(moved);
    }
    m_positionIndex[start] = id;
  }
  QTextCharFormat format = ImageItemFormat(id);
  // Labels stand in the middle of the line's text, pictures on its base line.
  if (item->GetKind() == CImageItem::Kind::TextLabel)
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
  // The callback holds the id and not the item. If the item has been dropped by then, RepaintItem
  // finds nothing and returns.
  item->onChanged = [this, id] { RepaintItem(id); };
  // Stored before the character is inserted, because laying out the new character makes the
  // handler look the object up by its id.
  m_objects[id] = std::move(item);
  cursor.insertText(QString(kObjectCharacter), format);
  return id;
}

void CRichEditCtrlEx::RepaintItem(std::int32_t id) {
  const CImageItem* item = ItemObject(id);
  // An item that has not been drawn has no place on screen to refresh.
  if (!item || item->LastDrawnRect().isEmpty()) return;
  const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
  // The rectangle is in document coordinates. With the view scrolled down by 700, an item drawn at
  // 900 is refreshed at 200.
  viewport()->update(item->LastDrawnRect().toAlignedRect().translated(-scroll));
}

std::int32_t CRichEditCtrlEx::InsertPicture(const QString& path) {
  QTextCursor cursor = textCursor();
  const std::int32_t id = InsertPictureAt(cursor, path);
  setTextCursor(cursor);
  if (id) ensureCursorVisible();
  return id;
}

// Returns the new item's id, or 0 when no item was made. With 0 the text may still have changed,
// as an editable view gets a space in place of a missing or refused picture.
std::int32_t CRichEditCtrlEx::InsertPictureAt(QTextCursor& cursor, const QString& path) {
  RegisterForDownloads();
  QString shown = path;
  QString requested;
  bool placeholder = false;
  const int state = AttachmentReceiver::Current().FileState(path);
  if (state == 1) {
    // The wanted path is kept beside the skin picture shown meanwhile, so that OnPictureFetched
    // can find this item and load the real picture into it.
    if (m_receivesDownloads) requested = path;
    shown = SkinPicture(m_receivesDownloads ? u"downpic.gif" : u"null.gif");
    placeholder = true;
  } else if (state == 3) {
    shown = SkinPicture(u"null.gif");
    placeholder = true;
  }
  if (!placeholder && !QFileInfo::exists(shown)) {
    // A picture named with a folder of another computer may lie in this user's folders.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const std::optional<QString> name =
        cut >= 0 ? ConfineFileName(path.mid(cut + 1)) : std::nullopt;
    const QString userFolder = SessionPaths::UserFolder();
    if (name && !userFolder.isEmpty()) {
      // The folder for received pictures comes first, so it wins when both hold a file of that
      // name.
      for (const char16_t* folder : {u"/recvpic/", u"/sendpic/"}) {
        const QString candidate = userFolder + QString::fromUtf16(folder) + *name;
        if (QFileInfo::exists(candidate)) {
          shown = candidate;
          break;
        }
      }
    }
  }
  if (!placeholder && !QFileInfo::exists(shown)) {
    // An input gets a space where the picture would have been, a read-only view a placeholder, so
    // that a reader still sees that something belongs there.
    if (!m_readOnly) {
      ReplaceWithinLimit(cursor, QStringLiteral(" "));
      return 0;
    }
    shown = SkinPicture(u"null.gif");
    placeholder = true;
  }
  if (!placeholder && m_limitPictureSize) {
    const QFileInfo info(shown);
    // A folder counts as size 0 and is refused like an empty file. The tip is shown just for
    // pictures that are too large.
    const qint64 size = info.isFile() ? info.size() : 0;
    if (size <= 0 || size > kMaxInputPictureBytes) {
      ReplaceWithinLimit(cursor, QStringLiteral(" "));
      if (size > kMaxInputPictureBytes && m_viewRole == 0 && m_owner != HWND{})
        RichEditOwnerCalls::Current().ShowNoShakeTip(
            m_owner, QStringLiteral("图片大小超过5M，请采用传送文件的方式发送。"));
      return 0;
    }
  }
  auto item = std::make_unique<CImageItem>();
  if (!item->LoadFile(shown)) {
    LogInfo(u"picture not shown: %s\r\n", shown);
    return 0;
  }
  // Read before the picture is fitted, so the record keeps its own size and not the size on
  // screen.
  const PictureInfo info = item->GetPictureInfo();
  // Pictures stay 19 pixels narrower than the view: 400 gives 381. RefitPictures and
  // OnPictureFetched subtract the same margin, and the three must agree or a picture would change
  // size on the next resize.
  if (m_fitPictures) item->FitToWidth(FitLimit() - 19);
  const std::int32_t id = EmbedItem(cursor, std::move(item));
  if (m_receivesDownloads && !requested.isEmpty()) m_pendingPictures[id] = requested;
  // The record names the file really shown. For a placeholder that is the skin picture, until
  // OnPictureFetched replaces the record.
  m_items[id] = MessageItem{shown, info.width, info.height, std::uint8_t(info.animated ? 1 : 0)};
  return id;
}

void CRichEditCtrlEx::InsertLocalPicture(const QString& path, bool link) {
  if (!QFileInfo::exists(path)) return;
  auto item = std::make_unique<CImageItem>();
  const bool loaded = link ? item->LoadLinkPicture(path, 200) : item->LoadHeaderPicture(path, 200);
  if (!loaded) return;
  const PictureInfo info = item->GetPictureInfo();
  if (m_fitPictures) item->FitToWidth(FitLimit() - 2);
  QTextCursor cursor = textCursor();
  const std::int32_t id = EmbedItem(cursor, std::move(item));
  setTextCursor(cursor);
  if (link) {
    // One link picture and one header picture are remembered. Inserting another makes the new one
    // current, and the hover state starts again from 0.
    m_historyLinkItemId = id;
    m_historyLinkHover = 0;
  } else {
    m_historyHeaderItemId = id;
  }
  m_items[id] = MessageItem{path, info.width, info.height, std::uint8_t(info.animated ? 1 : 0)};
}

void CRichEditCtrlEx::OnPictureFetched(const QString& path, bool arrived) {
  const bool atBottom = IsScrolledToBottom();
  // One picture may be awaited by several items, for instance when it was sent twice. All of them
  // are served in one pass, and the walk through the document supplies the position that each
  // redraw needs.
  std::set<std::int32_t> waiting;
  for (const auto& [id, requested] : m_pendingPictures)
    if (requested == path) waiting.insert(id);
  if (waiting.empty()) return;
  bool loaded = false;
  for (const auto& [position, id] : EmbeddedObjects()) {
    if (!waiting.contains(id)) continue;
    CImageItem* item = ItemObject(id);
    if (!item) continue;
    if (arrived) item->SetMaxWidth(FitLimit() - 19);
    const QString shown = arrived ? path : SkinPicture(u"null.gif");
    PictureInfo info;
    // If the file cannot be loaded, the item's record stays as it was and the text is not laid out
    // again for it.
    if (!item->LoadFileWithInfo(shown, info)) continue;
    m_items[id] = MessageItem{shown, info.width, info.height, std::uint8_t(info.animated ? 1 : 0)};
    // The new picture usually has another size than the placeholder, so its character has to be
    // measured again.
    document()->markContentsDirty(position, 1);
    loaded = true;
  }
  // A view that was at its end follows the grown content; one that was scrolled up is left where
  // the reader put it.
  if (atBottom && loaded) {
    ScrollToEnd();
    HidePopup();
  }
}

// Links, formats and typed emoticons --------------------------------------------------------

void CRichEditCtrlEx::SetAllCharFormat(const QTextCharFormat& format) {
  // Three places take the format: the text already there, the default for later insertions, and
  // the caret's current format for the next typed character.
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  all.mergeCharFormat(format);
  m_defaultFormat.merge(format);
  mergeCurrentCharFormat(format);
}

void CRichEditCtrlEx::SetSelectionLink() {
  QTextCursor cursor = textCursor();
  // The visible text itself becomes the link's reference. A target that differs from it is kept in
  // m_linksByPosition or m_linkTargets.
  cursor.mergeCharFormat(LinkFormat(cursor.selectedText()));
}

void CRichEditCtrlEx::InsertLink(const QString& text, const QString& target) {
  QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  // Keyed by where the link starts. ToggleLinkText looks the text up under this position and
  // shifts the later keys when the text grows or shrinks.
  m_linksByPosition[start] = target;
  cursor.insertText(text, m_defaultFormat);
  // Selects backwards over the text just inserted, because SetSelectionLink works on the view's
  // own selection. The caret is put behind the link afterwards.
  cursor.setPosition(start, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  SetSelectionLink();
  cursor.setPosition(start + int(text.size()));
  setTextCursor(cursor);
}

void CRichEditCtrlEx::AppendLink(const QString& text) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  const int start = cursor.position();
  cursor.insertText(text, m_defaultFormat);
  // Text that would open nothing stays plain. With no selection made, the caret is left at the end
  // and the link step below is passed over.
  if (LinkOpensSomething(text)) cursor.setPosition(start, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  if (cursor.hasSelection()) SetSelectionLink();
}

void CRichEditCtrlEx::DisableLink(int start, int end) {
  QTextCursor cursor(document());
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  QTextCharFormat grey;
  // A merge overwrites only the properties it contains, so the anchor and the underline must be
  // switched off explicitly; leaving them out would keep the link alive.
  grey.setAnchor(false);
  grey.setAnchorHref(QString());
  grey.setFontUnderline(false);
  grey.setForeground(ColorFromRef(kSecondaryTextColor));
  cursor.mergeCharFormat(grey);
  setTextCursor(cursor);
}

bool CRichEditCtrlEx::LinkOpensSomething(const QString& text) const {
  const QString word = text.trimmed();
  if (word == u"不再提醒" || word == u"详细" || word == u"收起") return true;
  if (!m_linkTargets.empty()) return m_linkTargets.contains(word);
  return IsWebUrl(word.startsWith(u"www.", Qt::CaseInsensitive) ? QStringLiteral("http://") + word
                                                                : word);
}

void CRichEditCtrlEx::OnLinkClicked(const QPoint& point) {
  const int at = cursorForPosition(point).position();
  // The link's characters around the point: the run of anchor characters of its block.
  const QTextBlock block = document()->findBlock(at);
  int start = at;
  int end = at;
  // A click on the right half of a character gives the position behind it. For a link at 10 to 14,
  // such a click on its last character gives 15, which is no anchor, so the search starts from 14.
  if (!CharFormatAt(at).isAnchor() && at > block.position()) start = end = at - 1;
  while (start > block.position() && CharFormatAt(start - 1).isAnchor())
    --start;
  // A block's length includes its closing paragraph mark, which the link must not take in.
  while (end < block.position() + block.length() - 1 && CharFormatAt(end).isAnchor())
    ++end;
  if (end <= start) return;
  QTextCursor cursor(document());
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  // ToggleClickedDetailLink compares these with the selection later, to be sure that it changes
  // the link that was clicked.
  m_clickedLinkStart = start;
  m_clickedLinkEnd = end;
  const QString text = cursor.selectedText().trimmed();
  if (text == u"不再提醒") {
    if (m_owner != HWND{}) ::PostMessage(m_owner, kMsgNotRemindClicked, 0, 0);
    return;
  }
  if (text == u"详细" || text == u"收起") {
    // Posted, not sent, so the owner changes the text after this click has been handled. The value
    // is 1 to open the details and 2 to close them.
    if (m_owner != HWND{})
      ::PostMessage(m_owner, kMsgDetailLinkClicked, text == u"详细" ? 1 : 2, 0);
    return;
  }
  QString target = text;
  if (!m_linkTargets.empty()) {
    const auto found = m_linkTargets.find(text);
    // With a target table in use, a text missing from it opens nothing and is not tried as an
    // address.
    target = found == m_linkTargets.end() ? QString() : found->second;
  }
  if (target.isEmpty()) return;
  if (target.startsWith(u"www.", Qt::CaseInsensitive)) target.prepend(QStringLiteral("http://"));
  if (!OpenWebUrl(target)) LogInfo(u"link not opened: %s\r\n", target);
}

QString CRichEditCtrlEx::GetTextAroundCaret(int& start, int& end) const {
  const QTextCursor cursor = textCursor();
  const int selectionStart = cursor.selectionStart();
  const int selectionEnd = cursor.selectionEnd();
  start = 0;
  // Stands for "no object behind the caret" and is cut down to the text's length below.
  end = 100'000'000;
  for (const auto& [position, id] : EmbeddedObjects()) {
    if (position < selectionStart) {
      start = position + 1;
    } else {
      end = position;
      break;
    }
  }
  // Looks at most 6 characters past the selection. With objects at 4 and 30 and the caret at 12,
  // the range is 5 to 18, so it contains no object.
  end = std::min(end, selectionEnd + 6);
  // The raw text has one character for each document position, so positions can be used directly
  // as indexes.
  QString text = document()->toRawText();
  end = std::min(end, int(text.size()));
  if (start >= end) return {};
  text = text.mid(start, end - start);
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

void CRichEditCtrlEx::keyReleaseEvent(QKeyEvent* event) {
  QTextEdit::keyReleaseEvent(event);
  // Shortcuts are replaced just in the input of a conversation, where an owner exists to record
  // the emoticons.
  if (m_readOnly || m_viewRole != 0 || m_owner == HWND{}) return;
  ReplaceTypedShortcuts();
}

void CRichEditCtrlEx::ReplaceTypedShortcuts() {
  int start = 0;
  int end = 0;
  const QString text = GetTextAroundCaret(start, end);
  if (text.isEmpty()) return;
  std::vector<EmoticonPiece> pieces;
  if (!MatchEmoticonShortcuts(text, SystemEmoticons(), CustomEmoticons(), pieces)) return;
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  // The whole stretch is removed and built again from its pieces, so text between two shortcuts
  // comes back as a piece of its own. The range holds no object, so no picture is lost by this.
  cursor.removeSelectedText();
  for (const EmoticonPiece& piece : pieces) {
    if (piece.type == EmoticonPiece::Text) {
      cursor.insertText(piece.content, m_defaultFormat);
      continue;
    }
    const std::int32_t id = InsertPictureAt(cursor, piece.content);
    // No item was made, so there is nothing for the owner to record.
    if (!id) continue;
    const bool system = piece.type == EmoticonPiece::System;
    // An emoticon of the system set is recorded by its shortcut, a custom one by the path of its
    // file.
    RichEditOwnerCalls::Current().AddInputItem(m_owner, id, system ? 0 : 1,
                                               system ? piece.shortcut : piece.content);
  }
  cursor.endEditBlock();
  setTextCursor(cursor);
}

// Timer and position index ------------------------------------------------------------------

void CRichEditCtrlEx::ResetItemTables() {
  m_items.clear();
  m_voiceByPosition.clear();
  m_videoByPosition.clear();
  m_linksByPosition.clear();
  m_filesByPosition.clear();
  m_fileStarted.clear();
  if (m_keepPositionIndex) m_positionIndex.clear();
  if (m_receivesDownloads) {
    m_pendingVoices.clear();
    m_pendingVideos.clear();
  }
  // Real ids begin at 1, so -1 cannot match an item.
  m_historyLinkItemId = -1;
  m_historyHeaderItemId = -1;
  m_animatedOnScreen.clear();
  m_objects.clear();
}

void CRichEditCtrlEx::OnTimer(UINT_PTR id) {
  if (id != kViewTimer) return;
  UpdateViewItems();
  // After HideItemToolBar three ticks have to pass before the tool bar may come back, so it does
  // not flicker while the wheel turns.
  if (!m_hoverReady && ++m_hoverTicks >= 3) m_hoverReady = true;
  // Goes to the window directly and not through KillTimer, which would clear m_viewTimerStarted
  // and keep WakeViewTimer from ever starting the timer again.
  if (!ViewTimerHasWork()) m_window->KillTimer(kViewTimer);
}

void CRichEditCtrlEx::UpdateViewItems() {
  if (mapToGlobal(QPoint(0, 0)).y() < 0) return;
  if (document()->isEmpty()) {
    // Catches text that was removed without ClearContent, for example by an edit, so that records
    // of vanished items do not linger.
    ResetItemTables();
    return;
  }
  UpdateItemProgress();
  if (m_keepPositionIndex) {
    // The pointer is asked for only while it is on the view; off it, the history link is not
    // hovered (the tool bar goes by its own timer).
    if (underMouse())
      UpdateItemToolBar(viewport()->mapFromGlobal(QCursor::pos()), true);
    else
      SetHistoryLinkHover(0);
  }
  // Only the blocks on screen are visited; items that left the screen stop animating, and a
  // hidden view has none on screen.
  const QAbstractTextDocumentLayout* layout = document()->documentLayout();
  const int top = verticalScrollBar()->value();
  const int bottom = top + viewport()->height();
  std::set<std::int32_t> onScreen;
  std::vector<std::int32_t> repaint;
  // Starts with the block at the upper edge and ends at the first one below the lower edge, so the
  // cost depends on the height of the view and not on the length of the conversation.
  for (QTextBlock block = cursorForPosition(QPoint(0, 0)).block(); isVisible() && block.isValid();
       block = block.next()) {
    const QRectF blockRect = layout->blockBoundingRect(block);
    if (blockRect.top() > bottom) break;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const std::int32_t itemId = ImageItemIdOf(fragment.charFormat());
      CImageItem* item = itemId ? ItemObject(itemId) : nullptr;
      const auto record = m_items.find(itemId);
      if (!item || record == m_items.end() || !record->second.animated) continue;
      const QTextLine line =
          block.layout()->lineForTextPosition(fragment.position() - block.position());
      const double lineTop = blockRect.top() + (line.isValid() ? line.y() : 0);
      const bool firstLine = line.isValid() && lineTop <= top && top < lineTop + line.height();
      // Pictures stand on the base line, so the top is the line's top plus its ascent minus the
      // height. With the line at 300, an ascent of 80 and a picture of 80, it is 300; scrolled to
      // 320, the picture is half out.
      const double itemTop = lineTop + (line.isValid() ? line.ascent() : 0) - item->Size().height();
      if (firstLine && itemTop < top) {
        // Half out at the top: still, and its visible part repainted.
        item->EnableAnimation(false);
        repaint.push_back(itemId);
        continue;
      }
      item->EnableAnimation(true);
      onScreen.insert(itemId);
    }
  }
  // What was animated at the last tick and is not on screen now is stopped. Its object may be gone
  // in the meantime, hence the null test.
  for (std::int32_t left : m_animatedOnScreen) {
    if (onScreen.contains(left)) continue;
    if (CImageItem* item = ItemObject(left)) item->EnableAnimation(false);
  }
  m_animatedOnScreen = std::move(onScreen);
  for (std::int32_t itemId : repaint)
    RepaintItem(itemId);
}

void CRichEditCtrlEx::RebuildPositionIndex() {
  if (!m_keepPositionIndex) return;
  // After an edit the stored positions are stale. They are derived anew from the document and
  // m_items, whose ids do not move.
  m_positionIndex.clear();
  m_filesByPosition.clear();
  m_voiceByPosition.clear();
  for (const auto& [position, id] : EmbeddedObjects()) {
    m_positionIndex[position] = id;
    if (const auto record = m_items.find(id); record != m_items.end()) {
      if (record->second.kind == 6)
        m_filesByPosition[position] = record->second;
      else if (record->second.path.contains(QStringLiteral(".wav")))
        m_voiceByPosition[position] = record->second;
    }
    if (id == m_historyHeaderItemId) m_historyHeaderPosition = position;
  }
}

int CRichEditCtrlEx::GetHistoryHeaderPosition() const {
  for (const auto& [position, id] : EmbeddedObjects())
    if (id == m_historyHeaderItemId) return position;
  // Position 0 is also the answer when there is no header picture.
  return 0;
}

void CRichEditCtrlEx::SetHistoryLinkHover(int state) {
  // Called at each tick, so an unchanged state returns before the document is walked.
  if (m_historyLinkItemId == -1 || state == m_historyLinkHover) return;
  m_historyLinkHover = state;
  for (const auto& [position, id] : EmbeddedObjects()) {
    // The walk also brings the index up to date for the objects before the link picture, and for
    // the picture itself.
    m_positionIndex[position] = id;
    if (id != m_historyLinkItemId) continue;
    if (CImageItem* item = ItemObject(id)) {
      item->SetProgress(state);
      item->Refresh();
    }
    break;
  }
}

// Scrolling, strips and upkeep --------------------------------------------------------------

bool CRichEditCtrlEx::IsScrolledToBottom() const {
  const QScrollBar* bar = verticalScrollBar();
  // Content that fits without scrolling counts as being at the bottom. The remembered flag covers
  // the moment when the range has grown and the view has not yet followed.
  return bar->maximum() <= bar->minimum() || bar->value() >= bar->maximum() ||
         (m_atEnd && m_readOnly);
}

void CRichEditCtrlEx::MoveCaretToFirstVisible() {
  const int kept = verticalScrollBar()->value();
  QTextCursor cursor = cursorForPosition(QPoint(2, 2));
  cursor.clearSelection();
  setTextCursor(cursor);
  // Setting the cursor can scroll the view to show the caret, so the old place is restored.
  if (verticalScrollBar()->value() != kept) verticalScrollBar()->setValue(kept);
}

void CRichEditCtrlEx::HideStripAtEnd() {
  if (IsScrolledToBottom()) HidePopup();
}

void CRichEditCtrlEx::wheelEvent(QWheelEvent* event) {
  // The bar is tied to an item that is about to move away under it. If there is nothing to scroll,
  // it may stay.
  if (verticalScrollBar()->maximum() > 0) HideItemToolBar();
  QTextEdit::wheelEvent(event);
  HideStripAtEnd();
}

void CRichEditCtrlEx::RefitPictures() {
  const int width = viewport()->width();
  for (const auto& [position, id] : EmbeddedObjects()) {
    CImageItem* item = ItemObject(id);
    if (!item || item->GetKind() == CImageItem::Kind::TextLabel) continue;
    const QSize before = item->Size();
    // Laying out is costly in a long conversation, so only pictures whose size really changed are
    // measured again. Labels keep their size at any width.
    if (item->FitToWidth(width - (IsHistoryPicture(*item) ? 2 : 19)) != before)
      document()->markContentsDirty(position, 1);
  }
}

void CRichEditCtrlEx::enterEvent(QEnterEvent* event) {
  QTextEdit::enterEvent(event);
  WakeViewTimer();
}

void CRichEditCtrlEx::showEvent(QShowEvent* event) {
  QTextEdit::showEvent(event);
  WakeViewTimer();
}

void CRichEditCtrlEx::hideEvent(QHideEvent* event) {
  QTextEdit::hideEvent(event);
  // Hiding needs one more tick as well: the timer then finds no item on screen and stops the
  // animations.
  WakeViewTimer();
}

void CRichEditCtrlEx::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  WakeViewTimer();
  // A view folded to nothing keeps its last width, which FitLimit falls back on.
  if (width() == 0 || height() == 0) return;
  const int clientWidth = viewport()->width();
  // A change of height alone leaves the pictures as they are.
  if (clientWidth != m_lastClientWidth) {
    m_lastClientWidth = clientWidth;
    if (m_fitPictures) RefitPictures();
  }
  if (m_newMessageStrip && m_newMessageStrip->m_bShown)
    m_newMessageStrip->setGeometry(NewMessageStripGeometry());
  if (m_inputTip && m_inputTip->m_bShown) m_inputTip->setGeometry(InputTipGeometry());
  m_inputTipShown = m_inputTip && m_inputTip->m_bShown;
}

QRect CRichEditCtrlEx::NewMessageStripGeometry() const {
  const QRect view = parentWidget() ? geometry() : rect();
  // QRect::bottom() is the last row inside, hence the 1. A view at 0 with height 300 has bottom
  // 299, so the strip starts at 274 and covers the last 26 rows of the view.
  return {view.left() - 4, view.bottom() + 1 - 26, viewport()->width() + 2, 26};
}

QRect CRichEditCtrlEx::InputTipGeometry() const {
  const QRect view = parentWidget() ? geometry() : rect();
  // Starts in the first row below the view, 300 for a view at 0 with height 300, so it hides no
  // text.
  return {view.left() - 4, view.bottom() + 1, view.width() + 5, 52};
}

// Made on first need and then kept. ShowNewMessageStrip does nothing until this has been called.
void CRichEditCtrlEx::EnsureNewMessageStrip() {
  if (m_newMessageStrip) return;
  m_newMessageStrip = std::make_unique<CRichContentTip>(this);
  m_newMessageStrip->m_hView = GetSafeHwnd();
  m_newMessageStrip->CreateHidden();
}

void CRichEditCtrlEx::ShowNewMessageStrip(int value, const QString& text) {
  if (!m_newMessageStrip) return;
  m_newMessageStrip->m_nSenderId = value;
  m_newMessageStrip->SetTipText(text);
  const QRect place = NewMessageStripGeometry();
  m_newMessageStrip->ShowAt(place.width(), place.y(), place.x());
}

void CRichEditCtrlEx::PlaceNewMessageStrip() {
  if (m_newMessageStrip && m_newMessageStrip->m_bShown && !viewport()->rect().isEmpty())
    m_newMessageStrip->setGeometry(NewMessageStripGeometry());
}

void CRichEditCtrlEx::HidePopup() {
  if (m_newMessageStrip && m_newMessageStrip->m_bShown) m_newMessageStrip->HideStrip();
}

void CRichEditCtrlEx::EnsureInputTip() {
  if (m_inputTip) return;
  m_inputTip = std::make_unique<CRichContentInputing>(this);
  m_inputTip->m_hView = GetSafeHwnd();
  m_inputTip->CreateHidden();
  m_inputTipShown = false;
}

void CRichEditCtrlEx::ShowInputTip(const QString& text) {
  if (!m_inputTip) return;
  m_inputTip->SetInputText(text);
  m_inputTip->ShowAt(InputTipGeometry());
  m_inputTipShown = true;
}

void CRichEditCtrlEx::PlaceInputTip() {
  if (!m_inputTip) return;
  // Skipped while the view has no area, since the place would be computed from a meaningless size.
  if (m_inputTip->m_bShown && !viewport()->rect().isEmpty())
    m_inputTip->setGeometry(InputTipGeometry());
  // The tip's own state is the truth, as it may have been hidden without this view being told; the
  // copy is brought in line here.
  m_inputTipShown = m_inputTip->m_bShown;
}

void CRichEditCtrlEx::HideInputTip() {
  if (!m_inputTip || !m_inputTip->m_bShown) return;
  m_inputTip->HideStrip();
  m_inputTipShown = false;
}

void CRichEditCtrlEx::EnsureItemToolBar() {
  if (m_itemToolBar) return;
  m_itemToolBar = std::make_unique<CRichToolBar>(this);
  m_itemToolBar->m_hOwner = GetSafeHwnd();
  m_itemToolBar->CreateHidden();
}

void CRichEditCtrlEx::HideItemToolBar() {
  if (m_itemToolBar && m_itemToolBar->IsShown()) m_itemToolBar->HideBar();
  // Reset even when no bar was showing, so that hovering starts afresh and OnTimer counts its
  // three ticks again.
  m_hoverReady = false;
  m_hoverPosition = -1;
  m_hoverTicks = 0;
}

void CRichEditCtrlEx::ToggleLinkText(int position, bool collapse) {
  const auto found = m_linksByPosition.find(position);
  if (found == m_linksByPosition.end()) return;
  QString detail = found->second;
  // One character replaces one, so closing computes the same length as opening did and removes
  // exactly what was inserted.
  detail.replace(u'>', u' ');
  const QString text = QStringLiteral("：") + detail;
  const int shift = int(text.size());
  QTextCursor cursor(document());
  // The detail text stands directly behind the link word, which is 2 characters long in both of
  // its forms.
  cursor.setPosition(position + 2);
  if (collapse) {
    cursor.setPosition(position + 2 + shift, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  } else {
    cursor.insertText(text, m_defaultFormat);
  }
  std::map<int, QString> moved;
  // Links further on move by the inserted length, the colon included. A detail of 30 characters
  // shifts by 31, so a link at 50 goes to 81 when opened and back to 50 when closed.
  for (auto it = m_linksByPosition.upper_bound(position); it != m_linksByPosition.end();) {
    moved.emplace(collapse ? it->first - shift : it->first + shift, std::move(it->second));
    it = m_linksByPosition.erase(it);
  }
  m_linksByPosition.merge(moved);
}

// Swaps the clicked word for its counterpart and opens or closes the detail behind it. The result
// is the growth of the document in characters, negative after closing, and 0 if the selection is
// no longer the clicked link.
int CRichEditCtrlEx::ToggleClickedDetailLink(bool expand) {
  QTextCursor cursor = textCursor();
  const int start = m_clickedLinkStart;
  const int end = m_clickedLinkEnd;
  if (!cursor.hasSelection() || cursor.selectionStart() != start || cursor.selectionEnd() != end)
    return 0;
  const int before = document()->characterCount();
  // Taken while the old word is still there, so that its replacement looks the same.
  const QTextCharFormat format = cursor.charFormat();
  const QString word = expand ? QStringLiteral("收起") : QStringLiteral("详细");
  cursor.insertText(word, format);
  ToggleLinkText(start, !expand);
  cursor.setPosition(start);
  cursor.setPosition(start + int(word.size()), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  SetSelectionLink();
  if (end - start == 2) {
    cursor.setPosition(start + int(word.size()));
    setTextCursor(cursor);
  }
  // Objects behind the link have moved with the text, so their stored positions must be renewed.
  RebuildPositionIndex();
  return document()->characterCount() - before;
}

void CRichEditCtrlEx::ClearContent() {
  // Players go first, while the items they belong to still exist; the tables are emptied once the
  // text no longer refers to them.
  ReleasePlayers();
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  all.removeSelectedText();
  ResetItemTables();
  // ResetItemTables leaves the awaited pictures alone. They are dropped here, so that a late
  // arrival finds no item waiting.
  if (m_receivesDownloads) m_pendingPictures.clear();
}

// The pointers become null, so the methods that show or place a popup do nothing until it is made
// again.
void CRichEditCtrlEx::DestroyPopups() {
  m_itemToolBar.reset();
  m_newMessageStrip.reset();
  m_inputTip.reset();
}
