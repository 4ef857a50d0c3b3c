#include "KeyDerivation.h"

// The block-level SHA-1 interface lets the padded key's states be copied per iteration; it is
// marked deprecated in OpenSSL 3 in favour of the provider interface, whose per-call set-up is
// what this routine avoids.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int kBlockSize = SHA_CBLOCK;          // 64
constexpr int kDigestSize = SHA_DIGEST_LENGTH;  // 20

using Digest = std::array<unsigned char, kDigestSize>;

// The hash state after one block of the key xor-ed with the pad byte.
SHA_CTX PaddedState(const unsigned char* key, unsigned char pad) {
  std::array<unsigned char, kBlockSize> block{};
  for (int i = 0; i < kBlockSize; ++i)
    block[i] = key[i] ^ pad;
  SHA_CTX state;
  SHA1_Init(&state);
  SHA1_Update(&state, block.data(), block.size());
  return state;
}

// HMAC of the message from the precomputed inner and outer states.
void Hmac(const SHA_CTX& inner, const SHA_CTX& outer, const unsigned char* message,
          std::size_t size, const unsigned char* more, std::size_t moreSize, Digest& out) {
  SHA_CTX state = inner;
  SHA1_Update(&state, message, size);
  if (moreSize > 0) SHA1_Update(&state, more, moreSize);
  SHA1_Final(out.data(), &state);
  state = outer;
  SHA1_Update(&state, out.data(), out.size());
  SHA1_Final(out.data(), &state);
}

}  // namespace

QByteArray Pbkdf2HmacSha1(const QByteArray& passPhrase, const QByteArray& salt, int iterations,
                          int length) {
  if (iterations < 1 || length < 1) return {};
  // A key longer than a block is replaced by its hash (RFC 2104).
  std::array<unsigned char, kBlockSize> key{};
  if (passPhrase.size() > kBlockSize) {
    SHA1(reinterpret_cast<const unsigned char*>(passPhrase.constData()),
         static_cast<std::size_t>(passPhrase.size()), key.data());
  } else {
    std::memcpy(key.data(), passPhrase.constData(), static_cast<std::size_t>(passPhrase.size()));
  }
  const SHA_CTX inner = PaddedState(key.data(), 0x36);
  const SHA_CTX outer = PaddedState(key.data(), 0x5c);
  key.fill(0);

  QByteArray result(length, '\0');
  auto* out = reinterpret_cast<unsigned char*>(result.data());
  Digest u{};
  Digest t{};
  for (std::uint32_t block = 1; length > 0; ++block) {
    const unsigned char index[4] = {
        static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
        static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
    Hmac(inner, outer, reinterpret_cast<const unsigned char*>(salt.constData()),
         static_cast<std::size_t>(salt.size()), index, sizeof index, u);
    t = u;
    for (int i = 1; i < iterations; ++i) {
      Hmac(inner, outer, u.data(), u.size(), nullptr, 0, u);
      for (int j = 0; j < kDigestSize; ++j)
        t[j] ^= u[j];
    }
    const int take = std::min(length, kDigestSize);
    std::memcpy(out, t.data(), static_cast<std::size_t>(take));
    out += take;
    length -= take;
  }
  u.fill(0);
  t.fill(0);
  return result;
}
