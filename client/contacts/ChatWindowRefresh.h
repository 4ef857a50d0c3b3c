#pragma once
// Passing a contact's presence change, or a new contact list, to the open conversation windows
// of the main window's list: each live window applies the presence, a hidden one-to-one window
// forgets an online mark or a remote-assistance peer that went offline, a visitor window's
// reply tools follow the conversation and the user's own presence, and shown windows refresh
// their participants (group windows their members and title). The chat windows carry the
// operations out (ChatRefreshCalls). UI thread.

#include <cstdint>
#include <vector>

#include "ChatWindowEntry.h"
#include "UpwardCalls.h"
#include "WinTypes.h"

class CContactStore;

class ChatRefreshCalls : public UpwardCalls<ChatRefreshCalls> {
 public:
  // The window has been shown at least once.
  virtual bool WasShown(HWND /*window*/) { return false; }
  virtual void ClearPeerOnline(HWND /*window*/) {}
  // Participant entry, peer-online state, and the end of a remote assistance whose peer or own
  // side went offline.
  virtual void ApplyPeerPresence(HWND /*window*/, std::int32_t /*contactId*/) {}
  // A visitor conversation's reply tools on or off.
  virtual void SetReplyTools(HWND /*window*/, bool /*enabled*/) {}
  virtual void RefreshParticipants(HWND /*window*/) {}
  // A hidden one-to-one window whose peer is offline on both devices (peerOffline) or on the
  // computer (computerOffline).
  virtual void ForgetOfflinePeer(HWND /*window*/, bool /*peerOffline*/, bool /*computerOffline*/) {}
  // A shown group window: members, member tree and title.
  virtual void RefreshGroupWindow(HWND /*window*/) {}
};

// A contact's presence changed.
void UpdateChatWindowsForContact(const std::vector<ChatWindowEntry>& windows, CContactStore& store,
                                 std::int32_t contactId, bool userOnline);
// The shown one-to-one windows refresh their participants.
void RefreshPersonChatWindows(const std::vector<ChatWindowEntry>& windows);
// After a new contact list.
void RefreshOpenChatWindows(const std::vector<ChatWindowEntry>& windows, CContactStore& store,
                            bool userOnline);
