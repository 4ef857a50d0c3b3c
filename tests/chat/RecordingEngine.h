#pragma once
// The transfer engine of tests: registered for its lifetime, it records every thread the
// windows and handlers start instead of starting it.

#include <memory>
#include <vector>

#include "TransferEngine.h"

class RecordingEngine : public TransferEngine {
 public:
  RecordingEngine() { TransferEngine::Register(this); }
  ~RecordingEngine() override { TransferEngine::Register(nullptr); }
  void StartFile(std::shared_ptr<FileTransferTask> task) override { files.push_back(task); }
  void StartFolder(std::shared_ptr<FolderTransferTask> task) override { folders.push_back(task); }
  void StartOfflineSend(std::shared_ptr<SessionRecord> job) override { uploads.push_back(job); }
  void StartOfflineUpdate(std::shared_ptr<SessionRecord> job) override { updates.push_back(job); }
  void StartOfflineReceive(std::shared_ptr<FileTransferTask> task) override {
    downloads.push_back(task);
  }
  std::vector<std::shared_ptr<FileTransferTask>> files, downloads;
  std::vector<std::shared_ptr<FolderTransferTask>> folders;
  std::vector<std::shared_ptr<SessionRecord>> uploads, updates;
};
