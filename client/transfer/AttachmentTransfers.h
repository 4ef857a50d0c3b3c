#pragma once
// The file transfer's side of what the connection code and the sign-in ask of it: received
// attachments are queued for download and recorded in the file table, pictures of a sent
// message are queued for upload, the message views ask the file table for a picture's state,
// and at sign-in the file table is loaded and the two attachment workers are made. The
// program registers one object for its whole run.

#include <memory>
#include <vector>

#include "AttachmentReceiver.h"
#include "AttachmentWorkerSetup.h"
#include "PictureUploadQueue.h"
#include "Thread.h"

class AttachmentTransfers : public AttachmentReceiver, public PictureUploadQueue {
 public:
  explicit AttachmentTransfers(AttachmentWorkerSetup setup = SignedInAttachmentSetup());
  // Registers this object as the attachment receiver and the picture upload queue.
  void Register();
  ~AttachmentTransfers() override;

  void QueueDownload(const AttachmentItem& item) override;
  void RecordFile(const QString& path, int direction, int fileKind, int state,
                  const QString& text) override;
  int FileState(const QString& path) override;
  void QueueUpload(const PictureUpload& upload) override;

  // At sign-in: loads the file table (which queues again the unfinished transfers) and makes
  // the download and the upload worker, not started yet.
  std::vector<std::unique_ptr<CThread>> MakeWorkers();

 private:
  AttachmentWorkerSetup m_setup;
  bool m_registered = false;
};
