/*
 * Tables of accepted and refused texts for the e-mail and phone number checks. Each phone text is
 * tried against three kinds of number, and the expected answers are independent of one another.
 */
#include <gtest/gtest.h>

#include "Validation.h"

namespace {

TEST(Validation, Email) {
  struct Case {
    QString text;
    bool valid;
  };
  // The part before the @ may be empty and letters need not be Latin, but the domain needs a dot.
  // Spaces around the address are not trimmed away.
  const Case cases[] = {
      {QStringLiteral("zhang.san@corp.example.cn"), true},
      {QStringLiteral("@corp.cn"), true},
      {QStringLiteral("a@b.cd"), true},
      {QStringLiteral("张三@公司.中国"), true},
      {QStringLiteral("a-b_c@mail-1.x"), true},
      {QStringLiteral("no-at-sign.cn"), false},
      {QStringLiteral("a@b"), false},
      {QStringLiteral("a@b.cd!!"), false},  // the whole text must be the address
      {QStringLiteral("a@b.cd "), false},
      {QStringLiteral("x a@b.cd"), false},
      {QStringLiteral("a@@b.cd"), false},
      {QString(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsValidEmail(c.text), c.valid) << c.text.toStdString();
}

TEST(Validation, PhoneNumbers) {
  struct Case {
    const char* text;
    bool any;
    bool mobile;
    bool landline;
  };
  // The "any" kind is not the union of the other two: 010-12345678 is a landline number but fails
  // as "any", which takes no hyphen here. Length counts the hyphen, so 075512345678 with 12
  // characters passes and 0755-12345678 with 13 does not.
  const Case cases[] = {
      {"13812345678", true, true, false},
      {"1381234567", false, false, false},  // one digit short
      {"14712345678", true, true, false},
      {"16612345678", true, true, false},
      {"17712345678", true, true, false},
      {"19912345678", true, true, false},
      {"15412345678", true, true, false},
      {"12012345678", false, false, false},
      {"138123456789", false, false, false},  // 12 characters not starting with 0
      {"1381234567x", false, false, false},
      {"010-12345678", false, false, true},
      {"01012345678", true, false, true},
      {"0755-1234567", false, false, true},
      {"07551234567", true, false, true},
      {"075512345678", true, false, true},
      {"0755-12345678", false, false, false},  // 13 characters
      {"0101234567x", false, false, false},
      {"01012345678x", false, false, false},
      {"0201234567", false, false, false},
      {"0212345678,", false, false, false},
      {"", false, false, false},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(IsValidPhoneNumber(text, kAnyPhone), c.any) << c.text;
    EXPECT_EQ(IsValidPhoneNumber(text, kMobilePhone), c.mobile) << c.text;
    EXPECT_EQ(IsValidPhoneNumber(text, kLandlinePhone), c.landline) << c.text;
  }
  // An unknown kind accepts nothing, not even a number that is valid as a mobile one.
  EXPECT_FALSE(IsValidPhoneNumber(QStringLiteral("13812345678"), 3));
}

}  // namespace
