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
