#pragma once
// What the friend routines ask of the main window: its friend-verification handler, the
// contact's entry in its list panels, and a re-synchronisation. The main window registers
// itself at start-up (UpwardCalls.h); until then every call does nothing. UI thread.

#include <QString>

#include <cstdint>

#include "UpwardCalls.h"

// One friend-verification event for the main window's handler: the type (the friendlog
// types, 10 to open the add-friend dialog, 51), the contact, the request it answers, and how
// the handler treats it.
struct FriendVerifyEvent {
  std::uint32_t contactId = 0;
  std::uint32_t type = 0;
  std::uint32_t requestId = 0;
  std::uint32_t time = 0;
  bool storeRequest = true;  // record it in the verification list
  bool showText = false;     // show the text in a message box
  bool handled = false;      // the first indicator: the request was dealt with
  bool answered = false;     // the second indicator: the contact asks me
  QString text;
  bool operator==(const FriendVerifyEvent&) const = default;
};

class FriendMainWindowCalls : public UpwardCalls<FriendMainWindowCalls> {
 public:
  virtual void OnFriendVerifyMessage(const FriendVerifyEvent& /*event*/) {}
  // Refreshes the contact's entry in the list panels (and asks for its presence).
  virtual void RefreshContactEntry(std::uint32_t /*contactId*/) {}
  // Removes the contact from the panels' trees.
  virtual void RemoveContactItem(std::uint32_t /*contactId*/) {}
  // Asks the server for every list again (only while connected).
  virtual void RequestSync() {}
};
