#include <gtest/gtest.h>

#include "CommandLine.h"
#include "Scramble.h"

namespace {

TEST(CommandLineTest, ArgumentCountsAndWords) {
  struct Case {
    QStringList arguments;
    bool startedWithArgument;
    bool changeAccount;
  };
  const Case cases[] = {
      {{}, false, false},
      {{QStringLiteral("changeuser")}, true, false},
      {{QStringLiteral("changeuserex")}, true, true},
      {{QStringLiteral("ChangeUserEX")}, true, true},  // any letter case
      {{QStringLiteral("changeuserex2")}, true, false},
      {{QStringLiteral("/hide")}, true, false},  // any other word counts as "changeuser"
      {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, false, false},
  };
  for (const Case& c : cases) {
    const LoginStart start = ParseCommandLine(c.arguments);
    const std::string label = c.arguments.join(u' ').toStdString();
    EXPECT_EQ(start.startedWithArgument, c.startedWithArgument) << label;
    EXPECT_EQ(start.changeAccount, c.changeAccount) << label;
    EXPECT_FALSE(start.IsAutomatic()) << label;
    EXPECT_TRUE(start.account.isEmpty()) << label;
  }
}

TEST(CommandLineTest, TwoArgumentsSignTheAccountInWithTheRecoveredPassword) {
  const QString account = QStringLiteral("alice@demo.pelquardo");
  const QString scrambled = ScrambleString(account, QStringLiteral("demo1234"));
  const LoginStart start = ParseCommandLine({account, scrambled});
  EXPECT_TRUE(start.IsAutomatic());
  EXPECT_FALSE(start.startedWithArgument);
  EXPECT_EQ(start.account, account);
  EXPECT_EQ(start.scrambledPassword, scrambled);
  // MD5 of "demo1234".
  EXPECT_EQ(start.passwordMd5, QStringLiteral("6e9bece1914809fb8493146417e722f6"));

  // Scrambled under another account's key, the password comes out different.
  const LoginStart wrongKey = ParseCommandLine({QStringLiteral("bob@demo.pelquardo"), scrambled});
  EXPECT_NE(wrongKey.passwordMd5, start.passwordMd5);
}

}  // namespace
