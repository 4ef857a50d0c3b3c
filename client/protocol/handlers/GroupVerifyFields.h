#pragma once
// The fields of a group verification message (an invitation, a join request, an answered
// request or a joined member) as the main window's handlers receive them.

#include <QString>

#include <cstdint>

struct GroupVerifyFields {
  std::uint32_t partnerId = 0;  // invitation: the invited user
  std::uint32_t groupSid = 0;
  std::uint32_t operatorId = 0;
  std::uint32_t requestId = 0;
  std::uint16_t answer = 0;  // answered request: 0 accepted, 1 refused
  QString operatorName;
  QString groupName;
  QString text;  // group synopsis (invitation) or verification message (join request)
};

// What filing a group verification message left: the type of the verification record it
// became (0 when the message leaves no trace, 39 for the user's own join request, which only
// its history row keeps), whether the records kept it (a repeat of a kept request key and
// operator is not kept again) and whether it raised the unread count (neither a quiet replay,
// nor a repeat, nor the user's own request).
struct GroupVerifyFiling {
  std::int32_t type = 0;
  std::int32_t recordId = 0;  // the history row, 0 when none was written
  bool kept = false;
  bool counted = false;
};
