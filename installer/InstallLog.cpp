/*
 * Keeps one log file for the whole process behind one lock. Open sets the file, Write appends to
 * it and Close drops it; before Open, after Close or after a failed Open, Write does nothing.
 */
#include "InstallLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// A static inside a function is made on first use, so the lock is ready however early a caller
// logs.
std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}

std::unique_ptr<QFile>& LogFile() {
  static std::unique_ptr<QFile> file;
  return file;
}

QByteArray Utf16(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

}  // namespace

namespace InstallLog {

void Open(const QString& installerFolder) {
  const std::lock_guard<std::mutex> guard(LogLock());
  auto file = std::make_unique<QFile>(installerFolder + QStringLiteral("/install_log.txt"));
  // ReadWrite keeps the existing content, where WriteOnly alone would empty the file.
  if (!file->open(QIODevice::ReadWrite)) {
    LogFile().reset();
    return;
  }
  // Only a new or empty file gets the byte-order mark; the seek below then puts later text at the
  // end.
  if (file->size() == 0) {
    file->write("\xFF\xFE", 2);
  }
  file->seek(file->size());
  LogFile() = std::move(file);
}

void Close() {
  const std::lock_guard<std::mutex> guard(LogLock());
  LogFile().reset();
}

void Write(const char* sourceFile, unsigned long line, const QString& text) {
  // Only a null text is dropped; an empty one still writes its header.
  if (text.isNull()) {
    return;
  }
  const std::lock_guard<std::mutex> guard(LogLock());
  QFile* file = LogFile().get();
  if (file == nullptr) {
    return;
  }
  QString header =
      QDateTime::currentDateTime().toString(QStringLiteral("'error 'yyyy-MM-dd HH:mm:ss "));
  if (sourceFile != nullptr) {
    header += QFileInfo(QString::fromLocal8Bit(sourceFile)).fileName() + QLatin1Char(':') +
              QString::number(line) + QLatin1Char(' ');
  }
  file->write(Utf16(header + text));
  // Flushing each line hands it to the system, so it survives a crash of the installer.
  file->flush();
}

QString FormatLastError() {
  // Read first, because later calls may change errno; callers must likewise ask right after the
  // failure.
  const int number = errno;
  const char* message = std::strerror(number);
  if (message == nullptr || *message == '\0') {
    return QStringLiteral("%1 - 未找到对应的错误信息！").arg(number);
  }
  return QStringLiteral("%1 - %2").arg(number).arg(QString::fromLocal8Bit(message));
}

}  // namespace InstallLog
