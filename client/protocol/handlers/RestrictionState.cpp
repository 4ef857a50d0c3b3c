/*
 * Keeps the restriction sets, the contact marks and the sign-in window in one process-wide object
 * behind a single mutex. Writers replace or change a part under the lock, and readers take a copy
 * under it, so what they hold can't change beneath them. The mutex is not recursive: a function
 * here must not call another locking one while it holds the lock. Parsing the window text touches
 * no shared state and needs no lock.
 */
#include "RestrictionState.h"

#include <array>
#include <charconv>
#include <mutex>

namespace {

struct State {
  std::mutex mutex;
  std::array<std::set<std::uint32_t>, 4> sets;
  std::map<std::uint32_t, int> marked;
  SignInTimeWindow window;
};

constexpr std::uint32_t kSecondsPerDay = 86400;

// The decimal number at the start of text (0 when there is none), as the C library reads it.
std::uint32_t LeadingNumber(std::string_view text) {
  // from_chars leaves the value untouched when there are no digits or the number doesn't fit 32
  // bits, so both cases give 0.
  std::uint32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Built on the first call; the language makes that first call safe against a second thread
// arriving at the same time.
State& Shared() {
  static State state;
  return state;
}

}  // namespace

namespace RestrictionState {

// "d1,d2,s1,s2": each value is the number after the previous comma; missing ones stay 0.
SignInTimeWindow ParseTimeWindow(std::string_view text) {
  SignInTimeWindow window;
  if (text.find(',') == std::string_view::npos) return window;
  std::array<std::uint32_t*, 4> values = {&window.firstDay, &window.lastDay, &window.firstSecond,
                                          &window.lastSecond};
  // "1,5,32400,64800" gives days 1 to 5 and seconds 32400 (09:00) to 64800 (18:00). The pointer
  // order above is the order of the text, and anything behind a fourth value is ignored.
  for (std::uint32_t* value : values) {
    *value = LeadingNumber(text);
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  window.valid = window.firstDay >= 1 && window.firstDay <= 7 && window.lastDay >= 1 &&
                 window.lastDay <= 7 && window.firstSecond < kSecondsPerDay &&
                 window.lastSecond < kSecondsPerDay;
  return window;
}

void ReplaceSet(int kind, std::set<std::uint32_t> ids) {
  if (kind < kMessagePersons || kind > kFileDepartments) return;
  std::lock_guard lock(Shared().mutex);
  // Kinds count from 1 and the array from 0, hence the range check before the subtraction.
  Shared().sets[static_cast<std::size_t>(kind - 1)] = std::move(ids);
}

std::set<std::uint32_t> Set(int kind) {
  if (kind < kMessagePersons || kind > kFileDepartments) return {};
  std::lock_guard lock(Shared().mutex);
  return Shared().sets[static_cast<std::size_t>(kind - 1)];
}

void ReplaceMarked(const std::set<std::uint32_t>& ids) {
  std::lock_guard lock(Shared().mutex);
  Shared().marked.clear();
  for (const std::uint32_t id : ids)
    Shared().marked[id] = 1;
}

void SetMarked(std::uint32_t id, int flag) {
  std::lock_guard lock(Shared().mutex);
  Shared().marked[id] = flag;
}

void ClearMarks(std::span<const std::uint32_t> ids) {
  std::lock_guard lock(Shared().mutex);
  std::map<std::uint32_t, int>& marked = Shared().marked;
  if (marked.empty()) return;
  for (const std::uint32_t id : ids) {
    // The entry stays with flag 0 instead of being erased, so a copy from Marked() can hold
    // unmarked ids and its readers must look at the flag.
    if (const auto found = marked.find(id); found != marked.end()) found->second = 0;
  }
}

std::map<std::uint32_t, int> Marked() {
  std::lock_guard lock(Shared().mutex);
  return Shared().marked;
}

bool IsMarked(std::uint32_t id) {
  std::lock_guard lock(Shared().mutex);
  const auto found = Shared().marked.find(id);
  return found != Shared().marked.end() && found->second == 1;
}

void SetTimeWindow(const SignInTimeWindow& window) {
  std::lock_guard lock(Shared().mutex);
  Shared().window = window;
}

SignInTimeWindow TimeWindow() {
  std::lock_guard lock(Shared().mutex);
  return Shared().window;
}

// The day and second values stay behind the cleared valid flag, and the four restriction sets are
// not touched.
void ClearAtLogoff() {
  std::lock_guard lock(Shared().mutex);
  Shared().window.valid = false;
  Shared().marked.clear();
}

}  // namespace RestrictionState
