#pragma once
// One folder moved peer to peer: the sender lists it once, announces every sub-folder (42,
// answered 43), then each file (44, answered 45) followed by its data parts and a 46, and ends
// with a 40; the receiver rebuilds the tree below its folder, each file through its ".part"
// name, and ends at 100 % on the 40. Every relative path it receives is confined to its folder.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "FolderTransferTask.h"

class PeerLink;

// The sender's listing: sub-folders before their contents, then the files with their sizes
// (full paths). Symbolic links are left out.
struct FolderFileList {
  std::uint64_t totalSize = 0;
  std::vector<QString> folders;
  std::vector<QString> files;
  std::vector<std::uint64_t> sizes;

  void Scan(const QString& folder);
};

// How a folder's thread reports; the posting one sends 3091 and 3090 (TransferPosts.h).
class FolderReport {
 public:
  virtual ~FolderReport() = default;
  virtual void Progress(std::int32_t percent, std::uint64_t bytes) = 0;
  virtual void Failed(const QString& text) = 0;
  // The receiver cannot take a file: tells the sender through the service (51).
  virtual void Refuse() = 0;
};

// Starts the folder's thread (discovery, then the data phase by direction and path).
void StartFolderTransfer(std::shared_ptr<FolderTransferTask> task);
// The data phase on an open path.
void RunFolderDataPhase(FolderTransferTask& task, PeerLink& link, bool windowed,
                        FolderReport& report);
