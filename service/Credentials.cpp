/*
 * Draws random secrets and turns passwords into the texts that are compared at sign-in. A password
 * becomes its MD5 credential, and the credential together with a salt becomes the SHA-256
 * verifier. Failures of the random source or of a digest are thrown, so no caller goes on with a
 * half-filled value.
 */
#include "Credentials.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace {

// Two digits for each byte, high half first: 0x3f gives "3f", and 16 bytes give 32 characters.
std::string Hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 15]);
  }
  return text;
}

void FillRandom(unsigned char* out, std::size_t count) {
  if (RAND_bytes(out, static_cast<int>(count)) != 1) {
    throw std::runtime_error("the random source failed");
  }
}

// Hashing the parts one after the other equals hashing them joined, so an empty second part
// changes nothing.
std::string DigestHex(const EVP_MD* type, std::string_view first, std::string_view second) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  const bool ok = context != nullptr && EVP_DigestInit_ex(context, type, nullptr) == 1 &&
                  EVP_DigestUpdate(context, first.data(), first.size()) == 1 &&
                  EVP_DigestUpdate(context, second.data(), second.size()) == 1 &&
                  EVP_DigestFinal_ex(context, digest, &length) == 1;
  // Freed before the throw, so a failed step leaks no context; freeing null is harmless.
  EVP_MD_CTX_free(context);
  if (!ok) throw std::runtime_error("digest failed");
  return Hex(digest, length);
}

}  // namespace

std::string RandomHex(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  FillRandom(bytes.data(), count);
  return Hex(bytes.data(), count);
}

std::uint32_t RandomNonZeroU32() {
  std::uint32_t value = 0;
  while (value == 0)
    FillRandom(reinterpret_cast<unsigned char*>(&value), sizeof value);
  return value;
}

std::string Md5HexOf(std::string_view bytes) {
  return DigestHex(EVP_md5(), bytes, {});
}

std::string CredentialOfPassword(std::string_view password) {
  return Md5HexOf(password);
}

std::string HashCredential(std::string_view salt, std::string_view credential) {
  return DigestHex(EVP_sha256(), salt, credential);
}

bool SameSecret(std::string_view a, std::string_view b) {
  // The sizes must be equal before the comparison, which reads a.size() bytes from both texts.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
