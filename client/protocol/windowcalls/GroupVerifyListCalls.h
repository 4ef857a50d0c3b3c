#pragma once
// What the answer to an accept or refuse asks of the verification list. The list registers
// itself while it exists; without it the call does nothing. UI thread.

#include <cstdint>

#include "UpwardCalls.h"

class GroupVerifyListCalls : public UpwardCalls<GroupVerifyListCalls> {
 public:
  // Applies the server's result of an accept or refuse.
  virtual void HandleCheckResult(std::uint16_t /*result*/, std::uint32_t /*id*/,
                                 std::uint16_t /*answer*/) {}
};
