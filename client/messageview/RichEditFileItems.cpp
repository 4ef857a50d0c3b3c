// The message view's file items (the data-line window): the card, the transfer state shown on
// the item and started or stopped from its button, and the file menu's commands.

#include <QUrl>

#include "DataLineStatements.h"
#include "FileItemCard.h"
#include "ImageItem.h"
#include "Log.h"
#include "MessageViewMessages.h"
#include "RichEditCtrlEx.h"
#include "ShellHelpers.h"
#include "ShellOpener.h"
#include "SkinFiles.h"
#include "Wnd.h"

namespace {

// ContextMenuInput compares with a literal 6 and the pointer code has a constant of its own; the
// three must agree.
constexpr std::int32_t kFileItemKind = 6;

// The start/stop button of the current skin.
QString OverlayPath() {
  return g_strSkinFolder + QStringLiteral("ole_process.png");
}

bool IsLineBreak(QChar c) {
  return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n' || c == u'\r';
}

}  // namespace

// Renders the card, loads it into an item and embeds that at the caret. Returns the item's id, or
// 0 when the card cannot be made or loaded; in that case neither the text nor the tables have
// changed.
std::int32_t CRichEditCtrlEx::InsertFileItem(const QString& path, std::int32_t fileId, int percent,
                                             std::int64_t size, std::int64_t time) {
  RegisterForDownloads();
  const QString card = RenderFileItemBitmap(path, size, time);
  auto item = std::make_unique<CImageItem>();
  if (card.isEmpty() || !item->LoadFileItem(card, OverlayPath(), kFileCardWidth, kFileCardHeight)) {
    LogInfo(u"插入图片发送失败1\r\n");
    return 0;
  }
  item->SetProgress(percent);
  QTextCursor cursor = textCursor();
  const std::int32_t id = EmbedItem(cursor, std::move(item));
  setTextCursor(cursor);
  const MessageItem record{path,          kFileCardWidth, kFileCardHeight,       0,
                           kFileItemKind, fileId,         percent >= 100 ? 1 : 0};
  // The table by id and the table by position hold separate copies of the record, so a later
  // change has to reach both.
  m_items[id] = record;
  m_filePercent[fileId] = percent;
  // The cursor now stands behind the item, so with the cursor at 11 the item is at 10.
  if (!cursor.hasSelection() && cursor.position() > 0)
    m_filesByPosition[cursor.position() - 1] = record;
  return id;
}

void CRichEditCtrlEx::SetItemProgressImage() {
  // Without file items there is no overlay to reload, so the walk over the embedded objects is
  // spared.
  if (m_filesByPosition.empty()) return;
  for (const auto& [position, id] : EmbeddedObjects()) {
    const auto record = m_items.find(id);
    CImageItem* item = ItemObject(id);
    if (item && record != m_items.end() && record->second.kind == kFileItemKind)
      item->SetOverlay(OverlayPath());
  }
}

// Finds the first embedded item of this file and stops it for action 0 or starts it for action 1.
// With notify set the owner window gets the file id and the action by a posted message. If no item
// matches, nothing is posted.
void CRichEditCtrlEx::SetFileItemState(std::int32_t fileId, int action, bool notify) {
  if (m_filesByPosition.empty()) return;
  for (const auto& [position, id] : EmbeddedObjects()) {
    const auto record = m_items.find(id);
    if (record == m_items.end() || record->second.kind != kFileItemKind ||
        record->second.fileId != fileId)
      continue;
    CImageItem* item = ItemObject(id);
    if (action == 0) {
      if (item) item->StopPlaying();
      SetFileItemAnimated(fileId, 0);
    } else if (action == 1) {
      if (item) item->StartPlaying();
      m_fileStarted[fileId] = 1;
      SetFileItemAnimated(fileId, 1);
    }
    if (notify) {
      if (item) item->Refresh();
      if (m_owner != HWND{}) ::PostMessage(m_owner, kMsgFileItemAction, WPARAM(fileId), action);
    }
    return;
  }
}

void CRichEditCtrlEx::MarkFileItemFinished(std::int32_t fileId) {
  // Both copies of the record are marked. The pointer code reads the one by position and offers
  // the button only while finished is 0.
  for (auto* table : {&m_items, &m_filesByPosition})
    for (auto& [key, record] : *table)
      if (record.kind == kFileItemKind && record.fileId == fileId) record.finished = 1;
}

