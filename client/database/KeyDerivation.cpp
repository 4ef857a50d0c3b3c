#include "KeyDerivation.h"

// The block-level SHA-1 interface lets the padded key's states be copied per iteration; it is
// marked deprecated in OpenSSL 3 in favour of the provider interface, whose per-call set-up is
// what this routine avoids.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstdint>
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

// The last block of a hash over one padded key block and a digest: the digest, the end mark
// and the length in bits of both (RFC 3174 padding). Only the first 20 bytes change between
// iterations, so each hash of an iteration is one compression of this block, with no copy
// through the buffered interface.
struct DigestBlock {
  std::array<unsigned char, kBlockSize> bytes{};
  DigestBlock() {
    bytes[kDigestSize] = 0x80;
    constexpr std::uint64_t bits = (kBlockSize + kDigestSize) * 8;
    for (int i = 0; i < 8; ++i)
      bytes[kBlockSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  }
  ~DigestBlock() { std::fill_n(bytes.begin(), kDigestSize, 0); }
};

// One output block's iterations: the running message, the inner hash and the xor of all.
struct Chain {
  DigestBlock message;
  DigestBlock innerDigest;
  Digest sum{};
  ~Chain() { sum.fill(0); }
};

constexpr int kLanes = 2;

// Compresses the block on a copy of the state and writes the resulting digest into the first
// 20 bytes of out (big-endian words, as SHA1_Final does).
void Compress(const SHA_CTX& start, const DigestBlock& block, DigestBlock& out) {
  SHA_CTX state = start;
  SHA1_Transform(&state, block.bytes.data());
  const SHA_LONG words[5] = {state.h0, state.h1, state.h2, state.h3, state.h4};
  for (int i = 0; i < 5; ++i) {
    out.bytes[4 * i] = static_cast<unsigned char>(words[i] >> 24);
    out.bytes[4 * i + 1] = static_cast<unsigned char>(words[i] >> 16);
    out.bytes[4 * i + 2] = static_cast<unsigned char>(words[i] >> 8);
    out.bytes[4 * i + 3] = static_cast<unsigned char>(words[i]);
  }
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
  const int blocks = (length + kDigestSize - 1) / kDigestSize;
  // The output blocks are independent chains of iterations: two are run side by side, so that
  // the processor overlaps their compressions (a 32-byte key is exactly two blocks).
  for (int first = 1; first <= blocks; first += kLanes) {
    const int lanes = std::min(kLanes, blocks - first + 1);
    std::array<Chain, kLanes> chains;
    for (int lane = 0; lane < lanes; ++lane) {
      const auto block = static_cast<std::uint32_t>(first + lane);
      const unsigned char index[4] = {
          static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
          static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
      Chain& chain = chains[static_cast<std::size_t>(lane)];
      Hmac(inner, outer, reinterpret_cast<const unsigned char*>(salt.constData()),
           static_cast<std::size_t>(salt.size()), index, sizeof index, chain.sum);
      std::copy(chain.sum.begin(), chain.sum.end(), chain.message.bytes.begin());
    }
    for (int i = 1; i < iterations; ++i) {
      for (int lane = 0; lane < lanes; ++lane) {
        Chain& chain = chains[static_cast<std::size_t>(lane)];
        Compress(inner, chain.message, chain.innerDigest);
      }
      for (int lane = 0; lane < lanes; ++lane) {
        Chain& chain = chains[static_cast<std::size_t>(lane)];
        Compress(outer, chain.innerDigest, chain.message);
        for (int j = 0; j < kDigestSize; ++j)
          chain.sum[j] ^= chain.message.bytes[j];
      }
    }
    for (int lane = 0; lane < lanes; ++lane) {
      const int take = std::min(length, kDigestSize);
      std::memcpy(out, chains[static_cast<std::size_t>(lane)].sum.data(),
                  static_cast<std::size_t>(take));
      out += take;
      length -= take;
    }
  }
  return result;
}
