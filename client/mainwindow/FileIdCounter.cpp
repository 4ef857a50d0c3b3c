#include "FileIdCounter.h"

#include <QString>

#include <atomic>

#include "ProfileIni.h"
#include "UserSetup.h"

namespace {
std::atomic<std::uint64_t> g_fileIdCounter{0};
const QString kSection = QStringLiteral("FileId");
const QString kKey = QStringLiteral("StartId");
}  // namespace

std::uint64_t FileIdCounter::Value() {
  return g_fileIdCounter.load();
}

void FileIdCounter::Set(std::uint64_t value) {
  g_fileIdCounter.store(value);
}

std::uint64_t FileIdCounter::ReadSaved(const UserSetup& setup) {
  const QString text = ProfileIni::GetString(setup.filePath, kSection, kKey, QString()).trimmed();
  bool ok = false;
  const std::uint64_t value = text.toULongLong(&ok);
  if (ok) return value;
  const std::int32_t low = text.toInt(&ok);
  return ok ? static_cast<std::uint32_t>(low) : 0;
}

void FileIdCounter::Save(const UserSetup& setup) {
  setup.WriteString(kSection, kKey, QString::number(Value()));
}
