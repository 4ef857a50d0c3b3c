#pragma once
// One folder moved peer to peer in one direction, kept in the folder list
// (FolderTransferList.h) and held by its thread as FileTransferTask is.

#include <QString>

#include <atomic>
#include <cstdint>

#include "TransferCancel.h"

struct FolderTransferTask {
  std::uint32_t ownId = 0;
  std::uint32_t peerId = 0;
  std::uint32_t folderId = 0;  // as the folder offer, accept and cancel requests carry it
  std::uint64_t totalSize = 0;
  // Sending: the local folder sent. Receiving: the local folder that receives the contents.
  QString folderPath;
  std::uint8_t direction = 1;  // 1 sending, 0 receiving
  std::uint8_t group = 0;
  std::uint32_t groupCreatorId = 0;
  std::uint32_t groupChatId = 0;
  std::atomic<bool> ended{false};  // set when the thread stops after a cancel
  // The peer cancelled, refused or switched to an offline file: later progress and failures
  // of the transfer are ignored.
  std::atomic<bool> peerEnded{false};
  TransferCancel cancel;
};
