#pragma once
// The service's log: one line per event on standard error. Repeated lines of one kind (one
// format text) are kept to a few by a CRepeatedLogLimiter each: the first is written, then at
// most one a second, carrying the number of lines of its kind held back since the one before;
// a flood of dropped datagrams costs a line a second.

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string_view>

void ServiceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes, for every kind with lines held back, one line with their number.
void ServiceLogFlush();

// Where lines go and the millisecond clock that spaces repeats; empty: standard error and the
// steady clock. For tests; also forgets what was held back.
using ServiceLogSink = std::function<void(std::string_view line)>;
using ServiceLogClock = std::function<std::int64_t()>;
void SetServiceLogOutput(ServiceLogSink sink, ServiceLogClock clock);
