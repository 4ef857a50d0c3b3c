#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "CommandLine.h"
#include "Md5.h"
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

// The password's own argument: the second of two, which start-up blanks once read; "<account>
// --password-fd <N>" names a descriptor instead, anything else like it is a normal start.
TEST(CommandLineTest, WhichArgumentOrDescriptorCarriesThePassword) {
  const QString account = QStringLiteral("alice@demo.pelquardo");
  const QString fdSwitch = QStringLiteral("--password-fd");
  struct Case {
    QStringList arguments;
    int passwordArgument;
    int passwordFd;
    bool account;
  };
  const Case cases[] = {
      {{account, ScrambleString(account, QStringLiteral("x"))}, 1, -1, true},
      {{account, fdSwitch, QStringLiteral("7")}, -1, 7, true},
      {{account, fdSwitch, QStringLiteral("0")}, -1, 0, true},
      {{account, fdSwitch, QStringLiteral("seven")}, -1, -1, false},
      {{account, fdSwitch, QStringLiteral("-1")}, -1, -1, false},
      {{QString(), fdSwitch, QStringLiteral("7")}, -1, -1, false},
      {{account, QStringLiteral("--other"), QStringLiteral("7")}, -1, -1, false},
      {{account, fdSwitch, QStringLiteral("7"), QStringLiteral("x")}, -1, -1, false},
      {{QStringLiteral("changeuser")}, -1, -1, false},
  };
  for (const Case& c : cases) {
    const LoginStart start = ParseCommandLine(c.arguments);
    const std::string label = c.arguments.join(u' ').toStdString();
    EXPECT_EQ(start.passwordArgument, c.passwordArgument) << label;
    EXPECT_EQ(start.passwordFd, c.passwordFd) << label;
    EXPECT_EQ(start.account.isEmpty(), !c.account) << label;
    // A descriptor's password is read later: not signed in yet.
    if (c.passwordFd >= 0) {
      EXPECT_FALSE(start.IsAutomatic()) << label;
    }
  }
}

// What the descriptor holds: a line, or all up to its end, is the password; nothing, a
// password over the limit or a descriptor that is not open leave a normal start. The
// descriptor is closed either way.
TEST(CommandLineTest, ThePasswordIsReadFromTheDescriptorOnce) {
  const QString account = QStringLiteral("alice@demo.pelquardo");
  struct Case {
    const char* name;
    QByteArray written;
    bool open;         // false: a descriptor number that is not open
    QString password;  // empty: no automatic start
  };
  const Case cases[] = {
      {"a line", "demo1234\nrest", true, QStringLiteral("demo1234")},
      {"up to the end", "密码 1", true, QStringLiteral("密码 1")},
      {"at the limit", QByteArray(kMaxDescriptorPassword, 'p'), true,
       QString(kMaxDescriptorPassword, u'p')},
      {"over the limit", QByteArray(kMaxDescriptorPassword + 1, 'p'), true, QString()},
      {"an empty line", "\ndemo1234", true, QString()},
      {"nothing", "", true, QString()},
      {"a descriptor that is not open", "demo1234", false, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], c.written.constData(), std::size_t(c.written.size())),
              c.written.size());
    close(fds[1]);
    const int fd = c.open ? fds[0] : 1'000'000;
    LoginStart start =
        ParseCommandLine({account, QStringLiteral("--password-fd"), QString::number(fd)});
    EXPECT_EQ(ReadPasswordFromDescriptor(start), !c.password.isEmpty());
    EXPECT_EQ(start.passwordFd, -1);
    if (c.open) {
      EXPECT_EQ(fcntl(fds[0], F_GETFD), -1) << "the descriptor is closed";
    } else {
      close(fds[0]);
    }
    EXPECT_EQ(start.IsAutomatic(), !c.password.isEmpty());
    if (c.password.isEmpty()) {
      EXPECT_TRUE(start.account.isEmpty());
      continue;
    }
    EXPECT_EQ(start.account, account);
    EXPECT_EQ(UnscrambleString(account, start.scrambledPassword), c.password);
    QString md5;
    Md5HexUtf8(c.password, md5);
    EXPECT_EQ(start.passwordMd5, md5);
  }
}

}  // namespace
