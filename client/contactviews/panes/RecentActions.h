#pragma once
// What the user does with an entry of the recent-conversations list: open its conversation,
// send a file into it, broadcast to its members, mail them, open its history, show the
// contact's card, or remove the entry; the collective entries open their message lists, the
// group verification entry the verification list, and the "more" row shows 20 entries more.
// UI thread.

#include <cstdint>
#include <vector>

#include "RecentChatRecord.h"

class ContactPaneHost;
class CContactStore;
class CRecentList;
class PaneDialogs;

class CRecentActions {
 public:
  enum Action : int {
    kOpen = 0,
    kSendFile = 1,
    kBroadcast = 2,
    kMail = 3,
    kHistory = 4,
    kProfile = 5,
    kRemove = 6,
  };

  CRecentActions(CRecentList& list, CContactStore& store, PaneDialogs& dialogs,
                 ContactPaneHost& host);

  // Acts on an entry. fromSelection: the entry is the list's selected row (the "more" row
  // selected then opens the message manager; given by a caller it shows more entries). False
  // when the action does nothing for the entry.
  bool ActOnRecentEntry(int action, const RecentChatRecord& entry, bool fromSelection);

  // The broadcast composer to the members of a comma-separated list (the user left out).
  void BroadcastToMembers(const QString& members);

 private:
  bool ActOnConversation(int action, const RecentChatRecord& entry);
  std::vector<std::int32_t> MultiPersonMembers(const RecentChatRecord& entry) const;

  CRecentList& m_list;
  CContactStore& m_store;
  PaneDialogs& m_dialogs;
  ContactPaneHost& m_host;
};
