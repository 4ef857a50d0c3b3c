// The message view under the pointer: which item and which zone of it the pointer is on, the
// hand cursor, the clicks on voice, video and file items and on the history pictures, and the
// item tool bar over pictures with its commands.

#include <QMouseEvent>
#include <QScrollBar>

#include "DataLineStatements.h"
#include "GraffitiEdit.h"
#include "ImageItem.h"
#include "ImageItemHandler.h"
#include "MessageViewMessages.h"
#include "Percentage.h"
#include "RichEditCtrlEx.h"
#include "RichToolBar.h"
#include "ShowSrcPic.h"
#include "Wnd.h"

namespace {

// Has to match the kind that InsertFileItem writes into the records.
constexpr std::int32_t kFileItemKind = 6;

}  // namespace

// The item remembers its box in document coordinates; taking off the scroll offset gives viewport
// coordinates, in which the pointer is measured. A box drawn at 500 with the view scrolled by 300
// is at 200. An item not drawn yet has no box and cannot be hit.
std::optional<ItemBox> CRichEditCtrlEx::DrawnItemBox(int position) const {
  const CImageItem* item = ObjectAtPosition(position);
  if (!item || item->LastDrawnRect().isEmpty()) return std::nullopt;
  const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
  return ItemBox::FromRect(item->LastDrawnRect().toRect().translated(-scroll));
}

// Returns the position and a copy of the record. A result implies that the item has a drawn box,
// which is why the callers below dereference DrawnItemBox without a test.
std::optional<std::pair<int, MessageItem>> CRichEditCtrlEx::TableItemAt(
    const std::map<int, MessageItem>& table, QPoint point) const {
  if (table.empty()) return std::nullopt;
  const int c = cursorForPosition(point).position();
  // The character at the point, or the one before it when the point is on its right half.
  for (const int position : {c, c - 1}) {
    const auto found = table.find(position);
    if (found == table.end()) continue;
    const std::optional<ItemBox> box = DrawnItemBox(position);
    if (box && box->Contains(point)) return *found;
  }
  return std::nullopt;
}

// Returns -1 off any item, 0 on an item and 1 on the link zone of the history picture. The id is
// set for 0 and 1 and stays -1 otherwise. File items count as well, so callers that want pictures
// only must look at the kind.
int CRichEditCtrlEx::HitTestPictureItem(QPoint point, std::int32_t& id) const {
  id = -1;
  if (m_positionIndex.empty()) return -1;
  const int c = cursorForPosition(point).position();
  for (const int position : {c - 1, c}) {
    const auto found = m_positionIndex.find(position);
    // Both tables must know the item; the callers then look the id up in m_items without a further
    // check.
    if (found == m_positionIndex.end() || !m_items.contains(found->second)) continue;
    const std::optional<ItemBox> box = DrawnItemBox(position);
    if (!box || !box->Contains(point)) continue;
    id = found->second;
    if (id == m_historyLinkItemId && InHistoryLinkZone(*box, m_items.at(id).path, point)) return 1;
    return 0;
  }
  return -1;
}

// Covers the link picture, the header picture and the place just before the header: with the
// header at 12, a pointer whose cursor position is 11 counts too. A header position of 0 stands
// for no header.
bool CRichEditCtrlEx::IsOnHistoryPicture(QPoint point) const {
  std::int32_t id = -1;
  const int hit = HitTestPictureItem(point, id);
  if (hit == 1) return true;
  if (hit == 0) return id == m_historyLinkItemId || id == m_historyHeaderItemId;
  return m_historyHeaderPosition != 0 &&
         cursorForPosition(point).position() + 1 == m_historyHeaderPosition;
}

// Voice, video and file items -----------------------------------------------------------------

bool CRichEditCtrlEx::HoverOnClipOrFile(QPoint point) {
  // Returns true anywhere on a clip or file item, but asks for the hand only where a click does
  // something: the voice icon, the whole video, or the button of an unfinished file.
  if (const auto voice = TableItemAt(m_voiceByPosition, point)) {
    m_handCursor = InVoiceIconZone(*DrawnItemBox(voice->first), point);
    return true;
  }
  if (TableItemAt(m_videoByPosition, point)) {
    m_handCursor = true;
    return true;
  }
  if (const auto file = TableItemAt(m_filesByPosition, point)) {
    m_handCursor = file->second.finished == 0 &&
                   InFileButtonZone(*DrawnItemBox(file->first), m_fileButtonOffset, point);
    return true;
  }
  return false;
}

