/*
 * Checks a mutex that is known by name and backed by a lock file in a private runtime folder of
 * the user. TryAcquire returns an owning pointer, or null when the name is taken or the folder is
 * refused; the mutex is held for as long as that object lives. The tests cover holders in another
 * process and in the same one, how names turn into file names, and where the folder lies and which
 * folders are refused. Tests that touch the folder first create a ScopedRuntimeFolder, so the lock
 * files land in a folder of their own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "NamedMutex.h"
#include "OpenCheck.h"
#include "ScopedRuntimeFolder.h"

namespace {

const QString kName = QStringLiteral("user@domain Kiv program.MUTEX");

// Looks at the entry itself, not at what a link leads to. If lstat fails the test fails and the
// result is 0, as the struct starts zeroed.
mode_t ModeOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st.st_mode & 07777;
}

}  // namespace

TEST(NamedMutex, HeldByAnotherProcessUntilItIsKilled) {
  ScopedRuntimeFolder runtime;
  // The child reports through this pipe once it has tried to take the mutex; without it the parent
  // could look too early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    const auto mutex = NamedMutex::TryAcquire(kName);
    const char answer = mutex ? '1' : '0';
    // _exit leaves the forked copy without running the exit handlers and test reporting it
    // inherited from the parent.
    if (write(ready[1], &answer, 1) != 1) _exit(2);
    for (;;)
      pause();  // holds the mutex until killed
  }
  // The parent's copy of the write end must be closed before the read: if the child dies without
  // writing, read then returns 0 instead of blocking forever.
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  EXPECT_EQ(answer, '1');

  EXPECT_TRUE(NamedMutex::IsHeld(kName));
  EXPECT_EQ(NamedMutex::TryAcquire(kName), nullptr);

  // The kernel releases the lock however the holder ends.
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  // Waits until the child has really ended; checking IsHeld right after kill could still find the
  // lock held.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_FALSE(NamedMutex::IsHeld(kName));
  EXPECT_NE(NamedMutex::TryAcquire(kName), nullptr);
}

TEST(NamedMutex, SecondHolderInTheSameProcessIsRefusedUntilRelease) {
  ScopedRuntimeFolder runtime;
  EXPECT_FALSE(NamedMutex::IsHeld(kName));
  auto first = NamedMutex::TryAcquire(kName);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(NamedMutex::TryAcquire(kName), nullptr);
  EXPECT_TRUE(NamedMutex::IsHeld(kName));
  // IsHeld must not take the mutex over.
  EXPECT_EQ(NamedMutex::TryAcquire(kName), nullptr);

  auto other = NamedMutex::TryAcquire(QStringLiteral("another program.MUTEX"));
  EXPECT_NE(other, nullptr);

  first.reset();
  EXPECT_FALSE(NamedMutex::IsHeld(kName));
  // The pointer is a temporary, so the mutex is released again at the end of this statement.
  EXPECT_NE(NamedMutex::TryAcquire(kName), nullptr);
}

TEST(NamedMutex, NamesBecomeSafeFileNames) {
  struct Case {
    QString name;
    QString expected;
  };
  // Letters, digits and the characters @ . _ - stay; others become % and two hex digits for each
  // UTF-8 byte, so 张 gives %E5%BC%A0. The percent sign is escaped too, which keeps "100%" apart
  // from a name that already contains an escape.
  const Case cases[] = {
      {kName, QStringLiteral("user@domain%20Kiv%20program.MUTEX")},
      {QStringLiteral("../x"), QStringLiteral("..%2Fx")},
      {QStringLiteral(".."), QStringLiteral("..")},
      {QStringLiteral("a\\b/c"), QStringLiteral("a%5Cb%2Fc")},
      {QStringLiteral("100%"), QStringLiteral("100%25")},
      {QStringLiteral("张三_x-1"), QStringLiteral("%E5%BC%A0%E4%B8%89_x-1")},
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamedMutex::SafeFileName(c.name), c.expected) << c.name.toStdString();
  }

  // Long names are cut but stay distinct.
  const QString longA = QString(100, u'a') + u'1';
  const QString longB = QString(100, u'a') + u'2';
  const QString safeA = NamedMutex::SafeFileName(longA);
  EXPECT_LE(safeA.size(), 64);
  EXPECT_TRUE(safeA.contains(u'~'));
  EXPECT_NE(safeA, NamedMutex::SafeFileName(longB));
}

TEST(NamedMutex, LockFilesStayInTheRuntimeFolder) {
  ScopedRuntimeFolder runtime;
  const auto mutex = NamedMutex::TryAcquire(QStringLiteral("../../escape"));
  ASSERT_NE(mutex, nullptr);
  const QString folder = NamedMutex::RuntimeFolder();
  // The file name starts with a dot, so QDir::Hidden is needed for it to be listed at all.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
            QStringList{"..%2F..%2Fescape.lock"});
  EXPECT_EQ(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"pelquardo"});
}

TEST(NamedMutex, RuntimeFolderIsPrivate) {
  ScopedRuntimeFolder runtime;
  const QString expected = runtime.path() + "/pelquardo";
  EXPECT_EQ(NamedMutex::RuntimeFolder(), expected);
  EXPECT_EQ(ModeOf(expected), 0700u);

  // A folder left with a wider mode is made private again.
  ASSERT_EQ(chmod(QFile::encodeName(expected).constData(), 0755), 0);
  EXPECT_EQ(NamedMutex::RuntimeFolder(), expected);
  EXPECT_EQ(ModeOf(expected), 0700u);
}

// Without XDG_RUNTIME_DIR the folder lies in the temporary folder that TMPDIR names, so that
// processes given temporary folders of their own (parallel tests) do not share it; without
// TMPDIR it lies in /tmp.
TEST(NamedMutex, RuntimeFolderWithoutXdgIsPerUserInTheTemporaryFolder) {
  ScopedRuntimeFolder runtime;
  qunsetenv("XDG_RUNTIME_DIR");
  const QByteArray previousTemp = qgetenv("TMPDIR");
  const QString ownTemp = runtime.path() + "/tmp";
  ASSERT_TRUE(QDir().mkdir(ownTemp));
  // The user id is part of the name because /tmp is shared between users.
  const QString user = QStringLiteral("/pelquardo-%1").arg(geteuid());
  struct Case {
    const char* name;
    QString tmpdir;  // empty: unset
    QString expected;
  };
  const Case cases[] = {{"TMPDIR set", ownTemp, ownTemp + user},
                        {"TMPDIR unset", QString(), QStringLiteral("/tmp") + user}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.tmpdir.isEmpty()) {
      qunsetenv("TMPDIR");
    } else {
      qputenv("TMPDIR", QFile::encodeName(c.tmpdir));
    }
    // The fallback to /tmp lies outside the test's folders on purpose; nothing else may be
    // opened there.
    ScopedOutsideOpens outside;
    EXPECT_EQ(NamedMutex::RuntimeFolder(), c.expected);
    EXPECT_EQ(ModeOf(c.expected), 0700u);
    // Takes the opens recorded outside the test's folders; each must mention the expected folder.
    // An empty list passes.
    for (const std::string& open : outside.Take())
      EXPECT_NE(open.find(c.expected.toStdString()), std::string::npos) << open;
  }
  qputenv("TMPDIR", previousTemp);
}

TEST(NamedMutex, UnsafeRuntimeFolderIsRefused) {
  ScopedRuntimeFolder runtime;
  const QString folder = runtime.path() + "/pelquardo";
  const QString target = runtime.path() + "/elsewhere";
  ASSERT_TRUE(QDir().mkdir(target));
  // The runtime folder's name is now a link to another folder. It must be refused, and the target
  // must stay empty, which shows that no lock file was made through the link.
  ASSERT_TRUE(QFile::link(target, folder));
  EXPECT_TRUE(NamedMutex::RuntimeFolder().isEmpty());
  EXPECT_EQ(NamedMutex::TryAcquire(kName), nullptr);
  EXPECT_TRUE(QDir(target).isEmpty());

  // Removes the link itself, not the folder it points to, so that a real folder can take its
  // place.
  ASSERT_TRUE(QFile::remove(folder));
  ASSERT_TRUE(QDir().mkdir(folder));
  // Changing the owner needs root. The link checks above have already run by the time the test is
  // skipped.
  if (geteuid() != 0) GTEST_SKIP() << "giving the folder to another user needs root";
  ASSERT_EQ(chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
  EXPECT_TRUE(NamedMutex::RuntimeFolder().isEmpty());
}
