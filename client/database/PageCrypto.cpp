#include "PageCrypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlcipher/sqlite3.h>

#include <QtGlobal>

#include <array>
#include <cstring>
#include <mutex>

#include "Log.h"

extern "C" {
// The engine's table of crypto functions as the SQLCipher 3.4 series lays it out (its
// sqlcipher.h, which is not installed with the library).
struct sqlcipher_provider {
  int (*activate)(void* ctx);
  int (*deactivate)(void* ctx);
  const char* (*get_provider_name)(void* ctx);
  int (*add_random)(void* ctx, void* buffer, int length);
  int (*random)(void* ctx, void* buffer, int length);
  int (*hmac)(void* ctx, unsigned char* hmac_key, int key_sz, unsigned char* in, int in_sz,
              unsigned char* in2, int in2_sz, unsigned char* out);
  int (*kdf)(void* ctx, const unsigned char* pass, int pass_sz, unsigned char* salt, int salt_sz,
             int workfactor, int key_sz, unsigned char* key);
  int (*cipher)(void* ctx, int mode, unsigned char* key, int key_sz, unsigned char* iv,
                unsigned char* in, int in_sz, unsigned char* out);
  int (*set_cipher)(void* ctx, const char* cipher_name);
  const char* (*get_cipher)(void* ctx);
  int (*get_key_sz)(void* ctx);
  int (*get_iv_sz)(void* ctx);
  int (*get_block_sz)(void* ctx);
  int (*get_hmac_sz)(void* ctx);
  int (*ctx_copy)(void* target_ctx, void* source_ctx);
  int (*ctx_cmp)(void* c1, void* c2);
  int (*ctx_init)(void** ctx);
  int (*ctx_free)(void** ctx);
  int (*fips_status)(void* ctx);
  const char* (*get_provider_version)(void* ctx);
};
void sqlcipher_activate(void);
sqlcipher_provider* sqlcipher_get_provider(void);
int sqlcipher_register_provider(sqlcipher_provider* p);
}

namespace {

constexpr int kAesKeySize = 32;
constexpr std::size_t kLongestHmacKey = 64;

// The algorithms, looked up once; kept for the life of the process, since connections on any
// thread may use them until it ends.
EVP_MAC* g_hmac = nullptr;
EVP_CIPHER* g_aes = nullptr;
// The engine's own functions: for a connection with another cipher or key size, and for a page
// whose kept context fails (the engine does not look at these functions' results, so a page is
// never left to a failed context); and its cipher's name look-up.
decltype(sqlcipher_provider::hmac) g_engineHmac = nullptr;
decltype(sqlcipher_provider::cipher) g_engineCipher = nullptr;
decltype(sqlcipher_provider::get_cipher) g_engineCipherName = nullptr;

// Set on a thread once its contexts are gone: a connection that a later object of the ending
// thread closes goes to the engine's own functions.
thread_local bool t_contextsEnded = false;

// One thread's contexts and the HMAC key its context holds.
class ThreadContexts {
 public:
  ThreadContexts() = default;
  ThreadContexts(const ThreadContexts&) = delete;
  ThreadContexts& operator=(const ThreadContexts&) = delete;
  ~ThreadContexts() {
    t_contextsEnded = true;
    EVP_MAC_CTX_free(m_mac);
    EVP_CIPHER_CTX_free(m_cipher);
    OPENSSL_cleanse(m_macKey.data(), m_macKey.size());
  }

  // The HMAC context started with this key; null when it cannot be.
  EVP_MAC_CTX* MacFor(const unsigned char* key, int keySize) {
    if (keySize <= 0 || static_cast<std::size_t>(keySize) > m_macKey.size()) return nullptr;
    if (!m_mac && !(m_mac = EVP_MAC_CTX_new(g_hmac))) return nullptr;
    const auto size = static_cast<std::size_t>(keySize);
    if (size == m_macKeySize && CRYPTO_memcmp(m_macKey.data(), key, size) == 0) {
      // The same key: the context starts again from its kept inner and outer pads.
      if (EVP_MAC_init(m_mac, nullptr, 0, nullptr) == 1) return m_mac;
    }
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_END};
    m_macKeySize = 0;
    if (EVP_MAC_init(m_mac, key, size, params) != 1) return nullptr;
    std::memcpy(m_macKey.data(), key, size);
    m_macKeySize = size;
    return m_mac;
  }

