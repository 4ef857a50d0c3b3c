#pragma once
// The service's log: one line per event on standard error.

#include <cstdarg>

void ServiceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
