#pragma once
// What the sound tests share: the program folder the sound module is built into, and whether
// a library is mapped into this process.

#include <QFile>
#include <QString>

inline QString ProgramFolder() {
  return qEnvironmentVariable("PQ_TEST_BINARY_DIR") + QStringLiteral("/Pelquardo");
}

// True when a library whose file name starts with name is mapped into this process.
inline bool Mapped(const char* name) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QByteArray("/") + name);
}
