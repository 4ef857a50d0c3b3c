// The offers and transfers of the conversation windows' file lists and transfer trees, as the
// main window's handlers reach them (ChatFileCalls).

#include "ChatDlg.h"
#include "ChatWindowsForMainWindow.h"
#include "TransferTree.h"

// A handle with no open window behind it makes Window return null, and the offer is then dropped
// without a report to the caller. A handler that must know whether the window is still there has
// to ask before it calls.
void ChatWindowsForMainWindow::AddIncomingFileItem(HWND window, std::uint32_t fileId,
                                                   const QString& path, std::int64_t size,
                                                   std::uint32_t senderId,
                                                   std::uint32_t receiverId, bool offline,
                                                   bool folder) {
  if (CChatDlg* dialog = Window(window))
    dialog->AddIncomingFileItem(fileId, path, size, senderId, receiverId, offline, folder);
}

// The folder flag alone picks the path. It is not compared here with the kind of the entry that
// fileId names, so the caller must pass the flag that belongs to the offer.
void ChatWindowsForMainWindow::AcceptIncoming(HWND window, std::uint32_t fileId, bool folder) {
  CChatDlg* dialog = Window(window);
  if (!dialog) return;
  if (folder) {
    dialog->AcceptIncomingFolder(fileId);
  } else {
    dialog->AcceptIncomingFile(fileId);
  }
}

// The item is named by file id, sender and receiver together, the same three values that
// RemoveFileItemByKey takes.
void ChatWindowsForMainWindow::PostFileItemState(HWND window, std::uint32_t fileId, int state,
                                                 std::uint32_t senderId,
                                                 std::uint32_t receiverId, const QString& text) {
  if (CChatDlg* dialog = Window(window))
    dialog->PostFileItemState(fileId, state, senderId, receiverId, text);
}

void ChatWindowsForMainWindow::ShowInterruptedFileItem(HWND window, std::uint32_t fileId,
                                                       std::uint32_t senderId,
                                                       std::uint32_t receiverId,
                                                       std::int64_t bytesOnDisk, int state) {
  if (CChatDlg* dialog = Window(window))
    dialog->ShowInterruptedFileItem(fileId, senderId, receiverId, bytesOnDisk, state);
}

// This goes to the dialog's UpdateFileListProgress, not to its UpdateFileProgress, which
// UpdateFileProgress below calls with a receiver and no sender.
void ChatWindowsForMainWindow::UpdateFileItemProgress(HWND window, std::uint32_t fileId,
                                                      std::uint32_t senderId,
                                                      std::uint32_t receiverId, int percent,
                                                      std::int64_t bytesDone,
                                                      const QString& text) {
  if (CChatDlg* dialog = Window(window))
    dialog->UpdateFileListProgress(fileId, senderId, receiverId, percent, bytesDone, text);
}

void ChatWindowsForMainWindow::RemoveFileItemByKey(HWND window, std::uint32_t fileId,
                                                   std::uint32_t senderId,
                                                   std::uint32_t receiverId) {
  if (CChatDlg* dialog = Window(window)) dialog->RemoveFileItemByKey(fileId, senderId, receiverId);
}

void ChatWindowsForMainWindow::SetFileItemResult(HWND window, std::uint32_t fileId, int result,
                                                 std::uint32_t receiverId) {
  if (CChatDlg* dialog = Window(window)) dialog->SetFileItemResult(fileId, result, receiverId);
}

void ChatWindowsForMainWindow::UpdateFileProgress(HWND window, std::uint32_t fileId,
                                                  std::uint32_t receiverId, int percent,
                                                  std::int64_t bytesDone, bool allReceivers) {
  if (CChatDlg* dialog = Window(window))
    dialog->UpdateFileProgress(fileId, receiverId, percent, bytesDone, allReceivers);
}

void ChatWindowsForMainWindow::FailOfflineReceivers(HWND window, std::uint32_t fileId) {
  if (CChatDlg* dialog = Window(window)) dialog->FailOfflineReceivers(fileId);
}

// Works on the transfer tree itself and needs the file id alone, unlike RemoveFileItemByKey, which
// also takes both parties.
void ChatWindowsForMainWindow::RemoveFileItem(HWND window, std::uint32_t fileId) {
  CChatDlg* dialog = Window(window);
  // A window can exist without a transfer tree, so both pointers are tested. The dialog comes
  // first because the second test reads through it.
  if (!dialog || !dialog->TransferTree()) return;
  const HTREEITEM root = dialog->TransferTree()->FindRoot(fileId);
  // An id without a root in the tree gives a null item. The test keeps that null from reaching
  // DeleteItem, so removing the same file twice does nothing the second time.
  if (root != HTREEITEM{}) dialog->TransferTree()->DeleteItem(root);
}

// There is no file id here: the call concerns the waiting offers of the whole window.
void ChatWindowsForMainWindow::RefuseWaitingOffers(HWND window) {
  if (CChatDlg* dialog = Window(window)) dialog->RefuseWaitingOffers();
}
