/*
 * Turns a task's state into a heap record and hands its ownership to PostToWindow together with a
 * message and a target window. Two templates fill the records for file and folder tasks, while
 * offline uploads, whose record has no direction or peer, are filled separately. The target
 * depends on whether the transfer belongs to the data line and whether that window is currently
 * set. The window handle is the only state kept here.
 */
#include "TransferPosts.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "Percentage.h"
#include "PostQueue.h"
#include "TransferMessages.h"

namespace {

// Atomic because the transfer threads read it while the window's creation and destruction change
// it.
std::atomic<HWND> g_dataLineWindow{HWND{}};

// The id is passed in because file tasks call it fileId and folder tasks folderId.
template <typename Task>
std::unique_ptr<TransferProgress> Progress(std::int64_t bytesDone, std::int32_t percent,
                                           const Task& task, std::uint32_t id) {
  auto record = std::make_unique<TransferProgress>();
  record->kind = task.direction;
  record->ownId = task.ownId;
  record->peerId = task.peerId;
  record->fileId = id;
  record->percent = std::max(percent, 0);
  record->bytesDone = bytesDone;
  return record;
}

// Leaves code at 0; a caller that has one sets it on the returned record.
template <typename Task>
std::unique_ptr<TransferFailure> Failure(const QString& text, const Task& task, std::uint32_t id) {
  auto record = std::make_unique<TransferFailure>();
  record->kind = task.direction;
  record->ownId = task.ownId;
  record->peerId = task.peerId;
  record->fileId = id;
  record->text = text;
  return record;
}

}  // namespace

void SetDataLineWindow(HWND window) {
  g_dataLineWindow = window;
}
HWND GetDataLineWindow() {
  return g_dataLineWindow;
}

void PostTransferError(const QString& text, const FileTransferTask& task) {
  PostToWindow(GetMainWindowHandle(), kMsgTransferFailed, 0, Failure(text, task, task.fileId));
}

void PostTransferProgress(std::int64_t bytesDone, std::int32_t percent, const QString& text,
                          const FileTransferTask& task) {
  auto record = Progress(bytesDone, percent, task, task.fileId);
  record->text = text;
  // Read once, so the window tested below is the one posted to even if the handle is cleared
  // meanwhile.
  const HWND dataLine = GetDataLineWindow();
  // With ownId 7 and peerId 7 the data-line window is chosen if it is set; with peerId 8, or no
  // such window, the main window.
  const HWND window =
      task.ownId == task.peerId && dataLine != HWND{} ? dataLine : GetMainWindowHandle();
  PostToWindow(window, kMsgTransferProgress, 0, std::move(record));
}

void PostFolderError(const QString& text, const FolderTransferTask& task) {
  PostToWindow(GetMainWindowHandle(), kMsgFolderFailed, 0, Failure(text, task, task.folderId));
}

void PostFolderProgress(std::int32_t percent, std::int64_t bytesDone,
                        const FolderTransferTask& task) {
  PostToWindow(GetMainWindowHandle(), kMsgFolderProgress, 0,
               Progress(bytesDone, percent, task, task.folderId));
}

void PostFolderBytes(std::int64_t bytesDone, const FolderTransferTask& task) {
  PostFolderProgress(PercentOf(bytesDone, static_cast<std::int64_t>(task.totalSize)), bytesDone,
                     task);
}

namespace {

bool IsDataLine(const SessionRecord& task) {
  return task.kind >= 4 && task.kind <= 6;
}

std::unique_ptr<TransferFailure> OfflineSendFailure(const QString& text, const SessionRecord& task) {
  auto record = std::make_unique<TransferFailure>();
  // An upload is always sending, so kind is fixed at 1; peerId keeps its default 0.
  record->kind = 1;
  record->ownId = task.ownId;
  record->fileId = task.fileId;
  record->text = text;
  return record;
}

}  // namespace

void PostOfflineTransferError(const QString& text, std::int32_t code, const SessionRecord& task) {
  const HWND window = IsDataLine(task) ? GetDataLineWindow() : GetMainWindowHandle();
  // Reached with a null window by a data-line upload whose window is gone: the failure is dropped,
  // not redirected to the main window.
  if (window == HWND{}) return;
  auto record = OfflineSendFailure(text, task);
  record->code = code;
  PostToWindow(window, kMsgOfflineSendFailed, 0, std::move(record));
}

void PostOfflineSendError(const QString& text, const SessionRecord& task) {
  // Null both for an ordinary upload and for a data-line upload without its window, so both fall
  // back to the main window.
  const HWND dataLine = IsDataLine(task) ? GetDataLineWindow() : HWND{};
  PostToWindow(dataLine != HWND{} ? dataLine : GetMainWindowHandle(), kMsgOfflineSendFailed, 1,
               OfflineSendFailure(text, task));
}

void PostOfflineProgress(std::int32_t percent, std::int64_t bytesDone, const SessionRecord& task) {
  const HWND window = IsDataLine(task) ? GetDataLineWindow() : GetMainWindowHandle();
  if (window == HWND{}) return;
  auto record = std::make_unique<TransferProgress>();
  record->kind = 1;
  record->ownId = task.ownId;
  record->fileId = task.fileId;
  record->percent = std::max(percent, 0);
  record->bytesDone = bytesDone;
  PostToWindow(window, kMsgOfflineSendProgress, 0, std::move(record));
}

void PostOfflineReceiveError(const QString& text, std::int32_t code, const FileTransferTask& task) {
  // A FileTransferTask is recognised as the data line's by equal own and peer ids, whereas a
  // SessionRecord is by its kind.
  const HWND window = task.ownId == task.peerId ? GetDataLineWindow() : GetMainWindowHandle();
  if (window == HWND{}) return;
  auto record = Failure(text, task, task.fileId);
  record->code = code;
  PostToWindow(window, kMsgOfflineReceiveFailed, 0, std::move(record));
}
