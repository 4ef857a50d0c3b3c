#include "FileIdCounter.h"

#include <atomic>

#include "ProfileIni.h"

namespace {

std::atomic<std::uint64_t> g_fileId{0};

}  // namespace

std::uint64_t FileIdCounter::Value() {
  return g_fileId.load();
}

void FileIdCounter::Set(std::uint64_t value) {
  g_fileId.store(value);
}

std::uint64_t FileIdCounter::Next() {
  return ++g_fileId;
}

std::uint64_t FileIdCounter::ReadStartId(const QString& setupPath) {
  const QString text = ProfileIni::GetString(setupPath, QStringLiteral("FileId"),
                                             QStringLiteral("StartId"), QStringLiteral("0"))
                           .trimmed();
  bool ok = false;
  const std::uint64_t value = text.toULongLong(&ok);
  if (ok) return value;
  const qint64 negative = text.toLongLong(&ok);
  if (ok && negative < 0 && negative >= INT32_MIN) return static_cast<std::uint32_t>(negative);
  return 0;
}

std::uint64_t FileIdCounter::ApplySavedStart(std::uint64_t startId) {
  if (startId == 0) return Value();
  if (Value() < startId) Set(startId);
  return startId;
}
