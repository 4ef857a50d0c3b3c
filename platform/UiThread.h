#pragma once
// State owned by the UI thread (windows and their registry, message delivery, the skin's
// process-wide state) is only touched there. PQ_ASSERT_UI_THREAD() checks it in debug and test
// builds: on another thread it reports the place and aborts (a test may install a handler that
// records the report instead). Release builds (NDEBUG) compile the check out.

namespace UiThread {

// True on the Qt main thread, and before the application object exists (the process then has
// only its start-up thread).
bool IsCurrent();

// What a failed check does; the default logs the place to stderr and aborts.
using FailureHandler = void (*)(const char* file, int line, const char* function);
// Installs a handler (null restores the default) and returns the previous one.
FailureHandler SetFailureHandler(FailureHandler handler);
// Runs the failure handler.
void ReportWrongThread(const char* file, int line, const char* function);

}  // namespace UiThread

#ifdef NDEBUG
#define PQ_ASSERT_UI_THREAD() static_cast<void>(0)
#else
#define PQ_ASSERT_UI_THREAD()                                                         \
  (UiThread::IsCurrent() ? static_cast<void>(0)                                       \
                         : UiThread::ReportWrongThread(__FILE__, __LINE__, __func__))
#endif
