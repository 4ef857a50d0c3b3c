#include "ServiceLog.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace {

constexpr std::int64_t kRepeatIntervalMs = 1000;

struct Kind {
  std::int64_t lastWrittenMs = 0;
  std::uint64_t heldBack = 0;
};

struct LogState {
  std::mutex mutex;
  ServiceLogSink sink;
  ServiceLogClock clock;
  std::map<const char*, Kind> kinds;  // by format text: one call site, one kind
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

std::int64_t NowMs(const LogState& state) {
  if (state.clock) return state.clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void ServiceLog(const char* format, ...) {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  const std::int64_t now = NowMs(state);
  const auto [found, first] = state.kinds.try_emplace(format);
  Kind& kind = found->second;
  if (!first && now - kind.lastWrittenMs < kRepeatIntervalMs) {
    ++kind.heldBack;
    return;
  }
  std::va_list arguments;
  va_start(arguments, format);
  char text[1024];
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  std::string line = text;
  if (kind.heldBack > 0) {
    line += " (and " + std::to_string(kind.heldBack) + " more like it since the last)";
  }
  kind.lastWrittenMs = now;
  kind.heldBack = 0;
  Emit(state, line);
}

void ServiceLogFlush() {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  for (auto& [format, kind] : state.kinds) {
    if (kind.heldBack == 0) continue;
    Emit(state, std::to_string(kind.heldBack) + " more lines like \"" + format + "\"");
    kind.heldBack = 0;
  }
}

void SetServiceLogOutput(ServiceLogSink sink, ServiceLogClock clock) {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  state.sink = std::move(sink);
  state.clock = std::move(clock);
  state.kinds.clear();
}
