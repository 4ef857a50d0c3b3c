#pragma once
// Where a file server is and who signs in there: the attachment and offline-file servers take
// the account and the password digest of the sign-in. The digest is what the sign-in itself
// sends, so it travels as the protocol has it.

#include <QString>

#include "ServerTable.h"

struct FileServerLogin {
  ServerEndpoint server;
  QString account;
  QString digest;
  bool online = false;  // the client is connected to the service
};

// The attachment server (route entry 9) and the offline-file server (route entry 2) of the
// main connection, with its account and digest; an empty endpoint without a main connection.
FileServerLogin SignedInAttachmentLogin();
FileServerLogin SignedInOfflineFileLogin();