  // The AES-256-CBC context without padding; null when it cannot be made.
  EVP_CIPHER_CTX* Cipher() {
    if (m_cipher) return m_cipher;
    EVP_CIPHER_CTX* made = EVP_CIPHER_CTX_new();
    if (!made || EVP_CipherInit_ex2(made, g_aes, nullptr, nullptr, 0, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(made, 0) != 1) {
      EVP_CIPHER_CTX_free(made);
      return nullptr;
    }
    return m_cipher = made;
  }

 private:
  EVP_MAC_CTX* m_mac = nullptr;
  EVP_CIPHER_CTX* m_cipher = nullptr;
  std::array<unsigned char, kLongestHmacKey> m_macKey{};
  std::size_t m_macKeySize = 0;
};

ThreadContexts& Contexts() {
  thread_local ThreadContexts contexts;
  return contexts;
}

// HMAC-SHA1 over in and then in2, as the engine's own function computes it.
int KeptHmac(void* ctx, unsigned char* hmacKey, int keySize, unsigned char* in, int inSize,
             unsigned char* in2, int in2Size, unsigned char* out) {
  if (t_contextsEnded) return g_engineHmac(ctx, hmacKey, keySize, in, inSize, in2, in2Size, out);
  EVP_MAC_CTX* mac = Contexts().MacFor(hmacKey, keySize);
  std::size_t length = 0;
  const bool ok =
      mac && inSize >= 0 && in2Size >= 0 &&
      (inSize == 0 || EVP_MAC_update(mac, in, static_cast<std::size_t>(inSize)) == 1) &&
      (in2Size == 0 || EVP_MAC_update(mac, in2, static_cast<std::size_t>(in2Size)) == 1) &&
      EVP_MAC_final(mac, out, &length, EVP_MAX_MD_SIZE) == 1;
  return ok ? SQLITE_OK : g_engineHmac(ctx, hmacKey, keySize, in, inSize, in2, in2Size, out);
}

// The page's bytes through AES-256-CBC without padding (mode 1 encrypts, 0 decrypts); another
// cipher or key size, or a thread whose contexts are gone, goes to the engine's own function.
int KeptCipher(void* ctx, int mode, unsigned char* key, int keySize, unsigned char* iv,
               unsigned char* in, int inSize, unsigned char* out) {
  const char* name = g_engineCipherName(ctx);
  if (t_contextsEnded || keySize != kAesKeySize || !name || qstricmp(name, "AES-256-CBC") != 0) {
    return g_engineCipher(ctx, mode, key, keySize, iv, in, inSize, out);
  }
  EVP_CIPHER_CTX* cipher = Contexts().Cipher();
  int written = 0;
  int last = 0;
  const bool ok = cipher && EVP_CipherInit_ex2(cipher, nullptr, key, iv, mode, nullptr) == 1 &&
                  EVP_CipherUpdate(cipher, out, &written, in, inSize) == 1 &&
                  EVP_CipherFinal_ex(cipher, out + written, &last) == 1 && written + last == inSize;
  return ok ? SQLITE_OK : g_engineCipher(ctx, mode, key, keySize, iv, in, inSize, out);
}

bool Install(const QByteArray& engineVersion) {
  if (!engineVersion.startsWith("3.4.") || sqlite3_initialize() != SQLITE_OK) return false;
  // The engine frees its table when its last keyed connection closes and makes its own again
  // at the next; this activation is never ended, so the table made here stays.
  sqlcipher_activate();
  const sqlcipher_provider* engine = sqlcipher_get_provider();
  if (!engine || !engine->get_provider_name || !engine->hmac || !engine->cipher ||
      !engine->get_cipher || qstrcmp(engine->get_provider_name(nullptr), "openssl") != 0) {
    return false;
  }
  g_hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  g_aes = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
  if (!g_hmac || !g_aes) {
    EVP_MAC_free(g_hmac);
    EVP_CIPHER_free(g_aes);
    g_hmac = nullptr;
    g_aes = nullptr;
    return false;
  }
  g_engineHmac = engine->hmac;
  g_engineCipher = engine->cipher;
  g_engineCipherName = engine->get_cipher;
  // The engine frees the table it replaces, and this one when it is replaced, with its own
  // allocator.
  auto* table = static_cast<sqlcipher_provider*>(sqlite3_malloc(sizeof(sqlcipher_provider)));
  if (!table) return false;
  *table = *engine;
  table->hmac = KeptHmac;
  table->cipher = KeptCipher;
  return sqlcipher_register_provider(table) == SQLITE_OK;
}

}  // namespace

bool UseKeptPageCrypto(const QByteArray& engineVersion) {
  static std::once_flag once;
  static bool inUse = false;
  std::call_once(once, [&] {
    inUse = Install(engineVersion);
    if (!inUse) {
      LogError("PageCrypto", __LINE__, u"pages keep the engine's own crypto functions (%s)\r\n",
               QString::fromLatin1(engineVersion));
    }
  });
  return inUse;
}
