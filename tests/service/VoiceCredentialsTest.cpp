// The SIP user names of the voice server and the digest secrets it keeps for signed-in users.

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "VoiceCredentials.h"

namespace {

// Checks that names made of SEVO_ and a decimal id convert both ways, and that a user's digest
// secret can be had only between Remember and Forget.
TEST(VoiceCredentials, ReadsOnlyWholeUserNames) {
  const struct {
    const char* name;
    // Empty means the name is refused: 4294967295 still fits 32 bits, one more does not, and 0 is
    // no id.
    std::optional<std::uint32_t> id;
  } cases[] = {
      {"SEVO_1001", 1001u},
      {"SEVO_4294967295", 4294967295u},
      {"SEVO_4294967296", {}},
      {"SEVO_", {}},
      {"SEVO_0", {}},
      {"SEVO_12x", {}},
      {"sevo_12", {}},
      {"0SEVO_12", {}},
      {"SEVO_-1", {}},
      {"SEVO_ 1", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VoiceCredentials::UserId(c.name), c.id);
  }
  EXPECT_EQ(VoiceCredentials::UserName(7), "SEVO_7");
}

TEST(VoiceCredentials, KeepsTheDigestSecretWhileTheUserIsSignedIn) {
  VoiceCredentials credentials;
  EXPECT_FALSE(credentials.SecretOf(7));
  credentials.Remember(7, "0123abcd");
  // SIP digest keeps MD5 of name, realm and password joined by colons; the secret is compared as
  // its 16 raw bytes, not as hex text.
  const QByteArray expected =
      QCryptographicHash::hash("SEVO_7:pelquardo:0123abcd", QCryptographicHash::Md5);
  const std::optional<VoiceCredentials::Secret> secret = credentials.SecretOf(7);
  ASSERT_TRUE(secret);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(secret->data()), int(secret->size())),
            expected);
  EXPECT_FALSE(credentials.SecretOf(8));
  credentials.Forget(7);
  EXPECT_FALSE(credentials.SecretOf(7));
}

}  // namespace
