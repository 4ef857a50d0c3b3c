#pragma once
// Waiting in a benchmark's window thread for what its events bring about.

#include <functional>

// Handles the thread's events until done() holds (true) or timeoutMs passed (false). The thread
// sleeps while no event comes, so it takes no processor from the threads it waits for
// (processEvents with a time limit would not sleep: it drops WaitForMoreEvents); a timer wakes it
// to look at the time.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