void CRichEditCtrlEx::SetFileItemAnimated(std::int32_t fileId, std::uint8_t value) {
  for (auto* table : {&m_items, &m_filesByPosition})
    for (auto& [key, record] : *table)
      if (record.kind == kFileItemKind && record.fileId == fileId) record.animated = value;
  // The timer drives the progress display, so it is woken after a change.
  WakeViewTimer();
}

std::int32_t CRichEditCtrlEx::FileIdAtPosition(int position) const {
  const auto found = m_filesByPosition.find(position);
  return found == m_filesByPosition.end() ? 0 : found->second.fileId;
}

// Removes the item together with the text before it, back to and including the nearest line break.
// The search ends three characters before the item, so a break in the two characters directly
// before it does not count and the line above goes too. With the item at 300, characters 100 to
// 297 are searched; a break at 250 removes 250 to 300, and also 301 if that is a space.
void CRichEditCtrlEx::DeleteFileItemLine(std::int32_t fileId) {
  int at = -1;
  for (const auto& [position, record] : m_filesByPosition)
    if (record.fileId == fileId) at = position;
  if (at <= 2) return;
  // The raw text has one character for each document position, so its indexes serve as cursor
  // positions.
  const QString text = document()->toRawText();
  if (at >= text.size()) return;
  const int start = std::max(at - 200, 0);
  const QString range = text.mid(start, at - 2 - start);
  int lastBreak = -1;
  for (int i = int(range.size()) - 1; i >= 0; --i) {
    if (IsLineBreak(range.at(i))) {
      lastBreak = i;
      break;
    }
  }
  // No break within reach of a longer text leaves the line's start unknown, so nothing is removed.
  // Near the top the text's start serves instead.
  if (lastBreak < 0 && start != 0) return;
  const int from = lastBreak < 0 ? 0 : start + lastBreak;
  const int to = at + 1 < text.size() && text.at(at + 1) == u' ' ? at + 2 : at + 1;
  QTextCursor cursor(document());
  cursor.setPosition(from);
  cursor.setPosition(std::min(to, document()->characterCount() - 1), QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  // The text behind the cut has moved up, so the stored positions no longer fit.
  RebuildPositionIndex();
}

// Works on m_currentFileRecord, which the context menu, a press or a double click loads
// beforehand; its filestate of 0 means that no file is at hand.
void CRichEditCtrlEx::OnFileCommand(int command) {
  if (m_viewRole != 2) return;
  DataLineItem& record = m_currentFileRecord;
  if (record.filename.isEmpty()) return;
  switch (command) {
    case 110:
      if (record.filestate == 2 || record.filestate == 3) OpenWithDialog(record.filename);
      break;
    case 111: {
      // The later of the two kinds of slash ends the folder part, which keeps its slash.
      const qsizetype cut =
          std::max(record.filename.lastIndexOf(u'/'), record.filename.lastIndexOf(u'\\'));
      if (cut >= 0 &&
          !ShellOpener::Current().OpenUrl(QUrl::fromLocalFile(record.filename.left(cut + 1))))
        LogInfo(u"folder of file item %d not opened\r\n", static_cast<int>(record.fileid));
      break;
    }
    case 112:
      if (record.filestate == 0) break;
      if (m_owner != HWND{})
        ::PostMessage(m_owner, kMsgDataLineRecordDeleted, 0, LPARAM(record.fileid));
      DeleteFileItemLine(record.fileid);
      // Stops a second delete command from acting on the same record.
      record.filestate = 0;
      break;
    default:
      break;
  }
}

// UpdateItemProgress calls this at 100 percent with a reference into the position table it is
// walking, so only values in that table may change here, not its entries. The record is closed
// even if the card cannot be drawn.
void CRichEditCtrlEx::FinishFileItem(int position, std::int32_t id, MessageItem& record) {
  CImageItem* item = ItemObject(id);
  const QString card = RenderFileItemBitmap(record.path, 0, 0);
  if (item && !card.isEmpty() &&
      item->LoadFileItem(card, OverlayPath(), kFileCardWidth, kFileCardHeight)) {
    item->SetProgress(100);
    document()->markContentsDirty(position, 1);
  }
  record.animated = 0;
  // Without its started mark the file is passed over at the next timer run.
  m_fileStarted.erase(record.fileId);
  MarkFileItemFinished(record.fileId);
}
