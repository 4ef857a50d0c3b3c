// The folder-size warning: the receive folder, recvpic and sendpic are measured in that order
// against foldersize MB (500 MB = 524,288,000 bytes: reached at exactly that size, not one byte
// below); the measuring runs on a worker and the warning comes back on the UI thread; with
// autoclean off nothing is measured, and a check runs once.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "PersonalFolderCheck.h"
#include "SessionPaths.h"
#include "SignedInAccount.h"
#include "UserSetup.h"

namespace {

constexpr std::uint64_t kLimit = 524288000;  // 500 MB

// A sparse file of the size (no disk blocks are written).
void SparseFile(const QString& path, std::uint64_t size) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize(static_cast<qint64>(size)));
}

}  // namespace

TEST(PersonalFolderCheckTest, TheFirstFolderReachingTheLimitIsFound) {
  struct Case {
    const char* name;
    std::uint64_t received;  // split over two files in a subfolder and the top
    std::uint64_t pictures;
    int first;
  };
  const Case cases[] = {
      {"exactly the limit", kLimit, 0, 0},
      {"one byte less", kLimit - 1, 0, -1},
      {"one byte less, the pictures over", kLimit - 1, kLimit + 5, 1},
      {"empty", 0, 0, -1},
  };
  const std::atomic<bool> running{false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir received;
    QTemporaryDir pictures;
    SparseFile(received.filePath(QStringLiteral("a.bin")), c.received / 2);
    SparseFile(received.filePath(QStringLiteral("sub/b.bin")), c.received - c.received / 2);
    SparseFile(pictures.filePath(QStringLiteral("1002_1")), c.pictures);
    EXPECT_EQ(CPersonalFolderCheck::FirstFolderReaching(
                  {received.path(), pictures.path(), received.filePath(QStringLiteral("none"))},
                  kLimit, running),
              c.first);
  }
  // A stopped walk finds nothing.
  QTemporaryDir big;
  SparseFile(big.filePath(QStringLiteral("a.bin")), kLimit);
  const std::atomic<bool> stopped{true};
  EXPECT_EQ(CPersonalFolderCheck::FirstFolderReaching({big.path()}, kLimit, stopped), -1);
}

TEST(PersonalFolderCheckTest, TheWarningComesBackOnTheUiThreadOnceAndNeverWithAutocleanOff) {
  SignedInAccount account;
  ASSERT_TRUE(account.Ready());
  UserSetup& setup = UserSetup::Instance();
  const UserSetup saved = setup;
  setup.savePath.clear();  // the default receive folder of the user folder
  setup.folderSize = 500;
  setup.autoClean = 0;
  QStringList warnings;
  {
    CPersonalFolderCheck check(
        [&](const QString& title, const QString& text) { warnings.append(title + u'|' + text); });
    EXPECT_FALSE(check.Start());
    setup.autoClean = 1;
    SparseFile(SessionPaths::UserFolder() + QStringLiteral("/sendpic/big.bin"), kLimit);
    ASSERT_TRUE(check.Start());
    EXPECT_FALSE(check.Start());
    while (warnings.isEmpty())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(QDir(setup.savePath).exists());
  }
  EXPECT_EQ(warnings,
            QStringList{QStringLiteral("提示|您的个人文件夹大小超过500MB，请及时清理！")});
  setup = saved;
}
