#pragma once
// The server's answers about friend groups and friends (WM_USER+2109) applied to the tables
// grouping and friend. Friend groups are matched by their server id: a renamed group stays one
// row, a group deleted on the server loses its row, and a group's pc_id never changes once
// given. Each answer is written in one transaction; a failed statement rolls it back. The
// answer records are owned here and freed whatever happens. UI thread.

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "ContactPaneCalls.h"
#include "FriendGroupInfo.h"
#include "FriendGroupRecords.h"
#include "WinTypes.h"

class CContactStore;
struct PacketCopy;

class CFriendSync {
 public:
  explicit CFriendSync(CContactStore& store);

  // What the panes must do after an answer.
  using GroupChange = ContactPaneCalls::FriendGroupEvent;
  struct Outcome {
    bool applied = false;         // the tables changed
    bool refreshFriends = false;  // rebuild the friends pane (and ask for presence)
    // A friend group that changed in table grouping: its server id and (not deleted) name.
    std::optional<GroupChange> groupChange;
    std::int32_t groupSid = 0;
    QString groupName{};
  };

  // Sub-code 1: one group of the list (or a group deleted on the server).
  Outcome OnGroupListed(std::unique_ptr<FriendGroupRecord> group);
  // Sub-codes 2, 3, 4: copies of the add, rename and delete answers, matched with the pending
  // operation of their sequence number (its pane removes it).
  Outcome OnGroupAdded(std::unique_ptr<PacketCopy> answer);
  Outcome OnGroupRenamed(std::unique_ptr<PacketCopy> answer);
  Outcome OnGroupDeleted(std::unique_ptr<PacketCopy> answer);
  // Sub-codes 7 and 8: friends now, persons no longer friends.
  Outcome OnFriends(std::unique_ptr<FriendSyncList> friends);
  Outcome OnFriendsRemoved(std::unique_ptr<FriendSyncList> removed);

  // The dispatcher of WM_USER+2109: takes the record of the sub-code and applies it.
  Outcome OnGroupingSync(WPARAM subCode, LPARAM record);

 private:
  // The pending operation of an answer's sequence number; logged when there is none.
  const FriendGroupInfo* FindPending(std::uint32_t sequence) const;

  CContactStore& m_store;
};
