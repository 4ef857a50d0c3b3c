#pragma once
// The send restrictions the service keeps for the signed-in user, applied to the receivers of
// a message or of files (FormatRecipientNames over the contact directory): a receiver is barred
// when the person, or a department above the person, is in the restriction sets (a set
// holding only 0 bars everybody; a barred receiver nobody knows is not named). The service
// bars the same receivers again on its side. UI thread.

#include <QString>

#include <cstdint>
#include <vector>

struct SendPermission {
  bool forbidden = false;              // at least one receiver is barred
  std::vector<std::int32_t> allowed;   // the receivers that are not, in order
  QString names;                       // "所有人", or the barred receivers' names joined by "、"
};

SendPermission CheckSendPermission(const std::vector<std::int32_t>& receivers, bool forFiles);
