/*
 * Keeps the recorded lines in one process-wide list, and every access to it holds the same lock.
 */
#include "CallRecorder.h"

#include <mutex>

#include "Log.h"

namespace {

std::mutex g_linesLock;

QStringList& KeptLines() {
  static QStringList lines;
  return lines;
}

}  // namespace

void CallRecorder::Record(QStringView subsystem, QStringView what, QStringView content) {
  const QString line = QStringLiteral("the %1 will %2").arg(subsystem, what);
  LogInfo(u"%s\r\n", line);
  // Taken only after logging, so lines from concurrent threads may be kept in another order than
  // logged.
  const std::lock_guard<std::mutex> lock(g_linesLock);
  KeptLines().append(content.isEmpty() ? line : line + QStringLiteral(": ") + content.toString());
}

QStringList CallRecorder::Lines() {
  const std::lock_guard<std::mutex> lock(g_linesLock);
  return KeptLines();
}

void CallRecorder::Clear() {
  const std::lock_guard<std::mutex> lock(g_linesLock);
  KeptLines().clear();
}
