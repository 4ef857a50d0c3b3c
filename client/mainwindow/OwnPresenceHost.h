#pragma once
// What the own presence asks of the main window: the own record, the sign-in that brings an
// offline account back, and the parts of the window and the contact lists that show the own
// person. The main window implements it; tests record the calls. UI thread.

#include <cstdint>

struct ContactInfo;

class OwnPresenceHost {
 public:
  virtual ~OwnPresenceHost() = default;

  // The own contact record; its m_nState is the own presence (0 offline, 1 away, 2 online).
  virtual ContactInfo& OwnRecord() = 0;
  // Reads the own row of the contact table into the own record; false when there is none.
  virtual bool LoadOwnRow(std::int32_t ownId) = 0;
  // Starts signing in again (the presence follows when the answer arrives); false when a
  // sign-in is already running.
  virtual bool StartRelogin() = 0;
  // Stops a pending sign-in again.
  virtual void StopRelogin() = 0;
  // Going offline: every contact offline, waiting file offers turned into notices, the file
  // tip hidden.
  virtual void MarkEverybodyOffline() = 0;
  // The own presence changed: the chat windows and the contact lists show the own person anew.
  virtual void OwnRecordChanged() = 0;
  // The header (name, signature, status text and button, avatar) must be painted again.
  virtual void OwnHeaderChanged() = 0;
};
