/*
 * Keeps the last file id in one atomic and converts it to and from the text of the user's
 * settings. The number ReadStartId returns is what ApplySavedStart takes.
 */
#include "FileIdCounter.h"

#include <atomic>

#include "ProfileIni.h"
#include "UserSetup.h"

namespace {

std::atomic<std::uint64_t> g_fileId{0};
const QString kSection = QStringLiteral("FileId");
const QString kKey = QStringLiteral("StartId");

}  // namespace

std::uint64_t FileIdCounter::Value() {
  return g_fileId.load();
}

void FileIdCounter::Set(std::uint64_t value) {
  g_fileId.store(value);
}

std::uint64_t FileIdCounter::ReadStartId(const QString& setupPath) {
  const QString text =
      ProfileIni::GetString(setupPath, kSection, kKey, QStringLiteral("0")).trimmed();
  bool ok = false;
  const std::uint64_t value = text.toULongLong(&ok);
  if (ok) return value;
  const qint64 negative = text.toLongLong(&ok);
  // A text of -1 gives 4294967295; negative numbers below the 32-bit range fall through to 0.
  if (ok && negative < 0 && negative >= INT32_MIN) return static_cast<std::uint32_t>(negative);
  return 0;
}

std::uint64_t FileIdCounter::ApplySavedStart(std::uint64_t startId) {
  if (startId == 0) return Value();
  if (Value() < startId) Set(startId);
  // With the counter at 9 and a start of 5, the counter stays 9 and 5 is returned.
  return startId;
}

void FileIdCounter::Save(const UserSetup& setup) {
  setup.WriteString(kSection, kKey, QString::number(Value()));
}
