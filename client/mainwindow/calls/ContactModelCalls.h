#pragma once
// What the main window asks of the contact model (the contact store above it): the own
// record, everybody offline after the connection ended, the organisation configuration, and
// the messages about contacts, presence, mail domains and friend groups that the connection
// posts to the main window. The program registers the model's implementation at start-up
// (UpwardCalls.h). UI thread.

#include "ContactInfo.h"
#include "UpwardCalls.h"
#include "WinTypes.h"

class ContactModelCalls : public UpwardCalls<ContactModelCalls> {
 public:
  // The signed-in user's own record, read and written by every window.
  virtual ContactInfo& OwnRecord() { return m_unregisteredOwn; }
  // Every person offline (the connection ended).
  virtual void MarkAllOffline() {}
  // The org_conf row into the organisation configuration.
  virtual void LoadOrgConfig() {}
  // One of the contact model's messages, as posted (its record, when it has one, is taken by
  // the callee and otherwise freed with the message). False when the message is not one of
  // the model's.
  virtual bool HandleMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return false;
  }

 private:
  ContactInfo m_unregisteredOwn;
};
