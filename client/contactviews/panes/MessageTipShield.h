#pragma once
// Blocking and unblocking the message tips of a contact or a public group from a pane's
// selection: the user confirms, the server's do-not-notify list is changed (request 166), the
// local lists and table message_nohint follow, and the open conversation window shows it.
// UI thread.

#include <cstdint>

#include "ContactInfo.h"
#include "RecentChatRecord.h"

class ContactPaneHost;
class PaneDialogs;

struct TipShieldTarget {
  bool group = false;    // a public group (id its number), else a person
  std::uint32_t id = 0;  // 0: nothing to block
};

// A recent entry: a one-to-one entry's partner, a group entry's group; others nothing.
TipShieldTarget TipShieldTargetOf(const RecentChatRecord& entry);
// A row of another pane: the group whose local id the record names, else the person.
TipShieldTarget TipShieldTargetOf(const ContactInfo& record);

// True when the change was sent.
bool ToggleMessageTipShield(PaneDialogs& dialogs, ContactPaneHost* host, TipShieldTarget target,
                            bool block);
