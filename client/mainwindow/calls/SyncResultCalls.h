#pragma once
// What the main window hands to the handling of synchronisation results: the answers to the
// synchronisation requests, contacts deleted on the server, the own account removed, and the
// server's request to synchronise again. Registered when that handling exists
// (UpwardCalls.h). UI thread.

#include <cstdint>
#include <memory>

#include "ConnectionMessages.h"
#include "UpwardCalls.h"
#include "WinTypes.h"

class SyncResultCalls : public UpwardCalls<SyncResultCalls> {
 public:
  virtual void OnSyncResult(WPARAM /*command*/, std::unique_ptr<PacketCopy> /*packet*/) {}
  virtual void OnContactsDeleted(std::uint32_t /*timeStamp*/) {}
  virtual void OnOwnAccountRemoved() {}
  virtual void OnResyncRequest() {}
};
