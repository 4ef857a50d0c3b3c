#pragma once
// Program-wide values of the contact model that the statement functions read: the
// organisation type and the presence bookkeeping. The user-interface thread owns the presence
// bookkeeping; the organisation type is also set by the sign-in on the connection thread.

#include <atomic>
#include <cstdint>
#include <map>

struct ContactModelState {
  // org_type of org_conf, set by the organisation configuration and the sign-in reply (every
  // sign-in sets 2). Friendship matters only in organisations of type 2.
  std::atomic<std::int32_t> orgType{0};
  // Presence mode; in mode 2 presence is queried per contact.
  std::int32_t presenceMode = 0;
  std::map<std::int32_t, std::int32_t> presenceKnown;    // contact id -> presence
  std::map<std::int32_t, std::int32_t> presenceQueried;  // contact id -> 1

  // Back to the values before any sign-in.
  void Reset();

  static ContactModelState& Instance();
};
