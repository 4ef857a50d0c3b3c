/*
 * Turns an announced offline file into a receiving task and hands it to the download thread, which
 * then shares ownership of it.
 */
#include "OfflineFileDownloads.h"

#include <QFileInfo>

#include <memory>

#include "ConnectionValues.h"
#include "OfflineFileThreads.h"

void OfflineFileDownloads::Download(const OfflineFileTask& offered) {
  auto task = std::make_shared<FileTransferTask>();
  task->ownId = OwnUserId;
  task->peerId = offered.firstId;
  task->fileId = offered.fileId;
  task->size = offered.size;
  task->path = offered.localPath;
  task->offeredName = QFileInfo(offered.localPath).fileName();
  // The announcement placed the file: its name is kept.
  task->nameChosen = 1;
  // Must be set, since a new task defaults to sending.
  task->direction = 0;
  OfflineFileRecvThread(std::move(task));
}
