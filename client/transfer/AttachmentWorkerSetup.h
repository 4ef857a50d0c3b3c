#pragma once
// What an attachment worker works with: the file table it reports to, the queue it drains
// (and refills on failure) and the attachment server with the login to use. The program's
// workers use the process-wide table and queues and the main connection's server and login.

#include <functional>

#include "AttachmentQueues.h"
#include "FileServerLogin.h"

class CFileDb;

struct AttachmentWorkerSetup {
  CFileDb& files;
  CAttachmentRecvList& downloads;
  CAttachmentSendList& uploads;
  std::function<FileServerLogin()> login;
};

// The process-wide table and queues with the signed-in user's attachment server.
AttachmentWorkerSetup SignedInAttachmentSetup();
