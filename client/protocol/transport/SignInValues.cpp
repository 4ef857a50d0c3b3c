/*
 * Holds the process-wide values of signing in. Numbers and flags are separate atomics, while
 * texts, records and the version table sit in one struct behind one mutex. Get and Set are given a
 * member pointer and copy or replace that field under the lock, so callers work on their own
 * copies. Each call locks by itself, so two calls in a row may see values from different moments.
 */
#include "SignInValues.h"

#include <mutex>

std::atomic<std::int32_t> ConnectionState{0};
std::atomic<std::int32_t> LoginResultCode{0};
std::atomic<bool> AccountDeletedFlag{false};
std::atomic<bool> ProgramExitingFlag{false};
std::atomic<bool> AccountIsMailAddress{true};
std::atomic<std::uint32_t> LocationCode{0};
std::atomic<std::int32_t> ClientSourceValue{0};
std::atomic<LoginMode> CurrentLoginMode{LoginMode::kPassword};

namespace {

struct Values {
  std::mutex mutex;
  QString signInAccount;
  QString enteredAccount;
  QString productDisplayName = QStringLiteral("Pelquardo");
  QString locationCodeText;
  LastLoginRecord lastLogin;
  LoginTerminalRecord ownTerminal;
  std::vector<ClientVersionRecord> versions;
};

Values& TheValues() {
  // Built on the first call, which C++ makes thread-safe, so the values exist even if static
  // initialization elsewhere asks for them.
  static Values values;
  return values;
}

template <typename T>
T Get(T Values::*member) {
  Values& values = TheValues();
  std::lock_guard lock(values.mutex);
  // The returned copy is complete before the lock is released.
  return values.*member;
}

template <typename T>
void Set(T Values::*member, T value) {
  Values& values = TheValues();
  std::lock_guard lock(values.mutex);
  // The value was copied in before the lock was taken, so only the move happens under it.
  values.*member = std::move(value);
}

}  // namespace

QString SignInValues::SignInAccount() {
  return Get(&Values::signInAccount);
}
void SignInValues::SetSignInAccount(const QString& account) {
  Set(&Values::signInAccount, account);
}
QString SignInValues::EnteredAccount() {
  return Get(&Values::enteredAccount);
}
void SignInValues::SetEnteredAccount(const QString& account) {
  Set(&Values::enteredAccount, account);
}
QString SignInValues::ProductDisplayName() {
  return Get(&Values::productDisplayName);
}
void SignInValues::SetProductDisplayName(const QString& name) {
  Set(&Values::productDisplayName, name);
}
QString SignInValues::LocationCodeText() {
  return Get(&Values::locationCodeText);
}
void SignInValues::SetLocationCodeText(const QString& text) {
  Set(&Values::locationCodeText, text);
}
LastLoginRecord SignInValues::LastLoginInfo() {
  return Get(&Values::lastLogin);
}
void SignInValues::SetLastLoginInfo(const LastLoginRecord& record) {
  Set(&Values::lastLogin, record);
}
LoginTerminalRecord SignInValues::OwnLoginTerminal() {
  return Get(&Values::ownTerminal);
}
void SignInValues::SetOwnLoginTerminal(const LoginTerminalRecord& record) {
  Set(&Values::ownTerminal, record);
}
std::vector<ClientVersionRecord> SignInValues::VersionTable() {
  return Get(&Values::versions);
}
void SignInValues::SetVersionTable(std::vector<ClientVersionRecord> table) {
  Set(&Values::versions, std::move(table));
}

QString SignInValues::FindVersionName(std::uint32_t number, std::uint16_t kind) {
  Values& values = TheValues();
  std::lock_guard lock(values.mutex);
  // Searches in place under the lock, which avoids copying the table as VersionTable does. The
  // first record matching both number and kind wins; no match gives an empty string.
  for (const ClientVersionRecord& record : values.versions) {
    if (record.number == number && record.kind == kind) return record.name;
  }
  return {};
}
