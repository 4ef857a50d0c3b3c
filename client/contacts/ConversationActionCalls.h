#pragma once
// What the contact panes ask of the windows of other subsystems when the user acts on a
// contact or a conversation: its message history, the contact card, mail to contacts, the
// broadcast composer, the lists of broadcasts, system messages and friend verification, the
// group verification list and the message manager. Those windows register their
// implementation when they exist (UpwardCalls.h); until then a recording stand-in
// (ConversationActionStandIn.h) writes each call down. UI thread.

#include <cstdint>
#include <vector>

#include "UpwardCalls.h"

class ConversationActionCalls : public UpwardCalls<ConversationActionCalls> {
 public:
  // The history of a contact (group false) or of a group conversation's log id (group true).
  virtual void OpenHistory(std::int32_t /*id*/, bool /*group*/) {}
  virtual void ShowContactCard(std::int32_t /*contactId*/) {}
  virtual void MailToContacts(const std::vector<std::int32_t>& /*contactIds*/) {}
  // The broadcast composer with the signed-in user as sender and these recipients.
  virtual void OpenBroadcastComposer(const std::vector<std::int32_t>& /*recipients*/) {}
  // 0 broadcasts, 1 system messages, 2 friend verification: brought forward or opened.
  virtual void OpenMessageList(int /*listKind*/) {}
  // The group verification list: brought forward and refreshed, or opened.
  virtual void OpenGroupCheckList() {}
  virtual void OpenMessageManager() {}
};
