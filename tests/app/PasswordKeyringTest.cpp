#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "DesktopKeyring.h"
#include "MemoryKeyring.h"

namespace {

// Every file under dir whose bytes contain needle.
QStringList FilesContaining(const QString& dir, const QByteArray& needle) {
  QStringList found;
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) found << file.fileName();
  }
  return found;
}

TEST(DesktopKeyringTest, WithoutSessionBusEveryCallFailsBeforeTheWaitEndsAndNothingIsWritten) {
  // No desktop session in the tests: point the bus at a socket that does not exist, so that a
  // developer's own keyring is never touched.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pelquardo-test-bus", 1);
  const auto wait = std::chrono::seconds(30);
  DesktopKeyring keyring(QStringLiteral("Pelquardo test"), wait);
  const QString secret = QStringLiteral("s3cret-for-the-keyring-test");

  QElapsedTimer elapsed;
  elapsed.start();
  EXPECT_FALSE(keyring.Store(QStringLiteral("alice"), secret));
  EXPECT_EQ(keyring.Load(QStringLiteral("alice")), std::nullopt);
  EXPECT_FALSE(keyring.Remove(QStringLiteral("alice")));
  // Each call ended with the job's own failure, not with the wait running out.
  EXPECT_LT(elapsed.elapsed(), std::chrono::milliseconds(wait).count());

  // No plain-text fallback: the secret is in no settings file.
  const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
  ASSERT_FALSE(config.isEmpty());
  EXPECT_TRUE(FilesContaining(config, secret.toUtf8()).isEmpty());
}

TEST(MemoryKeyringTest, KeepsOneSecretPerAccountAndFailsWhileUnavailable) {
  MemoryKeyring keyring;
  EXPECT_EQ(keyring.Load(QStringLiteral("alice")), std::nullopt);
  EXPECT_TRUE(keyring.Remove(QStringLiteral("alice")));  // nothing held is not an error

  EXPECT_TRUE(keyring.Store(QStringLiteral("alice"), QStringLiteral("one")));
  EXPECT_TRUE(keyring.Store(QStringLiteral("bob"), QStringLiteral("two")));
  EXPECT_TRUE(keyring.Store(QStringLiteral("alice"), QStringLiteral("三")));  // replaces
  EXPECT_EQ(keyring.Load(QStringLiteral("alice")), QStringLiteral("三"));
  EXPECT_EQ(keyring.Load(QStringLiteral("bob")), QStringLiteral("two"));
  EXPECT_EQ(keyring.Size(), 2);

  keyring.SetAvailable(false);
  EXPECT_FALSE(keyring.Store(QStringLiteral("carol"), QStringLiteral("x")));
  EXPECT_EQ(keyring.Load(QStringLiteral("bob")), std::nullopt);
  EXPECT_FALSE(keyring.Remove(QStringLiteral("bob")));
  keyring.SetAvailable(true);

  EXPECT_TRUE(keyring.Remove(QStringLiteral("alice")));
  EXPECT_EQ(keyring.Load(QStringLiteral("alice")), std::nullopt);
  EXPECT_EQ(keyring.Load(QStringLiteral("bob")), QStringLiteral("two"));
}

TEST(PasswordKeyringTest, CurrentIsTheInstalledKeyringUntilResetToTheDesktopOne) {
  PasswordKeyring& desktop = PasswordKeyring::Current();
  EXPECT_NE(dynamic_cast<DesktopKeyring*>(&desktop), nullptr);

  MemoryKeyring fake;
  PasswordKeyring::SetCurrent(&fake);
  EXPECT_EQ(&PasswordKeyring::Current(), &fake);
  EXPECT_TRUE(PasswordKeyring::Current().Store(QStringLiteral("alice"), QStringLiteral("pw")));
  EXPECT_EQ(fake.Load(QStringLiteral("alice")), QStringLiteral("pw"));

  PasswordKeyring::SetCurrent(nullptr);
  EXPECT_EQ(&PasswordKeyring::Current(), &desktop);
}

}  // namespace
