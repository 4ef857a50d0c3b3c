#pragma once
// Points XDG_RUNTIME_DIR at a fresh folder for one test, so that lock files and sockets of
// the tests never meet those of a running program.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

class ScopedRuntimeFolder {
 public:
  ScopedRuntimeFolder()
      : m_previous(qgetenv("XDG_RUNTIME_DIR")),
        m_hadPrevious(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
  }
  ~ScopedRuntimeFolder() {
    if (m_hadPrevious) {
      qputenv("XDG_RUNTIME_DIR", m_previous);
    } else {
      qunsetenv("XDG_RUNTIME_DIR");
    }
  }
  // The XDG runtime folder; the program's own folder is <path>/pelquardo.
  QString path() const { return m_dir.path(); }

 private:
  QTemporaryDir m_dir;
  QByteArray m_previous;
  bool m_hadPrevious;
};
