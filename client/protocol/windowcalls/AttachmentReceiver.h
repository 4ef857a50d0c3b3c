#pragma once
// What the connection code asks of the file transfer (a higher subsystem) when a received
// message carries attachments: queue a download and record the file in the file table. The
// transfer subsystem installs its receiver at start-up; without one nothing is queued.

#include <QString>

#include <cstdint>

// One attachment to download: who sent it, its id, its kind and the local file.
struct AttachmentItem {
  std::uint32_t firstId = 0;   // the sender
  std::uint32_t secondId = 0;  // the attachment id
  std::uint32_t kind = 0;
  QString path;
};

class AttachmentReceiver {
 public:
  virtual ~AttachmentReceiver() = default;
  // Queues the download (the receive list's retry).
  virtual void QueueDownload(const AttachmentItem& item) = 0;
  // Records the file: direction 1 download, 2 upload; file kind 0 picture, 1 voice, 2 video.
  virtual void RecordFile(const QString& path, int direction, int fileKind, int state,
                          const QString& text) = 0;

  // The receiver in use, or null. Any thread.
  static AttachmentReceiver* Current();
  // Installs a receiver owned by the caller; null removes it.
  static void Install(AttachmentReceiver* receiver);
};
