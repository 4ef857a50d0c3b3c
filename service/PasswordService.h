#pragma once
// Password change (278 → 279). The old credential is checked against the directory's
// verifier, and the transport form of the new password that the request carries is decoded
// (PasswordScramble.h) and must be the password the new credential names; the new credential
// is then stored salted, the decoded password is wiped and never kept. The answer's result is
// 0 for success and 1 for a refusal. After a change the account's other signed-in terminal is
// logged off with reason 5 (the password was changed).

#include "RequestFamily.h"

class PasswordService : public RequestFamily {
 public:
  static constexpr std::uint32_t kChanged = 0;
  static constexpr std::uint32_t kRefused = 1;
  // The log-off reason that tells a terminal its account's password was changed.
  static constexpr std::uint32_t kPasswordChangedReason = 5;

  // Request 278, reached through the request table (RequestDispatch.cpp).
  void OnChange(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
};
