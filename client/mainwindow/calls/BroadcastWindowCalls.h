#pragma once
// What the main window asks of the broadcast windows it keeps in its list of open conversation
// windows. The broadcast subsystem registers the implementation (BroadcastWindowsForMainWindow).
// UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "ContactInfo.h"
#include "UpwardCalls.h"
#include "WinTypes.h"

// A broadcast as its window shows it: received, sent by the user and failed, or a notice of
// the system (the refusal of recipients).
struct BroadcastShown {
  std::int32_t senderId = 0;
  QString senderName;
  QString recipientNames;
  QString recipientIds;  // comma-separated
  QString body;
  QString richBody;  // the formatted body, when one came with it
  std::int64_t time = 0;
  std::int64_t serverId = 0;
  bool failed = false;  // the user's own broadcast that could not be sent
  bool system = false;  // a notice of the system
};

class BroadcastWindowCalls : public UpwardCalls<BroadcastWindowCalls> {
 public:
  // Shows the broadcast window and brings it forward.
  virtual void OpenWindow(HWND /*window*/) {}
  // Opens a new broadcast window from the user (own display name and id) to the recipients,
  // shown as a top-level window in front.
  virtual void CreateBroadcastWindow(const QString& /*ownName*/, std::int32_t /*ownId*/,
                                     const std::vector<ContactInfo>& /*recipients*/) {}
  // The same to the persons of the ids, showing the records chosen (a department's record
  // stands for its persons).
  virtual void CreateBroadcastWindowTo(const QString& /*ownName*/, std::int32_t /*ownId*/,
                                       const std::vector<std::int32_t>& /*ids*/,
                                       const std::vector<ContactInfo>& /*recipients*/) {}
  // Makes the window of a received broadcast: shown at once in front (show), or hidden until
  // the user opens it from the message box or the tray. The null handle when none was made.
  virtual HWND CreateBroadcastShown(const BroadcastShown& /*broadcast*/, bool /*show*/) {
    return HWND{};
  }
  // Closes a hidden broadcast window that is no longer wanted.
  virtual void DestroyBroadcastShown(HWND /*window*/) {}
};
