#pragma once
// One running instance per signed-in account: the instance that signed an account in holds
// the account's lock (NamedMutex "<account>Kiv program.MUTEX") and listens on the instance
// channel for it.

#include <QString>

#include <cstdint>

// The name of the account's lock.
QString AccountLockName(const QString& account);

// The contact id of the account's own row in its kiv_new.db (the bound query
// "SELECT id FROM contact WHERE account=? and type<>0 "), 0 when there is none.
std::int32_t LookUpOwnContactId(const QString& account);

// When another process holds the account's lock: asks it through the instance channel to show
// itself (with the account's contact id) and returns true; this process then ends silently.
// False when no other instance has the account.
bool HandOverToRunningInstance(const QString& account);
