#pragma once
// Helpers of the start-up tests: a program folder of their own and the files start-up checks.

#include <QString>
#include <QTemporaryDir>

// A fresh program folder: AppPaths points at it for the helper's lifetime.
class ScopedProgramFolder {
 public:
  ScopedProgramFolder();
  ~ScopedProgramFolder();
  QString path() const { return m_dir.path(); }
  QString file(const QString& relative) const { return m_dir.filePath(relative); }

 private:
  QTemporaryDir m_dir;
  QString m_previous;
};

// The skin files start-up requires, empty, for the skin "default" below the folder; false
// when one cannot be written.
bool WriteSkinFiles(const QString& programFolder);
// Writes a file with this text, creating its folder; false when it cannot be written.
bool WriteTextFile(const QString& path, const QString& text);
