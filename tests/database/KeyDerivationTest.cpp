// The key derivation of the encrypted databases against the published PBKDF2-HMAC-SHA1 vectors
// and against OpenSSL's general-purpose routine over pass phrases around the block size and
// keys of more than one digest.

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "KeyDerivation.h"

namespace {

// Gives OpenSSL's answer for the same input. A failure gives an empty array, which cannot pass as
// a match because the caller also checks the derived key's size.
QByteArray Reference(const QByteArray& passPhrase, const QByteArray& salt, int iterations,
                     int length) {
  // OpenSSL writes straight into this buffer, so it must have its full length beforehand.
  QByteArray key(length, '\0');
  if (PKCS5_PBKDF2_HMAC_SHA1(passPhrase.constData(), static_cast<int>(passPhrase.size()),
                             reinterpret_cast<const unsigned char*>(salt.constData()),
                             static_cast<int>(salt.size()), iterations, length,
                             reinterpret_cast<unsigned char*>(key.data())) != 1)
    return {};
  return key;
}

}  // namespace

TEST(KeyDerivation, PublishedVectors) {
  struct Case {
    QByteArray passPhrase;
    QByteArray salt;
    int iterations;
    int length;
    const char* hex;
  };
  // A SHA-1 digest has 20 bytes, so the 25-byte key takes one whole digest and 5 bytes of a
  // second. The last case has zero bytes inside its pass phrase and salt; the explicit sizes 9 and
  // 5 keep them from ending there.
  const Case cases[] = {
      {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16,
       "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(Pbkdf2HmacSha1(c.passPhrase, c.salt, c.iterations, c.length).toHex(),
              QByteArray(c.hex));
  }
}

TEST(KeyDerivation, MatchesTheGeneralRoutine) {
  const QByteArray salt = QByteArray::fromHex("00ff10ee20dd30cc40bb50aa60997088");
  struct Case {
    const char* what;
    QByteArray passPhrase;
    int iterations;
    int length;
  };
  // HMAC-SHA1 uses a pass phrase of up to 64 bytes as it is and hashes a longer one first, hence
  // the pair 64 and 65. The lengths step through the digests: 21 is 20 + 1, 50 needs three and 80
  // fills four.
  const Case cases[] = {
      {"empty pass phrase", "", 3, 32},
      {"one block", QByteArray(64, 'k'), 5, 32},
      {"longer than a block: hashed first", QByteArray(65, 'k'), 5, 32},
      {"long pass phrase", QByteArray(300, 'z'), 2, 20},
      {"a database key (two digests)", "the pass phrase", 1000, 32},
      {"one byte past a digest", "the pass phrase", 7, 21},
      {"three digests: a pair of chains and one alone", "the pass phrase", 9, 50},
      {"four digests: two pairs of chains", "the pass phrase", 9, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray key = Pbkdf2HmacSha1(c.passPhrase, salt, c.iterations, c.length);
    // Checked apart from the content, so that two empty results cannot count as equal keys.
    EXPECT_EQ(key.size(), c.length);
    EXPECT_EQ(key, Reference(c.passPhrase, salt, c.iterations, c.length));
  }
  // No iterations or no length gives an empty key.
  EXPECT_TRUE(Pbkdf2HmacSha1("p", salt, 0, 32).isEmpty());
  EXPECT_TRUE(Pbkdf2HmacSha1("p", salt, 1, 0).isEmpty());
}
