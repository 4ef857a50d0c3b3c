#pragma once
// What the main window hands to the file transfer above it: offers, answers, progress and
// failures of files and folders sent between people or through the offline-file server. The
// file transfer registers its implementation when it exists (UpwardCalls.h). Every record
// belongs to the callee. UI thread.

#include <memory>

#include "TransferRecords.h"
#include "UpwardCalls.h"
#include "WinTypes.h"

class FileTransferCalls : public UpwardCalls<FileTransferCalls> {
 public:
  enum class FileEvent { Refused, Accepted, Offer, OfflineOffer, SwitchedToOffline };
  enum class FolderEvent { Offer, Refused, Accepted };
  enum class NoticeEvent { FileSent, OfflineFileSent };
  // Progress and failures carry plain numbers: the message, its wparam and lparam.
  enum class StateEvent {
    FileProgress,
    OfflineFileProgress,
    FileError,
    OfflineFileError,
    OfflineFileItemState,
    FolderError,
    FolderProgress
  };

  virtual void OnFile(FileEvent /*event*/, WPARAM /*wParam*/,
                      std::unique_ptr<FileOfferRecord> /*record*/) {}
  virtual void OnFolder(FolderEvent /*event*/, std::unique_ptr<FolderOfferRecord> /*record*/) {}
  virtual void OnFileNotice(NoticeEvent /*event*/, WPARAM /*wParam*/,
                            std::unique_ptr<FileNoticeRecord> /*record*/) {}
  virtual void OnFolderSentNotice(std::unique_ptr<FolderNoticeRecord> /*record*/) {}
  virtual void OnTransferState(StateEvent /*event*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {}
};
