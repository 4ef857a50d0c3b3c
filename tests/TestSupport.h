#pragma once
// Helpers shared by the tests of every area.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

#include <cstdint>
#include <functional>

#include "WinTypes.h"

// A fresh data folder for one test: AppPaths points at it for the test's lifetime.
class ScopedDataFolder {
 public:
  ScopedDataFolder();
  ~ScopedDataFolder();
  QString path() const { return m_dir.path(); }
  QString file(const QString& relative) const { return m_dir.filePath(relative); }

 private:
  QTemporaryDir m_dir;
  QString m_previous;
};

// A path below the source tree's root (PQ_TEST_SOURCE_DIR, set by the test main). Tests find
// their data files through it, never through __FILE__, which a compiler cache may have made
// relative to the folder it compiled in.
QString SourcePath(const QString& relative);

// The whole content of a file; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Replaces a file's content; false when it cannot be written whole.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

// Runs the sqlcipher tool on the file with the script on its standard input; standard output
// and error together.
QString RunSqlcipher(const QString& file, const QString& script);

// Runs the UI thread's event loop until the condition holds or the time runs out.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// A loopback TCP port that was free a moment ago.
std::uint16_t FreePort();

// How a sentinel is posted to a window: PostMessage (the default) or another path that ends in
// a window message, such as the post queue of background threads.
using PostPath = std::function<void(HWND window, UINT message)>;
// Posts a sentinel message to a window of its own through the path and runs the event loop
// until it arrives: whatever was posted through the same path before has been delivered then.
// False when the sentinel did not arrive in time.
bool DrainPostedMessages(const PostPath& post = {}, int timeoutMs = 10000);

// The calling thread's kernel id.
pid_t CurrentThreadId();
// Waits until the thread of this process (a kernel id; 0 = every thread but the caller) sleeps
// in the kernel, for example blocked in a read, a poll or a join. Callable from any thread;
// false when it did not happen in time.
bool WaitUntilThreadBlocked(pid_t thread, int timeoutMs = 10000);
