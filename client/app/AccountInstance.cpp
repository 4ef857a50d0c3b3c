/*
 * Hands a start over to the process that already has the account: the lock shows that there is
 * one, the account's database gives the contact id, and the instance channel carries the request.
 */
#include "AccountInstance.h"

#include <QtDebug>

#include "AccountDatabaseKey.h"
#include "AppPaths.h"
#include "InstanceChannel.h"
#include "NamedMutex.h"
#include "Sqlite.h"
#include "UserFolders.h"

QString AccountLockName(const QString& account) {
  return account + QStringLiteral("Kiv program.MUTEX");
}

std::int32_t LookUpOwnContactId(const QString& account) {
  // The name becomes part of a file path below, so an invalid one is turned away before any key or
  // database is touched.
  if (!UserFolders::IsValidAccountName(account)) return 0;
  // The running instance's databases are keyed with the account's key, when it has one.
  AccountDatabaseKey::Load(account);
  CSqlite db;
  if (db.Open(AppPaths::DataPath(QStringLiteral("kivuser/") + account +
                                 QStringLiteral("/kiv_new.db"))) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT id FROM contact WHERE account=? and type<>0 "),
                      {account}) != 0 ||
      db.NextRow() != 0) {
    return 0;
  }
  return db.GetIntAt(0);
}

bool HandOverToRunningInstance(const QString& account) {
  if (!NamedMutex::IsHeld(AccountLockName(account))) return false;
  const std::int32_t id = LookUpOwnContactId(account);
  // The id is 0 when the lookup failed, and the request goes out all the same.
  if (!InstanceChannel::Send(account, InstanceCommand::ShowYourself,
                             static_cast<std::uint32_t>(id))) {
    // The lock is still held, so the result stays true and only the log tells.
    qWarning("Start-up: the instance of %s does not answer", qUtf8Printable(account));
  }
  return true;
}
