#pragma once
// What the connection code asks of the file transfer (a higher subsystem) when a received
// message carries attachments: queue a download and record the file in the file table. The
// transfer subsystem registers its receiver at start-up (UpwardCalls.h); without one nothing
// is queued or recorded.

#include <QString>

#include <cstdint>

#include "UpwardCalls.h"

// One attachment to download: who sent it, its id, its kind and the local file.
struct AttachmentItem {
  std::uint32_t firstId = 0;   // the sender
  std::uint32_t secondId = 0;  // the attachment id
  std::uint32_t kind = 0;
  QString path;
  bool operator==(const AttachmentItem&) const = default;
};

class AttachmentReceiver : public UpwardCalls<AttachmentReceiver> {
 public:
  // Queues the download (the receive list's retry). Without a registered receiver the
  // attachment is logged as not fetched.
  virtual void QueueDownload(const AttachmentItem& item);
  // Records the file: direction 1 download, 2 upload; file kind 0 picture, 1 voice, 2 video.
  virtual void RecordFile(const QString& /*path*/, int /*direction*/, int /*fileKind*/,
                          int /*state*/, const QString& /*text*/) {}
  // The state of the file in the file table: 0 no record, 1 being fetched, 3 fetching
  // failed. Without a registered receiver there is no record.
  virtual int FileState(const QString& /*path*/) { return 0; }
};
