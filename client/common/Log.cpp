#include "Log.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "AppPaths.h"
#include "SessionPaths.h"

namespace {

// A log above this size is moved aside at the next start.
constexpr qint64 kRollOverSize = 8'000'000;
// A log this large that could not be moved is left alone: this run writes to the fallback.
constexpr qint64 kFallbackSize = 10'000'000;
// How much of an oversized log the fallback file starts with.
constexpr qint64 kFallbackHeadSize = 65'536;

const QByteArray kByteOrderMark("\xFF\xFE", 2);

struct LogState {
  // Re-entrant for the thread that holds it.
  std::recursive_mutex lock;
  // Read without the lock; set only when the file (if any) is in place.
  std::atomic<bool> opened{false};
  std::unique_ptr<QFile> file;
};

LogState& State() {
  static LogState state;
  return state;
}

QString SourceFileName(const char* sourcePath) {
  const QString path = QString::fromUtf8(sourcePath);
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(slash + 1);
}

QString LocalTimeText(const char* kind) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return WinFormat(u"%s %04d-%02d-%02d %02d:%02d:%02d ", kind, local.tm_year + 1900,
                   local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void WriteEntry(const QString& header, QStringView text) {
  LogState& state = State();
  std::lock_guard lock(state.lock);
  if (!state.file || !state.file->isOpen()) return;
  QStringEncoder encoder(QStringConverter::Utf16LE);
  QByteArray bytes = encoder(header);
  bytes += encoder(text);
  state.file->write(bytes);
}

// A log file the program creates is read by the user alone.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Opens the fallback file in the data folder and starts it with the byte-order mark and the
// head of the oversized log. Null when it cannot be created.
std::unique_ptr<QFile> StartFallback(QFile& oversized) {
  const QByteArray head = oversized.read(kFallbackHeadSize);
  oversized.close();
  auto fallback = std::make_unique<QFile>(AppPaths::DataPath(QStringLiteral("exe_log.txt")));
  if (!fallback->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered,
                      kOwnerOnly)) {
    return nullptr;
  }
  fallback->write(kByteOrderMark);
  fallback->write(head);
  return fallback;
}

}  // namespace

void OpenLogFile() {
  LogState& state = State();
  std::lock_guard lock(state.lock);
  state.opened = false;
  state.file.reset();

  const QString userFolder = SessionPaths::UserFolder();
  const QString path = userFolder + QStringLiteral("/exe_log.txt");
  const QFileInfo info(path);
  if (info.exists() && info.size() > kRollOverSize) {
    // One attempt; QFile::rename never replaces an existing file.
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    QFile::rename(path, userFolder + WinFormat(u"/exe_log_%d.txt", now));
  }

  auto file = std::make_unique<QFile>(path);
  if (!userFolder.isEmpty() &&
      file->open(QIODevice::ReadWrite | QIODevice::Unbuffered, kOwnerOnly)) {
    const qint64 length = file->size();
    if (length >= kFallbackSize) {
      file = StartFallback(*file);
    } else {
      if (length == 0) file->write(kByteOrderMark);
      file->seek(file->size());
    }
    state.file = std::move(file);
  }
  state.opened = true;
}

void CloseLogFile() {
  LogState& state = State();
  std::lock_guard lock(state.lock);
  state.opened = false;
  state.file.reset();
}

bool IsLogOpen() {
  return State().opened;
}

void LogErrorText(const char* sourcePath, std::uint32_t line, QStringView text) {
  if (text.isNull() || !IsLogOpen()) return;
  QString header = LocalTimeText("error");
  if (sourcePath != nullptr) header += WinFormat(u"%s:%lu ", SourceFileName(sourcePath), line);
  WriteEntry(header, text);
}

void LogInfoText(QStringView text) {
  if (text.isNull() || !IsLogOpen()) return;
  // "info" is followed by two blanks so that both kinds of header line up.
  WriteEntry(LocalTimeText("info "), text);
}

QString GetLastErrorText() {
  const int error = errno;
  char buffer[256] = {};
  const char* message = strerror_r(error, buffer, sizeof(buffer));
  if (message == nullptr || *message == '\0') {
    return WinFormat(u"%u - 未找到对应的错误信息！", error);
  }
  return WinFormat(u"%u - %s", error, message);
}
