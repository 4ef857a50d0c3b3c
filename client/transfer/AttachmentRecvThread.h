#pragma once
// The attachment download worker: started once after sign-in, it takes the downloads that are
// due, fetches each through its attachment-server connection and hands finished files to the
// file table, which tells the windows. A file the server does not hold yet (its sender may
// still be uploading it) is asked for again after a short pause that doubles, then, as after
// other failures, with a pause one second longer each time; a download that has used up its
// tries is shown as failed; code 10 drops the download. Stop ends it within a second (the
// queue's wait and the connection's receive wake at once).

#include "AttachmentConnection.h"
#include "AttachmentWorkerSetup.h"
#include "Thread.h"

class CAttachmentRecvThread : public CThread {
 public:
  explicit CAttachmentRecvThread(AttachmentWorkerSetup setup) : m_setup(std::move(setup)) {}

 protected:
  void Run() override;
  void Stop() override;

 private:
  void Fetch(AttachmentRecvEntry entry);
  // Queues the download again (absent: the server does not hold the file yet); one that has
  // used up its tries goes to the file table as given up.
  void Requeue(AttachmentRecvEntry entry, bool absent);

  AttachmentWorkerSetup m_setup;
  AttachmentConnection m_connection;
};
