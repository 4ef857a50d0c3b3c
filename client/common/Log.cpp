#include "Log.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "AppPaths.h"
#include "RepeatedLogLimiter.h"
#include "SessionPaths.h"

namespace {

// A log above this size is moved aside at the next start.
constexpr qint64 kRollOverSize = 8'000'000;
// A log this large that could not be moved is left alone: this run writes to the fallback.
constexpr qint64 kFallbackSize = 10'000'000;
// How much of an oversized log the fallback file starts with.
constexpr qint64 kFallbackHeadSize = 65'536;

// The same line again within this time is counted instead of written; the next one written
// after it carries the count.
constexpr std::uint64_t kRepeatIntervalMs = 60'000;
// Above this many kinds of line, the kinds with nothing held back are forgotten.
constexpr std::size_t kKindsKept = 256;

const QByteArray kByteOrderMark("\xFF\xFE", 2);

// One kind of line: the same header kind, source position and text.
struct LineKind {
  const char* headerKind;
  const char* sourcePath;
  std::uint32_t line;
  QString text;

  bool operator<(const LineKind& other) const {
    return std::tie(headerKind, sourcePath, line, text) <
           std::tie(other.headerKind, other.sourcePath, other.line, other.text);
  }
};

struct LogState {
  // Re-entrant for the thread that holds it.
  std::recursive_mutex lock;
  // Read without the lock; set only when the file (if any) is in place.
  std::atomic<bool> opened{false};
  std::unique_ptr<QFile> file;
  std::map<LineKind, CRepeatedLogLimiter> kinds;  // guarded by lock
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

std::uint64_t NowMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

QString LocalTimeText(const char* kind) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return WinFormat(u"%s %04d-%02d-%02d %02d:%02d:%02d ", kind, local.tm_year + 1900,
                   local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

QString Header(const char* headerKind, const char* sourcePath, std::uint32_t line) {
  QString header = LocalTimeText(headerKind);
  if (sourcePath != nullptr) header += WinFormat(u"%s:%lu ", SourceFileName(sourcePath), line);
  return header;
}

// Called with the lock held.
void WriteEntry(LogState& state, const QString& header, QStringView text) {
  if (!state.file || !state.file->isOpen()) return;
  QStringEncoder encoder(QStringConverter::Utf16LE);
  QByteArray bytes = encoder(header);
  bytes += encoder(text);
  state.file->write(bytes);
}

// A log file the program creates is read by the user alone.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Called with the lock held.
void ForgetSettledKinds(LogState& state, std::uint64_t nowMs) {
  if (state.kinds.size() <= kKindsKept) return;
  for (auto kind = state.kinds.begin(); kind != state.kinds.end();)
    kind = kind->second.Settled(nowMs) ? state.kinds.erase(kind) : std::next(kind);
}

// Every line passes here: the first of its kind is written, then at most one an interval,
// with the number held back since the last one written.
void WriteLimited(const char* headerKind, const char* sourcePath, std::uint32_t line,
                  QStringView text) {
  LogState& state = State();
  std::lock_guard lock(state.lock);
  if (!state.file || !state.file->isOpen()) return;
  const std::uint64_t nowMs = NowMs();
  ForgetSettledKinds(state, nowMs);
  CRepeatedLogLimiter& limiter =
      state.kinds
          .try_emplace(LineKind{headerKind, sourcePath, line, text.toString()}, kRepeatIntervalMs)
          .first->second;
  const CRepeatedLogLimiter::Decision decision = limiter.Occur(nowMs);
  if (!decision.write) return;
  const QString header = Header(headerKind, sourcePath, line);
  if (decision.suppressed == 0) {
    WriteEntry(state, header, text);
    return;
  }
  QStringView counted = text;
  if (counted.endsWith(u"\r\n")) counted.chop(2);
  WriteEntry(state, header,
             WinFormat(u"%s (and %llu more not logged)\r\n", counted, decision.suppressed));
}

// Called with the lock held: the lines held back since the last of their kind, once each.
void WriteHeldBack(LogState& state) {
  for (auto& [kind, limiter] : state.kinds) {
    const std::uint64_t heldBack = limiter.TakeSuppressed();
    if (heldBack == 0) continue;
    WriteEntry(state, Header(kind.headerKind, kind.sourcePath, kind.line),
               WinFormat(u"%llu more not logged: %s", heldBack, kind.text));
  }
}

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
  state.kinds.clear();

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
  WriteHeldBack(state);
  state.opened = false;
  state.file.reset();
  state.kinds.clear();
}

bool IsLogOpen() {
  return State().opened;
}

void LogErrorText(const char* sourcePath, std::uint32_t line, QStringView text) {
  if (text.isNull() || !IsLogOpen()) return;
  WriteLimited("error", sourcePath, line, text);
}

void LogInfoText(QStringView text) {
  if (text.isNull() || !IsLogOpen()) return;
  // "info" is followed by two blanks so that both kinds of header line up.
  WriteLimited("info ", nullptr, 0, text);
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
