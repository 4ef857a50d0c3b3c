#pragma once
// Where the windows start the transfer threads: the real engine starts the peer-to-peer file
// and folder threads and the offline-file threads; a test registers a stand-in that records
// what was started and posts progress and results itself. UI thread.

#include <memory>

#include "FileTransferTask.h"
#include "FolderTransferTask.h"
#include "SessionRecord.h"

class TransferEngine {
 public:
  virtual ~TransferEngine() = default;

  virtual void StartFile(std::shared_ptr<FileTransferTask> task);
  virtual void StartFolder(std::shared_ptr<FolderTransferTask> task);
  virtual void StartOfflineSend(std::shared_ptr<SessionRecord> job);
  virtual void StartOfflineUpdate(std::shared_ptr<SessionRecord> job);
  virtual void StartOfflineReceive(std::shared_ptr<FileTransferTask> task);

  // The registered engine, or the real one.
  static TransferEngine& Current();
  // Registers an engine owned by the caller, who registers null before it goes.
  static void Register(TransferEngine* engine);
};
