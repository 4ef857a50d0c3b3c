/*
 * Holds the main connection by shared_ptr during the check, so it cannot be destroyed halfway.
 */
#include "SessionReady.h"

#include "Communicate.h"

bool IsSessionReady() {
  const std::shared_ptr<CCommunicate> main = CCommunicate::Main();
  if (!main) return false;
  const ServerEndpoint offlineFile = main->Servers().offlineFile;
  return offlineFile.address != 0 && offlineFile.port != 0;
}
