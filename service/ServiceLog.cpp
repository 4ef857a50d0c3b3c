#include "ServiceLog.h"

#include <cstdio>

void ServiceLog(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::fputs("standin-service: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  va_end(arguments);
}
