/*
 * Passes each start on to a free function that takes over the shared task, and hands out the
 * engine in use: the registered one, else a built-in one. Registration is an atomic pointer
 * without ownership.
 */
#include "TransferEngine.h"

#include <atomic>

#include "FileTransfer.h"
#include "FolderTransfer.h"
#include "OfflineFileThreads.h"

namespace {

std::atomic<TransferEngine*> g_registered{nullptr};

}  // namespace

void TransferEngine::StartFile(std::shared_ptr<FileTransferTask> task) {
  StartFileTransfer(std::move(task));
}

void TransferEngine::StartFolder(std::shared_ptr<FolderTransferTask> task) {
  StartFolderTransfer(std::move(task));
}

void TransferEngine::StartOfflineSend(std::shared_ptr<SessionRecord> job) {
  OfflineFileSendThread(std::move(job));
}

void TransferEngine::StartOfflineUpdate(std::shared_ptr<SessionRecord> job) {
  OfflineFileUpdateThread(std::move(job));
}

void TransferEngine::StartOfflineReceive(std::shared_ptr<FileTransferTask> task) {
  OfflineFileRecvThread(std::move(task));
}

TransferEngine& TransferEngine::Current() {
  static TransferEngine real;
  // Loaded once, so a Register(nullptr) between the test and the dereference cannot turn the
  // result into a null reference.
  TransferEngine* registered = g_registered.load();
  return registered ? *registered : real;
}

void TransferEngine::Register(TransferEngine* engine) {
  g_registered.store(engine);
}
