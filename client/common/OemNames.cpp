/*
 * Holds two names as process-wide values behind one mutex, each built with its default on first
 * use. Getters return copies, so a later set does not change a name already handed out.
 */
#include "OemNames.h"

#include <mutex>

#include "AppPaths.h"

namespace {

std::mutex& NamesMutex() {
  static std::mutex mutex;
  return mutex;
}

QString& KeyNameValue() {
  static QString value = QStringLiteral("Pelquardo");
  return value;
}

QString& ExeNameValue() {
  static QString value = QStringLiteral("Pelquardo");
  return value;
}

}  // namespace

QString OemNames::KeyName() {
  std::lock_guard lock(NamesMutex());
  return KeyNameValue();
}

void OemNames::SetKeyName(const QString& name) {
  std::lock_guard lock(NamesMutex());
  KeyNameValue() = name;
}

QString OemNames::ExeName() {
  std::lock_guard lock(NamesMutex());
  return ExeNameValue();
}

void OemNames::SetExeName(const QString& name) {
  std::lock_guard lock(NamesMutex());
  ExeNameValue() = name;
}

// Takes the lock only inside ExeName; the path follows the name set at that moment.
QString OemNames::ExePath() {
  return AppPaths::ProgramFolder() + u'/' + ExeName();
}
