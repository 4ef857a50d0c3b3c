#pragma once
// The attachment-server connection a worker keeps between items: made when there is work and
// none is open (connect, then login with client code 9), dropped after a failure that leaves
// the stream in an unknown state. The worker's stop wakes a wait on it from another thread.

#include <memory>
#include <mutex>

#include "Attachment.h"
#include "FileServerLogin.h"
#include "TransferCancel.h"

class AttachmentConnection {
 public:
  // The open connection, or a new one connected and logged in; null on failure. On the
  // first attempt of an item (firstTry) a failure is logged with the worker's texts.
  CAttachment* Open(const FileServerLogin& login, bool firstTry, const char16_t* connectText,
                    const char16_t* loginText);
  void Drop();
  // Wakes the connection's waits for good (the worker is stopping). Any thread.
  void Stop() { m_stop.Cancel(); }

 private:
  std::unique_ptr<CAttachment> m_attachment;
  TransferCancel m_stop;
};
