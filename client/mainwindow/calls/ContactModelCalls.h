#pragma once
// What the main window asks of the contact model (the contact store above it): the own
// record, everybody offline after the connection ended, the organisation configuration. The
// messages about contacts, presence, mail domains and friend groups that the connection posts
// to the main window reach the model through the window's route table. The program registers
// the model's implementation at start-up (UpwardCalls.h). UI thread.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "ContactInfo.h"
#include "SettingsRoutines.h"
#include "UpwardCalls.h"
#include "WinTypes.h"

// What the main window does after the organisation configuration changed.
struct OrgConfigChange {
  bool circleChanged = false;   // show (colleague circle 1) or hide the colleague-circle tab
  bool productChanged = false;  // lay the main panel header out again
  bool goOffline = false;       // the organisation mode switched
  bool askRestart = false;  // ask "由于管理员切换了组织模式…"; on yes ConfirmOrgRestart
  bool quit = false;        // the switch was announced before: quit now
};

class ContactModelCalls : public UpwardCalls<ContactModelCalls> {
 public:
  // The signed-in user's own record, read and written by every window.
  virtual ContactInfo& OwnRecord() { return m_unregisteredOwn; }
  // Every person offline (the connection ended).
  virtual void MarkAllOffline() {}
  // One contact offline, also on a mobile device (it was removed on the server); the open
  // chat windows show it anew.
  virtual void SetContactOffline(std::int32_t /*contactId*/) {}
  // Clears the mark that the full contact list has been refreshed since the sign-in (before
  // the presence list is asked for again after a re-login).
  virtual void ClearFullListRefreshed() {}
  // Clears the mark that the avatar refresh ran since the sign-in (when the main window opens),
  // so that the first full contact list starts it once.
  virtual void ClearAvatarsRefreshed() {}
  // The org_conf row into the organisation configuration.
  virtual void LoadOrgConfig() {}
  // A configuration the server sent: held and stored as it says; what the window must do.
  virtual OrgConfigChange ApplyOrgConfig(const OrgConfigRecord& /*record*/) { return {}; }
  // The user agreed to restart after a mode switch: the table takes the record's values.
  virtual void ConfirmOrgRestart(const OrgConfigRecord& /*record*/) {}
  // Loads the avatars of the contacts the panes listed for it into the avatar cache on a
  // thread of its own, then has the main window repaint them (3072).
  virtual void StartAvatarPreload() {}
  // The server time recorded with a stored message's id; the current time when none is.
  virtual std::uint32_t FindMessageStampTime(std::uint64_t messageId);
  // The stamp (sid of the newest message) the model keeps for a conversation: type 1 with
  // (peer, 0), 2 with (creator, chat id), 3 with (0, group id); with both ids 0 the first
  // stamp of the type; 0 when there is none.
  virtual std::int64_t FindMessageStamp(std::int32_t /*type*/, std::int32_t /*creator*/,
                                        std::int32_t /*chatId*/) {
    return 0;
  }
  // The sids of the stamps of a message type, in the stamp list's order (a sid may be 0).
  virtual std::vector<std::int64_t> MessageStampsOfType(std::int32_t /*type*/) { return {}; }
  // Drops the conversation's stamp (its window closed); false when none was kept.
  virtual bool RemoveMessageStamp(std::int32_t /*type*/, std::int32_t /*creatorId*/,
                                  std::int32_t /*chatId*/) {
    return false;
  }
  // Reads the own row of the contact table (type not 0) into the own record; false when
  // there is none.
  virtual bool LoadOwnContact(std::int32_t /*ownId*/) { return false; }
  // The picture file of a contact into the avatar cache (kept when it is there already).
  virtual void CacheContactAvatar(std::int32_t /*contactId*/, const QString& /*path*/) {}
  // A cached visitor's last-message time becomes time; the updated record, or nothing when the
  // id is no cached visitor.
  virtual std::optional<ContactInfo> SetVisitorMessageTime(std::int32_t /*contactId*/,
                                                           std::uint32_t /*time*/) {
    return std::nullopt;
  }
  // The own person changed: the chat windows with the own person and the own entries of the
  // contact lists show it anew.
  virtual void OwnContactChanged() {}
  // Opens the group administration window, or restores and raises the open one.
  virtual void OpenGroupAdministration() {}

 private:
  ContactInfo m_unregisteredOwn;
};