bool CRichEditCtrlEx::PressOnClipOrFile(QPoint point) {
  // Only notes what was pressed. The action waits for ReleaseOnClipOrFile, which compares with
  // these notes, so releasing the button elsewhere starts nothing.
  if (const auto voice = TableItemAt(m_voiceByPosition, point)) {
    if (InVoiceIconZone(*DrawnItemBox(voice->first), point)) {
      m_handCursor = true;
      m_pressedVoicePath = voice->second.path;
    }
    return true;
  }
  if (const auto video = TableItemAt(m_videoByPosition, point)) {
    m_handCursor = true;
    m_pressedVideoPath = video->second.path;
    return true;
  }
  if (const auto file = TableItemAt(m_filesByPosition, point)) {
    // Loaded on a press anywhere on the item, not just on its button, so the file commands have
    // the record.
    GetDataLineByFileId(m_currentFileRecord, std::uint32_t(file->second.fileId));
    if (file->second.finished == 0 &&
        InFileButtonZone(*DrawnItemBox(file->first), m_fileButtonOffset, point)) {
      m_handCursor = true;
      m_pressedFilePosition = file->first;
    }
    return true;
  }
  return false;
}

bool CRichEditCtrlEx::ReleaseOnClipOrFile(QPoint point) {
  // Acts only if the press was on the same item: voice and video are compared by path, a file by
  // its position.
  if (const auto voice = TableItemAt(m_voiceByPosition, point)) {
    if (InVoiceIconZone(*DrawnItemBox(voice->first), point)) {
      m_handCursor = true;
      if (m_pressedVoicePath == voice->second.path) {
        PlayOrStopVoice(voice->first, voice->second.path);
        m_pressedVoicePath.clear();
      }
    }
    return true;
  }
  if (const auto video = TableItemAt(m_videoByPosition, point)) {
    m_handCursor = true;
    if (m_pressedVideoPath == video->second.path) OpenVideo(video->second.path);
    m_pressedVideoPath.clear();
    return true;
  }
  if (const auto file = TableItemAt(m_filesByPosition, point)) {
    if (file->second.finished == 0 && file->first == m_pressedFilePosition &&
        InFileButtonZone(*DrawnItemBox(file->first), m_fileButtonOffset, point)) {
      m_handCursor = true;
      const std::int32_t fileId = file->second.fileId;
      // Erasing returns 1 if the transfer was running, so one call both tests and clears the mark:
      // a running file is stopped, another one is started and marked.
      if (m_fileStarted.erase(fileId)) {
        SetFileItemState(fileId, 0, true);
      } else {
        SetFileItemState(fileId, 1, true);
        m_fileStarted[fileId] = 1;
      }
      // No item has position -1, so the press is used up.
      m_pressedFilePosition = -1;
    }
    return true;
  }
  return false;
}

// Mouse handlers ------------------------------------------------------------------------------

void CRichEditCtrlEx::ApplyItemCursor(QPoint point) {
  // The hand is taken back only if it is showing and the pointer is not on a link; other cursor
  // shapes are left alone.
  if (m_handCursor)
    viewport()->setCursor(Qt::PointingHandCursor);
  else if (viewport()->cursor().shape() == Qt::PointingHandCursor && anchorAt(point).isEmpty())
    viewport()->setCursor(Qt::IBeamCursor);
}

void CRichEditCtrlEx::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // Cleared on each move; the tests below set it again where a hand belongs.
  m_handCursor = false;
  // The hit tests look items up by position, so a stale index has to be rebuilt before them.
  if (m_indexStale) {
    RebuildPositionIndex();
    m_indexStale = false;
  }
  if (HoverOnClipOrFile(point)) {
    // The tool bar serves pictures only.
    if (m_itemToolBar) m_itemToolBar->HideBar();
    SetHistoryLinkHover(0);
  } else if (m_keepPositionIndex) {
    UpdateItemToolBar(point, false);
  }
  QTextEdit::mouseMoveEvent(event);
  // Comes after the base class, which may set a cursor of its own.
  ApplyItemCursor(point);
}

void CRichEditCtrlEx::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  m_handCursor = false;
  // The base class does not see this press, so the selection stays as it was.
  if (event->button() == Qt::RightButton && IsOnHistoryPicture(point)) return;
  if (event->button() != Qt::LeftButton) return QTextEdit::mousePressEvent(event);
  // Drops the notes of the previous click before this one is examined; PressOnClipOrFile may load
  // the record again.
  m_currentFileRecord.filestate = 0;
  m_pressedItemId = -1;
  if (!PressOnClipOrFile(point)) {
    std::int32_t id = -1;
    const int hit = HitTestPictureItem(point, id);
    // Kept for the release, which takes the history link as clicked only if it ends on the same
    // item.
    if (hit >= 0) m_pressedItemId = id;
    // The history pictures do not reach the base class, so no text selection starts on them.
    if (hit == 1 || (hit == 0 && IsOnHistoryPicture(point))) return ApplyItemCursor(point);
    if (hit == -1 && IsOnHistoryPicture(point)) return;
  }
  QTextEdit::mousePressEvent(event);
  ApplyItemCursor(point);
}

void CRichEditCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  m_handCursor = false;
  if (event->button() == Qt::LeftButton && !ReleaseOnClipOrFile(point)) {
    std::int32_t id = -1;
    const int hit = HitTestPictureItem(point, id);
    // The press and the release must both be on the link picture, and the release in its link
    // zone.
    if (hit == 1 && id == m_historyLinkItemId && id == m_pressedItemId && m_owner != HWND{})
      ::PostMessage(m_owner, kMsgHistoryLinkClicked, 0, 0);
    // A release on the history pictures outside the link zone ends here, without link handling or
    // hiding the strip; one in the link zone carries on.
    if (hit != 1 && IsOnHistoryPicture(point)) return;
  }
  QTextEdit::mouseReleaseEvent(event);
  ApplyItemCursor(point);
  if (event->button() == Qt::LeftButton && !anchorAt(point).isEmpty()) OnLinkClicked(point);
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) HideStripAtEnd();
}

// On an item a double click opens it and does not reach the base class, which would select text.
// Pictures open when the tool bar is up, and file items open in a view of role 2; the history
// pictures do nothing.
void CRichEditCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::RightButton && IsOnHistoryPicture(point)) return;
  if (event->button() != Qt::LeftButton) return QTextEdit::mouseDoubleClickEvent(event);
  std::int32_t id = -1;
  const int hit = HitTestPictureItem(point, id);
  if (hit == 1 || (hit == 0 && IsOnHistoryPicture(point))) return;
  if (hit == 0) {
    if (m_itemToolBar && m_itemToolBar->IsShown()) {
      ::PostMessage(GetSafeHwnd(), kMsgItemCommand, CRichToolBar::kShowSource, 0);
    } else if (m_viewRole == 2 && m_items.at(id).kind == kFileItemKind) {
      // The record must be loaded first, because OnFileCommand acts on it and opens a file only in
      // state 2 or 3.
      GetDataLineByFileId(m_currentFileRecord, std::uint32_t(m_items.at(id).fileId));
      OnFileCommand(110);
    }
    return;
  }
  if (IsOnHistoryPicture(point)) return;
  QTextEdit::mouseDoubleClickEvent(event);
}

// The item tool bar -------------------------------------------------------------------------

void CRichEditCtrlEx::UpdateItemToolBar(QPoint point, bool samePosition) {
  // Decides for the pointer's place whether the bar shows, and where. Off the items, on file items
  // and on voice clips it is hidden; on the history link picture only the hand and the link's
  // hover state are set.
  if (!m_hoverReady || m_positionIndex.empty()) return;
  const int c = cursorForPosition(point).position();
  // A caller passing samePosition skips the work while the pointer stays at the same character;
  // mouse moves pass false and always go on.
  if (samePosition && c == m_hoverPosition) return;
  m_hoverPosition = c;
  std::int32_t id = -1;
  const int hit = HitTestPictureItem(point, id);
  const auto record = m_items.find(id);
  if (hit == -1 || record == m_items.end() || record->second.kind == kFileItemKind) {
    if (m_itemToolBar) m_itemToolBar->HideBar();
    SetHistoryLinkHover(0);
    return;
  }
  if (id == m_historyHeaderItemId) return SetHistoryLinkHover(0);
  if (id == m_historyLinkItemId) {
    m_handCursor = hit == 1;
    return SetHistoryLinkHover(hit == 1 ? 1 : 0);
  }
  EnsureItemToolBar();
  if (!m_itemToolBar) return;
  int position = -1;
  // The index leads from position to id, so finding the position means searching it; if an id
  // occurred twice the last place would win.
  for (const auto& [at, itemId] : m_positionIndex)
    if (itemId == id) position = at;
  const std::optional<ItemBox> box = DrawnItemBox(position);
  // A clip is recognised by the voice table or, failing that, by .wav in its path.
  if (!box || m_voiceByPosition.contains(position) ||
      record->second.path.contains(QStringLiteral(".wav"))) {
    m_itemToolBar->HideBar();
  } else {
    // The optional buttons are greyed out where the view's options do not allow them.
    m_itemToolBar->EnableButton(CRichToolBar::kAddEmoticon, m_allowAddEmoticon);
    m_itemToolBar->EnableButton(CRichToolBar::kGraffiti, m_allowGraffiti);
    // The item's box is in the viewport's coordinates; the bar lies on the view.
    const ItemBox inView{box->left + viewport()->x(), box->top + viewport()->y(),
                         box->right + viewport()->x(), box->bottom + viewport()->y()};
    // Leaves out the vertical scroll bar when it shows: a view 400 wide with a bar of 16 offers
    // 384.
    const int clientWidth =
        width() - (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0);
    const QPoint at = ItemToolBarPosition(rect(), clientWidth, inView, m_itemToolBar->size());
    // OnItemCommand reads this position to learn which picture a button is meant for, so it is set
    // even if the bar does not move.
    m_itemToolBar->m_nItemPosition = position;
    // Moves within the same picture give the same place, and the bar is not shown anew each time.
    if (!m_itemToolBar->IsShown() || m_itemToolBar->pos() != at)
      m_itemToolBar->ShowAt(at.x(), at.y());
  }
  SetHistoryLinkHover(0);
}

