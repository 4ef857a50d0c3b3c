/*
 * Fixes the grading of passwords, first as a whole and then rule by rule at the limits.
 * CheckPasswordStrength reads the account from a record and writes its message back into it: the
 * reason for a rejected password, an empty text for an accepted one. Where a password breaks more
 * than one rule, the order of the checks decides which message appears, and the table holds cases
 * for that.
 */
#include <gtest/gtest.h>

#include "PasswordRules.h"

namespace {

// Compared whole with the message returned, so a change of wording has to be made here too.
const char16_t kTooShort[] = u"密码太短";
const char16_t kHasAccount[] = u"密码不能包含帐号名称";
const char16_t kWeak[] = u"您的密码在弱口令字典中";
const char16_t kClasses[] = u"密码至少需要包含2种不同的字符类型";
const char16_t kDistinct[] = u"密码至少需要包含4个不同的字符";
const char16_t kAlphabetic[] = u"密码中按（a-z, z-a）顺序连续字符串长度不能超出总长度的45%";
const char16_t kKeyboard[] = u"密码中按键盘相邻顺序连续字符串长度不能超出总长度的45%";

TEST(PasswordRules, Grades) {
  struct Case {
    const char16_t* account;
    const char16_t* password;
    int verdict;
    const char16_t* message;
  };
  // The part of the account before "@" must not occur in the password, letter case counting. For
  // runs the share decides: "wxyz" is 4 of 10 characters, 40%, and passes as fair, while "vwxyz"
  // is 5 of 10 and is rejected.
  const Case cases[] = {
      {u"", u"aB1!x", kPasswordRejected, kTooShort},
      {u"", u"", kPasswordRejected, kTooShort},
      {u"zhangsan@corp.cn", u"zhangsan1X", kPasswordRejected, kHasAccount},
      {u"zhangsan@corp.cn", u"Zhangsan1X", kPasswordStrong, u""},  // other letter case
      {u"lisi", u"xlisi7Q!", kPasswordRejected, kHasAccount},
      {u"@corp.cn", u"k3m9p2x7", kPasswordFair, u""},  // nothing before the "@"
      {u"", u"password", kPasswordRejected, kWeak},
      {u"", u"abc+123", kPasswordRejected, kWeak},
      {u"", u"Password", kPasswordFair, u""},  // not the dictionary entry
      {u"", u"zxqvkmrt", kPasswordRejected, kClasses},
      {u"", u"aaaa1111", kPasswordRejected, kDistinct},
      {u"", u"aAaA1!", kPasswordFair, u""},  // 4 distinct: case counts here
      {u"", u"k3m9p2x7", kPasswordFair, u""},
      {u"", u"Kx7#mQ2!pz", kPasswordStrong, u""},
      {u"", u"7Q#k9Pwxyz", kPasswordFair, u""},  // four-letter run at the very end
      {u"", u"7Q#k9vwxyz", kPasswordRejected, kAlphabetic},
      {u"", u"ABCDx5r8", kPasswordRejected, kAlphabetic},  // upper case runs as lower
      {u"", u"!@#$%^qz", kPasswordRejected, kKeyboard},    // shifted digit row
      {u"", u"abcdQWER", kPasswordRejected, kKeyboard},    // both runs: keyboard message
  };
  for (const Case& c : cases) {
    // The old message makes sure that an accepted password really clears it.
    StringPair record{QString::fromUtf16(c.account), QStringLiteral("stale")};
    EXPECT_EQ(CheckPasswordStrength(record, QString::fromUtf16(c.password)), c.verdict)
        << QString::fromUtf16(c.password).toStdString();
    EXPECT_EQ(record.message, QString::fromUtf16(c.message))
        << QString::fromUtf16(c.password).toStdString();
  }
}

TEST(PasswordRules, SingleRules) {
  // Below 6 characters fails, 6 and 7 are fair, and 8 or more are good.
  EXPECT_EQ(PasswordLengthClass(QStringLiteral("12345")), kRuleFailed);
  EXPECT_EQ(PasswordLengthClass(QStringLiteral("123456")), kRuleFair);
  EXPECT_EQ(PasswordLengthClass(QStringLiteral("1234567")), kRuleFair);
  EXPECT_EQ(PasswordLengthClass(QStringLiteral("12345678")), kRuleGood);

  // One kind of character fails, two are fair and three are good; Chinese characters add no kind.
  EXPECT_EQ(CountCharClasses(QStringLiteral("a1")), kRuleFair);
  EXPECT_EQ(CountCharClasses(QStringLiteral("a~")), kRuleFair);
  EXPECT_EQ(CountCharClasses(QStringLiteral("a b")), kRuleFailed);  // a blank is no symbol
  EXPECT_EQ(CountCharClasses(QStringLiteral("中文a")), kRuleFailed);
  EXPECT_EQ(CountCharClasses(QStringLiteral("aB`")), kRuleGood);

  // Holds both directions, so one search finds rising and falling runs. The blank between them
  // keeps "yzzy" from counting as a run.
  const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz zyxwvutsrqponmlkjihgfedcba");
  // n = 10: short window 4, long window 5.
  EXPECT_EQ(HasLongSequence(QStringLiteral("1357924wxy"), alphabet), kRuleGood);
  // "wxyz" fills the short window but not the long one, hence fair; five letters in a row fill
  // both and fail.
  EXPECT_EQ(HasLongSequence(QStringLiteral("135792wxyz"), alphabet), kRuleFair);
  EXPECT_EQ(HasLongSequence(QStringLiteral("13579vwxyz"), alphabet), kRuleFailed);
  // A falling run in upper case counts like a rising one in lower case.
  EXPECT_EQ(HasLongSequence(QStringLiteral("1DCBA35791"), alphabet), kRuleFair);
  EXPECT_EQ(HasLongSequence(QStringLiteral("EDCBA35791"), alphabet), kRuleFailed);
}

}  // namespace
