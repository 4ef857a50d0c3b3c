// The transport form of a new password: its exact bytes (which the service decodes, made here
// apart from the client) and the refusal of a form wider than the request's field.

#include <gtest/gtest.h>

#include "PasswordScramble.h"

TEST(PasswordScramble, FormsAreTheAgreedOnesAndNeverCut) {
  struct Case {
    QString password;
    std::optional<QByteArray> form;
  };
  const Case cases[] = {
      {QStringLiteral("n3w-secret"), QByteArray("JTdCJTQwJUMyJTg0JTNBJUMyJTgwcnAlN0ZyJUMyJTgx")},
      {QStringLiteral("密码Ab1!改"),
       QByteArray(
           "JUMzJUIyJUMyJUJDJUMyJTkzJUMzJUI0JUMyJUFEJUMyJThFTm8lM0UuJUMzJUIzJUMyJUExJUMzJTg2")},
      // "=" of the Base64 fill is percent-encoded.
      {QStringLiteral("~!@#$%^&*()_+-={}|[]\\:\";'"),
       QByteArray("JUMyJThCLk0wMTJrMzc1Nmw4JTNBSiVDMiU4OCVDMiU4QSVDMiU4OWhqaUclMkZINA%3D%3D")},
      // 25 Chinese characters: a form far over 256 bytes is refused, not cut.
      {QString(25, QChar(0x5BC6)), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScrambleNewPassword(c.password), c.form) << c.password.toStdString();
  // Every password the page lets through (25 printable ASCII characters) fits.
  for (char16_t ch = 0x21; ch < 0x7F; ++ch) {
    const auto form = ScrambleNewPassword(QString(25, QChar(ch)));
    ASSERT_TRUE(form) << static_cast<int>(ch);
    EXPECT_LE(form->size(), 256);
  }
}
