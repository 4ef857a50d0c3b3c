/*
 * Reduces two process-wide flags to one code, deletion outranking disabling.
 */
#include "AccountStatus.h"

#include "SignInValues.h"

std::atomic<bool> AccountDisabledFlag{false};

std::int32_t AccountStatusCode() {
  if (AccountDeletedFlag.load()) return 2;
  return AccountDisabledFlag.load() ? 3 : 0;
}
