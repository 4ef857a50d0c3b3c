/*
 * Builds the task objects for sending a file or a folder, filling in both parties, the id, size,
 * path and direction. The caller adds the task to a transfer list, first passing it through
 * InConversation when it belongs to a group.
 */
#include "OutgoingTransferTasks.h"

std::shared_ptr<FileTransferTask> NewFileTask(std::uint32_t own, std::uint32_t peer,
                                              std::uint32_t id, std::int64_t size,
                                              const QString& path) {
  auto task = std::make_shared<FileTransferTask>();
  task->ownId = own;
  task->peerId = peer;
  task->fileId = id;
  // The size must not be negative: the cast would turn -1 into 2^64 - 1.
  task->size = static_cast<std::uint64_t>(size);
  task->path = path;
  task->direction = 1;
  return task;
}

std::shared_ptr<FolderTransferTask> NewFolderTask(std::uint32_t own, std::uint32_t peer,
                                                  std::uint32_t id, std::int64_t size,
                                                  const QString& path) {
  auto task = std::make_shared<FolderTransferTask>();
  task->ownId = own;
  task->peerId = peer;
  task->folderId = id;
  task->totalSize = static_cast<std::uint64_t>(size);
  task->folderPath = path;
  task->direction = 1;
  return task;
}
