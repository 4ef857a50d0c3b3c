/*
 * Keeps one process-wide list of login records and one state value behind a single mutex, so that
 * threads can share them. A writer swaps in a whole list or changes the record with a given login
 * id, and readers get copies. Storing notifies nobody: Refresh has to follow a change.
 */
#include "TerminalRecords.h"

#include <algorithm>
#include <mutex>

#include "LoginManageDialogCalls.h"
#include "TerminalMainWindowCalls.h"

namespace {

struct State {
  std::mutex mutex;
  std::vector<LoginTerminalRecord> others;
  std::int32_t otherState = 0;
};

State& Shared() {
  static State state;
  return state;
}

}  // namespace

namespace LoginTerminals {

void ReplaceOthers(std::vector<LoginTerminalRecord> records) {
  std::lock_guard lock(Shared().mutex);
  Shared().others = std::move(records);
}

void UpdateOther(const LoginTerminalRecord& record) {
  std::lock_guard lock(Shared().mutex);
  auto& others = Shared().others;
  const auto found = std::find_if(others.begin(), others.end(), [&](const auto& other) {
    return other.loginId == record.loginId;
  });
  if (found == others.end()) {
    others.push_back(record);
  } else {
    *found = record;
  }
}

// The copy is made while the lock is held, so the caller can walk it while the list changes.
std::vector<LoginTerminalRecord> Others() {
  std::lock_guard lock(Shared().mutex);
  return Shared().others;
}

void SetOtherTerminalState(std::int32_t state) {
  std::lock_guard lock(Shared().mutex);
  Shared().otherState = state;
}

std::int32_t OtherTerminalState() {
  std::lock_guard lock(Shared().mutex);
  return Shared().otherState;
}

// Holds no lock, because a callee that reads Others() would otherwise lock the same non-recursive
// mutex twice.
void Refresh() {
  TerminalMainWindowCalls::Current().UpdateLoginPlaces();
  LoginManageDialogCalls::Current().FillLogins();
}

}  // namespace LoginTerminals
