#pragma once
// The attachment upload worker: started once after sign-in, it takes the uploads that are
// due, sends each through its attachment-server connection and removes finished files from
// the file table. A failure that may pass is tried again after a growing pause, at most 20
// times; a local file that is gone or too large and the server's refusals 2 (size limit) and
// 3 (verification) are final: the upload is dropped and its row marked given up. Stop ends it
// within a second.

#include "AttachmentConnection.h"
#include "AttachmentWorkerSetup.h"
#include "Thread.h"

class CAttachmentSendThread : public CThread {
 public:
  explicit CAttachmentSendThread(AttachmentWorkerSetup setup) : m_setup(std::move(setup)) {}

 protected:
  void Run() override;
  void Stop() override;

 private:
  void Send(AttachmentSendItem entry);

  AttachmentWorkerSetup m_setup;
  AttachmentConnection m_connection;
};
