/*
 * Keeps one table under a mutex; callers get a copy, which a later set leaves unchanged.
 */
#include "TransferLimits.h"

#include <mutex>

namespace {
std::mutex g_mutex;
TransferLimits g_limits;
}  // namespace

TransferLimits GetTransferLimits() {
  const std::lock_guard lock(g_mutex);
  return g_limits;
}

void SetTransferLimits(const TransferLimits& limits) {
  const std::lock_guard lock(g_mutex);
  g_limits = limits;
}
