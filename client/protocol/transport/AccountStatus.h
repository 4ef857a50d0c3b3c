#pragma once
// The account's status as the server reported it in a log-off notice: deleted (the
// AccountDeletedFlag of SignInValues.h) or disabled. Any thread.

#include <atomic>
#include <cstdint>

// Set by the server's log-off notice of a disabled account.
extern std::atomic<bool> AccountDisabledFlag;

// 2 the account was deleted, 3 it was disabled, 0 neither.
std::int32_t AccountStatusCode();
