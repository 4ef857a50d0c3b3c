#include "CipherKeys.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <utility>

#include "KeyDerivation.h"
#include "PageCrypto.h"
#include "Sqlite.h"

namespace {

constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;

// What the engine's own derivation uses: PBKDF2-HMAC-SHA1 over the pass phrase and the salt
// with the engine's default iteration count (SQLCipher 3).
struct KdfParameters {
  bool usable = false;
  int iterations = 0;
};

QByteArray QueryText(sqlite3* db, const char* sql) {
  QByteArray result;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    result = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                        sqlite3_column_bytes(stmt, 0));
  }
  sqlite3_finalize(stmt);
  return result;
}

const KdfParameters& Kdf() {
  static const KdfParameters parameters = [] {
    KdfParameters p;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      const QByteArray version = QueryText(db, "PRAGMA cipher_version;");
      p.iterations = QueryText(db, "PRAGMA cipher_default_kdf_iter;").toInt();
      p.usable = version.startsWith("3.") && p.iterations > 0;
      // Before the process keys its first connection, so that every keyed connection reads
      // and writes its pages through the kept contexts.
      if (p.usable) UseKeptPageCrypto(version);
    }
    sqlite3_close(db);
    return p;
  }();
  return parameters;
}

std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

// Derived keys by pass phrase and salt, each derived once per process: a key whose derivation
// is under way on another thread is waited for, not derived again. Each database file has its
// own salt, so the cache holds one entry per file the process has opened.
using KeyId = std::pair<QByteArray, QByteArray>;
std::atomic<int> g_derivedKeys{0};

std::map<KeyId, std::shared_future<QByteArray>>& KeyCache() {
  static std::map<KeyId, std::shared_future<QByteArray>> cache;
  return cache;
}

// The iteration count for the keys of new files: the engine's, unless the test-only variable
// PQ_TEST_KDF_ITER names a lower one. Such a file's key stays in the cache, so this process
// opens it again; files it did not make (templates, copies, the sqlcipher tool's files) are
// always derived with the engine's count, and the product never sets the variable.
int NewFileIterations() {
  bool valid = false;
  const int iterations = qEnvironmentVariableIntValue("PQ_TEST_KDF_ITER", &valid);
  return valid && iterations > 0 ? iterations : Kdf().iterations;
}

// The key from the cache, or derived with this iteration count and kept; empty when none can
// be derived (nothing is kept then).
QByteArray DeriveKey(const QByteArray& passPhrase, const QByteArray& salt,
                     int iterations = Kdf().iterations) {
  const KeyId id(passPhrase, salt);
  std::promise<QByteArray> promise;
  std::shared_future<QByteArray> pending;
  {
    std::lock_guard lock(CacheMutex());
    const auto [entry, isNew] = KeyCache().try_emplace(id);
    if (isNew) {
      entry->second = promise.get_future().share();
    } else {
      pending = entry->second;
    }
  }
  if (pending.valid()) return pending.get();
  QByteArray key = Pbkdf2HmacSha1(passPhrase, salt, iterations, kKeySize);
  ++g_derivedKeys;
  if (key.isEmpty()) {
    std::lock_guard lock(CacheMutex());
    KeyCache().erase(id);
  }
  promise.set_value(key);
  return key;
}

QByteArray NewSalt() {
  QByteArray salt(kSaltSize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltSize) != 1) return {};
  return salt;
}

QByteArray ReadHeader(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(kSaltSize);
}

bool IsPlaintextHeader(const QByteArray& header) {
  return header == QByteArray("SQLite format 3\0", kSaltSize);
}

// x'<key hex>' or, for a new file, x'<key hex><salt hex>'. Empty when no key can be made.
QByteArray RawKeyText(const QByteArray& passPhrase, const QByteArray& salt, bool withSalt,
                      int iterations = Kdf().iterations) {
  const QByteArray key = DeriveKey(passPhrase, salt, iterations);
  if (key.isEmpty()) return {};
  return "x'" + key.toHex() + (withSalt ? salt.toHex() : QByteArray()) + "'";
}

// The key text for a new file: the raw form with a fresh salt, or the pass phrase itself.
QByteArray NewFileKeyText(const QByteArray& passPhrase) {
  if (!Kdf().usable) return passPhrase;
  const QByteArray salt = NewSalt();
  const QByteArray text =
      salt.isEmpty() ? QByteArray() : RawKeyText(passPhrase, salt, true, NewFileIterations());
  return text.isEmpty() ? passPhrase : text;
}

