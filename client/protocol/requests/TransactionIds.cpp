/*
 * Hands out request numbers from one counter under one mutex. With the counter at 5 and the time
 * 1000 a timed number is 1006; if the clock then falls to 990, 997 is raised to 1007.
 */
#include "TransactionIds.h"

#include <ctime>
#include <mutex>

namespace {

std::mutex g_mutex;
std::uint32_t g_counter = 0;
std::uint32_t g_lastTimed = 0;

}  // namespace

std::uint32_t NextTransactionId() {
  std::lock_guard lock(g_mutex);
  return ++g_counter;
}

std::uint32_t NextTimedTransactionId() {
  return NextTimedTransactionId(static_cast<std::uint32_t>(std::time(nullptr)));
}

std::uint32_t NextTimedTransactionId(std::uint32_t nowSeconds) {
  std::lock_guard lock(g_mutex);
  std::uint32_t id = ++g_counter + nowSeconds + 1;
  if (g_lastTimed != 0 && id <= g_lastTimed) id = g_lastTimed + 1;
  g_lastTimed = id;
  return id;
}
