#pragma once
// The records of the friend-group and friend-list commands: a group to rename or reorder
// (request 180), and the heap records posted to the main window with message 3133.

#include <QString>

#include <cstdint>
#include <vector>

#include "WinTypes.h"

// One group of a rename or reorder request.
struct FriendGroupChange {
  std::uint32_t groupId = 0;
  QString name;
  std::uint32_t orderId = 0;
};

// Sub-code 1: one friend group of the list answer 177; reserved is kFriendGroupDeletedFlag for
// a group deleted on the server (its order and name are not sent).
inline constexpr std::uint32_t kFriendGroupDeletedFlag = 1;
struct FriendGroupRecord {
  std::uint32_t groupId = 0;
  std::uint32_t reserved = 0;
  std::uint32_t updateTime = 0;
  std::uint32_t orderId = 0;
  QString name;
};

// Sub-codes 7 (current friends) and 8 (removed friends, value 0) of the friend list 187.
struct FriendSyncEntry {
  std::uint32_t friendId = 0;
  std::uint32_t updateTime = 0;
  std::uint32_t value = 0;
  bool operator==(const FriendSyncEntry&) const = default;
};
using FriendSyncList = std::vector<FriendSyncEntry>;

// Sub-codes of message 3133.
inline constexpr WPARAM kFriendGroupListed = 1;
inline constexpr WPARAM kFriendGroupAdded = 2;    // a 32-byte copy of answer 179
inline constexpr WPARAM kFriendGroupRenamed = 3;  // a 24-byte copy of answer 181
inline constexpr WPARAM kFriendGroupDeleted = 4;
inline constexpr WPARAM kFriendsCurrent = 7;
inline constexpr WPARAM kFriendsRemoved = 8;