int KeyWith(sqlite3* db, const QByteArray& keyText) {
  return sqlite3_key(db, keyText.constData(), static_cast<int>(keyText.size()));
}

int Run(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

}  // namespace

int KeyDatabaseConnection(sqlite3* db, const QString& path, const QByteArray& passPhrase) {
  if (!Kdf().usable) return KeyWith(db, passPhrase);
  const QByteArray header = ReadHeader(path);
  if (header.size() < kSaltSize) return KeyWith(db, NewFileKeyText(passPhrase));
  // A plaintext file has no salt: any key fails the first read, and the caller converts it.
  if (IsPlaintextHeader(header)) return KeyWith(db, "x'" + QByteArray(2 * kKeySize, '0') + "'");
  const QByteArray keyText = RawKeyText(passPhrase, header, false);
  return KeyWith(db, keyText.isEmpty() ? passPhrase : keyText);
}

int KeyLikeDatabase(sqlite3* dest, const QString& source, const QByteArray& passPhrase) {
  const QByteArray header = ReadHeader(source);
  if (IsPlaintextHeader(header)) return SQLITE_OK;
  if (!Kdf().usable || header.size() < kSaltSize) return KeyWith(dest, passPhrase);
  const QByteArray keyText = RawKeyText(passPhrase, header, true);
  return KeyWith(dest, keyText.isEmpty() ? passPhrase : keyText);
}

void PrepareDatabaseKey(const QString& path, const QByteArray& passPhrase) {
  if (!Kdf().usable) return;
  const QByteArray header = ReadHeader(path);
  if (header.size() < kSaltSize || IsPlaintextHeader(header)) return;
  DeriveKey(passPhrase, header);
}

void PrepareDatabaseCiphers() {
  if (!Kdf().usable) return;
  // What the SQLCipher 3 series uses: PBKDF2 and HMAC over SHA-1, pages in AES-256-CBC. The
  // first look-up also reads the library's configuration.
  EVP_KDF_free(EVP_KDF_fetch(nullptr, "PBKDF2", nullptr));
  EVP_MD_free(EVP_MD_fetch(nullptr, "SHA1", nullptr));
  EVP_CIPHER_free(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr));
}

int DerivedDatabaseKeys() {
  return g_derivedKeys.load();
}

bool IsPlaintextDatabaseFile(const QString& path) {
  return IsPlaintextHeader(ReadHeader(path));
}

bool EncryptPlaintextDatabase(sqlite3* db, const QString& path, const QByteArray& passPhrase) {
  // The export reads through the connection, journal included; the renamed file must then
  // not meet a write-ahead journal of the plaintext file, so the file leaves it first.
  if (QueryText(db, "PRAGMA journal_mode = DELETE;") != "delete") return false;
  const QString target = path + QStringLiteral(".encrypting");
  QFile::remove(target);
  CreateOwnerOnlyDatabaseFile(target);
  const QByteArray keyText = NewFileKeyText(passPhrase);

  sqlite3_stmt* attach = nullptr;
  int rc = sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS pq_encrypted KEY ?;", -1, &attach, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text16(attach, 1, target.utf16(), static_cast<int>(target.size() * 2),
                        SQLITE_TRANSIENT);
    sqlite3_bind_blob(attach, 2, keyText.constData(), static_cast<int>(keyText.size()),
                      SQLITE_TRANSIENT);
    rc = sqlite3_step(attach) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
  }
  sqlite3_finalize(attach);
  if (rc != SQLITE_OK) {
    QFile::remove(target);
    return false;
  }

  // The export copies schema and rows; the user version is carried over by hand.
  const QByteArray userVersion =
      QString::number(QueryText(db, "PRAGMA main.user_version;").toInt()).toLatin1();
  rc = Run(db, "SELECT sqlcipher_export('pq_encrypted');");
  if (rc == SQLITE_OK)
    rc = Run(db, ("PRAGMA pq_encrypted.user_version = " + userVersion + ";").constData());
  const int detached = Run(db, "DETACH DATABASE pq_encrypted;");
  if (rc != SQLITE_OK || detached != SQLITE_OK) {
    QFile::remove(target);
    return false;
  }
  QFile::setPermissions(target, QFile::permissions(path));
  if (std::rename(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) !=
      0) {
    QFile::remove(target);
    return false;
  }
  return true;
}
