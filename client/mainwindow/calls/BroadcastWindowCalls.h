#pragma once
// What the main window asks of the broadcast windows it keeps in its list of open conversation
// windows. The broadcast subsystem registers the implementation; until then nothing opens.
// UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "ContactInfo.h"
#include "UpwardCalls.h"
#include "WinTypes.h"

class BroadcastWindowCalls : public UpwardCalls<BroadcastWindowCalls> {
 public:
  // Shows the broadcast window and brings it forward.
  virtual void OpenWindow(HWND /*window*/) {}
  // Opens a new broadcast window from the user (own display name and id) to the recipients,
  // shown as a top-level window in front.
  virtual void CreateBroadcastWindow(const QString& /*ownName*/, std::int32_t /*ownId*/,
                                     const std::vector<ContactInfo>& /*recipients*/) {}
};
