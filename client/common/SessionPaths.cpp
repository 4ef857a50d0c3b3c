#include "SessionPaths.h"

#include <mutex>

#include "AppPaths.h"
#include "TextHelpers.h"

namespace {

std::mutex& SessionMutex() {
  static std::mutex mutex;
  return mutex;
}

QString& AccountValue() {
  static QString account;
  return account;
}

}  // namespace

QString SessionPaths::Account() {
  std::lock_guard lock(SessionMutex());
  return AccountValue();
}

void SessionPaths::SetAccount(const QString& account) {
  std::lock_guard lock(SessionMutex());
  AccountValue() = account;
}

QString SessionPaths::UserFolder() {
  // An account that is not a plain folder name has no user folder.
  const std::optional<QString> account = ConfineFileName(Account());
  if (!account) return {};
  return AppPaths::DataFolder() + QStringLiteral("/kivuser/") + *account;
}
