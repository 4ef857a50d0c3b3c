#pragma once
// Helpers shared by the tests of every area.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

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

// The whole content of a file; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Replaces a file's content; false when it cannot be written whole.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

// Runs the UI thread's event loop until the condition holds or the time runs out.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
