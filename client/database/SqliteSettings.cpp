/*
 * Keeps the database settings as process-wide state, two atomics and a pass phrase behind a mutex.
 * Load reads the ini files and stores through the same setters that other callers use. Each value
 * is protected separately, so reading two of them gives no joint snapshot.
 */
#include "SqliteSettings.h"

#include <atomic>
#include <mutex>

#include "AppPaths.h"
#include "DefaultPassPhrase.h"
#include "ProfileIni.h"

namespace {

std::atomic<bool> g_encode{true};
std::atomic<int> g_sqlOpenTimeLog{0};

std::mutex& PassPhraseMutex() {
  static std::mutex mutex;
  return mutex;
}

// Hands out a reference to the shared value, so the caller must hold PassPhraseMutex for as long
// as it uses it.
QByteArray& PassPhraseValue() {
  static QByteArray value(kDefaultDatabasePassPhrase.data(),
                          static_cast<qsizetype>(kDefaultDatabasePassPhrase.size()));
  return value;
}

}  // namespace

void SqliteSettings::Load() {
  const QString startSet = AppPaths::DataPath(QStringLiteral("startset.ini"));
  // Only exactly 1 turns encoding on; 0 or 2 stores false.
  SetEncode(ProfileIni::GetInt(startSet, QStringLiteral("database"), QStringLiteral("encode"), 1) ==
            1);
  const QString passPhrase = ProfileIni::GetString(
      startSet, QStringLiteral("database"), QStringLiteral("passphrase"),
      QString::fromLatin1(kDefaultDatabasePassPhrase.data(),
                          static_cast<qsizetype>(kDefaultDatabasePassPhrase.size())));
  // An empty entry leaves the pass phrase already held in place.
  if (!passPhrase.isEmpty()) SetPassPhrase(passPhrase.toUtf8());
  SetSqlOpenTimeLog(ProfileIni::GetInt(AppPaths::DataPath(QStringLiteral("systemswitch.ini")),
                                       QStringLiteral("systemswitch"),
                                       QStringLiteral("WriteSqlOpenTime"), 0));
}

bool SqliteSettings::Encode() {
  return g_encode.load();
}
void SqliteSettings::SetEncode(bool encode) {
  g_encode.store(encode);
}

QByteArray SqliteSettings::PassPhrase() {
  std::lock_guard lock(PassPhraseMutex());
  // The returned copy is made before the lock is released.
  return PassPhraseValue();
}

void SqliteSettings::SetPassPhrase(const QByteArray& passPhrase) {
  std::lock_guard lock(PassPhraseMutex());
  PassPhraseValue() = passPhrase;
}

int SqliteSettings::SqlOpenTimeLog() {
  return g_sqlOpenTimeLog.load();
}
void SqliteSettings::SetSqlOpenTimeLog(int seconds) {
  g_sqlOpenTimeLog.store(seconds);
}
