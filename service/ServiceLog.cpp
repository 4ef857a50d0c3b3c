/*
 * Formats printf-style lines and passes them to the set sink or to standard error, once the
 * limiter of their format has let them through. Sink, clock and limiters share one static state,
 * and each public function holds its mutex throughout. The mutex is not recursive, so a sink or
 * clock must not call back into the log.
 */
#include "ServiceLog.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "RepeatedLogLimiter.h"

namespace {

constexpr std::uint64_t kRepeatIntervalMs = 1000;

struct LogState {
  std::mutex mutex;
  ServiceLogSink sink;
  ServiceLogClock clock;
  // The key compares addresses, not characters, and the flush prints the format through it, so
  // callers pass string literals, which live as long as the program.
  std::map<const char*, CRepeatedLogLimiter> kinds;  // by format text: one call site, one kind
};

LogState& State() {
  static LogState state;
  return state;
}

// Called with the mutex held.
void Emit(LogState& state, const std::string& line) {
  if (state.sink) {
    state.sink(line);
  } else {
    std::fprintf(stderr, "standin-service: %s\n", line.c_str());
  }
}

std::uint64_t NowMs(const LogState& state) {
  const std::int64_t now = state.clock ? state.clock()
                                       : std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count();
  return static_cast<std::uint64_t>(now);
}

}  // namespace

void ServiceLog(const char* format, ...) {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  CRepeatedLogLimiter& kind = state.kinds.try_emplace(format, kRepeatIntervalMs).first->second;
  const CRepeatedLogLimiter::Decision decision = kind.Occur(NowMs(state));
  // A held-back line returns before any formatting is done.
  if (!decision.write) return;
  std::va_list arguments;
  va_start(arguments, format);
  char text[1024];
  // Cuts the text at 1023 characters; the count is appended afterwards, so it is not cut off.
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  std::string line = text;
  if (decision.suppressed > 0) {
    line += " (and " + std::to_string(decision.suppressed) + " more like it since the last)";
  }
  Emit(state, line);
}

void ServiceLogFlush() {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  for (auto& [format, kind] : state.kinds) {
    const std::uint64_t heldBack = kind.TakeSuppressed();
    if (heldBack > 0) Emit(state, std::to_string(heldBack) + " more lines like \"" + format + "\"");
  }
}

void SetServiceLogOutput(ServiceLogSink sink, ServiceLogClock clock) {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  state.sink = std::move(sink);
  state.clock = std::move(clock);
  // Times taken from the previous clock cannot be compared with the new one.
  state.kinds.clear();
}
