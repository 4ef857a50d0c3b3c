#pragma once
// A recording stand-in for the file transfer's attachment receiver: the downloads the routines
// queue and the files they record ("path|direction|file kind|state|text"), kept instead of
// fetched. Registered for its lifetime; the routines may call it on any thread, so a test that
// reads it while they run holds the mutex.

#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

#include "AttachmentReceiver.h"

class RecordingAttachments : public AttachmentReceiver {
 public:
  RecordingAttachments() { AttachmentReceiver::Register(this); }
  ~RecordingAttachments() override { AttachmentReceiver::Register(nullptr); }

  void QueueDownload(const AttachmentItem& item) override {
    std::lock_guard lock(mutex);
    queued.push_back(item);
  }
  void RecordFile(const QString& path, int direction, int fileKind, int state,
                  const QString& text) override {
    std::lock_guard lock(mutex);
    recorded.push_back(QStringLiteral("%1|%2|%3|%4|%5")
                           .arg(path)
                           .arg(direction)
                           .arg(fileKind)
                           .arg(state)
                           .arg(text));
  }

  std::mutex mutex;
  std::vector<AttachmentItem> queued;
  QStringList recorded;
};