// Lists the pictures a viewer can step through, in the order of the embedded objects, without
// history pictures, voice clips and file items. The index tells where the given position is in
// that list: 2 for the third picture, -1 if it was left out.
QStringList CRichEditCtrlEx::PictureFiles(int position, int& index) const {
  QStringList files;
  index = -1;
  for (const auto& [at, id] : EmbeddedObjects()) {
    const auto record = m_items.find(id);
    if (!m_positionIndex.contains(at) || id == m_historyLinkItemId || id == m_historyHeaderItemId ||
        record == m_items.end() || record->second.path.contains(QStringLiteral(".wav")) ||
        record->second.kind == kFileItemKind)
      continue;
    files << record->second.path;
    if (at == position) index = int(files.size()) - 1;
  }
  return files;
}

void CRichEditCtrlEx::OnItemCommand(int command) {
  if (!m_keepPositionIndex || !m_itemToolBar) return;
  const int position = m_itemToolBar->m_nItemPosition;
  if (command == CRichToolBar::kShowSource) {
    int index = -1;
    const QStringList files = PictureFiles(position, index);
    if (!files.isEmpty()) OpenPictureViewer(files, index);
    return;
  }
  const auto found = m_positionIndex.find(position);
  // Goes from position to id to record; a gap at either step ends the command.
  const auto record = found == m_positionIndex.end() ? m_items.end() : m_items.find(found->second);
  if (record == m_items.end()) return;
  // The menu commands work on these fields, so they must hold the bar's picture and not that of an
  // earlier right click.
  m_menuPicturePath = record->second.path;
  m_menuPictureAnimated = record->second.animated;
  if (command == CRichToolBar::kAddEmoticon) {
    OnMenuCommand(static_cast<int>(ViewMenuCommand::kAddToEmoticons));
  } else if (command == CRichToolBar::kSaveAs) {
    OnMenuCommand(static_cast<int>(ViewMenuCommand::kSaveAs));
  } else if (command == CRichToolBar::kGraffiti) {
    if (!m_readOnly && position != -1) {
      // Selects the picture in an editable view, so that text or an item then inserted at the
      // caret takes its place.
      QTextCursor cursor = textCursor();
      cursor.setPosition(position);
      cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
      setTextCursor(cursor);
    }
    CGraffitiEdit editor(this);
    editor.SetSourceFile(m_menuPicturePath);
    editor.DoModal();
  }
}

// Progress of playing clips and running transfers (the view timer) -----------------------------

void CRichEditCtrlEx::UpdateItemProgress() {
  // Runs over files that have been started and have a known percentage, then over the clip
  // players. It changes records but adds and removes none in the position tables, so the walks
  // stay valid.
  for (auto& [position, record] : m_filesByPosition) {
    const auto percent = m_filePercent.find(record.fileId);
    if (percent == m_filePercent.end() || !m_fileStarted.contains(record.fileId)) continue;
    const std::int32_t id = ImageItemIdOf(CharFormatAt(position));
    if (CImageItem* item = ItemObject(id)) item->SetProgress(percent->second);
    // Finishing removes the started mark, so a completed file comes here once.
    if (percent->second >= 100) FinishFileItem(position, id, record);
  }
  for (auto player = m_players.begin(); player != m_players.end();) {
    const QString& path = player->first;
    const bool playing = player->second->IsPlaying();
    const auto length = m_clipDurations.find(path);
    // The same clip can stand at several places, so each item with this path is updated.
    for (const auto& [position, record] : m_voiceByPosition) {
      if (record.path != path) continue;
      CImageItem* item = ObjectAtPosition(position);
      if (!item) continue;
      // A player that has ended resets its items before it is erased below. While playing, a clip
      // with no known length, or one of zero, keeps its progress as it is.
      if (!playing)
        item->StopPlaying();
      else if (length != m_clipDurations.end() && length->second > 0)
        item->SetProgress(PercentOf(player->second->PositionMs(), length->second));
    }
    // Erasing invalidates the iterator and the path taken from it, so this comes last and goes on
    // with the iterator that erase returns.
    player = playing ? std::next(player) : m_players.erase(player);
  }
}
