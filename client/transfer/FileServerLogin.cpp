/*
 * Fills a login record from the main connection; the two public functions differ only in the
 * server table member they pass to SignedIn.
 */
#include "FileServerLogin.h"

#include "Communicate.h"
#include "SignInValues.h"

namespace {

FileServerLogin SignedIn(ServerEndpoint ServerTable::*server) {
  FileServerLogin login;
  // Read once, so both comparisons see the same state.
  const std::int32_t state = ConnectionState;
  login.online = state == 2 || state == 3;
  // Without a main connection the server, account and digest keep their defaults.
  if (const auto communicate = CCommunicate::Main()) {
    login.server = communicate->Servers().*server;
    login.account = communicate->GetAccount();
    login.digest = communicate->GetPasswordHash();
  }
  return login;
}

}  // namespace

FileServerLogin SignedInAttachmentLogin() {
  return SignedIn(&ServerTable::attachment);
}

FileServerLogin SignedInOfflineFileLogin() {
  return SignedIn(&ServerTable::offlineFile);
}
