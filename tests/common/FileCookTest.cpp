/*
 * Opens, reads, writes and seeks files through CFileCook, provokes a full disk with /dev/full, and
 * measures free space and folders. When a write finds the disk full, the object sets a flag and,
 * if tips are switched on, posts a message that carries the tip's title and text. TakeTips empties
 * the queue and returns those tips, so a test can count them. The queue is shared between tests,
 * which is why SetUp drains it before each one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>
#include <memory>

#include "FileCook.h"
#include "PostQueue.h"
#include "TipMessage.h"

namespace {

const QString kTip = QStringLiteral("磁盘空间不足，无法完成操作！");
// Must differ from the messages that the tested code posts, or TakeTips would stop early and leave
// records for the next call.
constexpr UINT kSentinel = WM_USER + 9999;

// Takes what was queued since the last call, up to a sentinel of our own, so that an empty
// queue never blocks. The tip strings of taken records are freed here.
struct Tip {
  QString title;
  QString text;
};
std::vector<Tip> TakeTips() {
  PostToWindow(HWND{}, kSentinel);
  std::vector<Tip> tips;
  // Stays false, so the sentinel is what ends the wait.
  const std::atomic<bool> stop{false};
  for (;;) {
    std::optional<PostRecord> record = PostQueueTake(stop);
    if (!record || record->message == kSentinel) break;
    if (record->message != kMsgShowTip) continue;
    // The pointer takes over the payload, so the strings are copied into the result before the
    // payload is freed at the end of this round.
    const std::unique_ptr<TipText> tip = kMsgShowTip.Take(record->payload);
    tips.push_back(Tip{tip->title, tip->text});
  }
  return tips;
}

class FileCookTest : public ::testing::Test {
 protected:
  void SetUp() override { TakeTips(); }
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QTemporaryDir m_dir;
};

TEST_F(FileCookTest, WritesReadsAndSeeks) {
  CFileCook file(kTip);
  ASSERT_TRUE(file.Open(Path("a.bin"), CFileCook::modeCreate | CFileCook::modeReadWrite));
  file.Write("hello", 5);
  EXPECT_FALSE(file.IsDiskFull());
  EXPECT_EQ(file.GetLength(), 5);
  // The write left the position at 5, so a read without this step would find nothing.
  file.SeekToBegin();
  char buffer[8] = {};
  // Asking for more than the file holds is no error; the return value tells how many bytes
  // arrived.
  EXPECT_EQ(file.Read(buffer, 8), 5u);
  EXPECT_EQ(QByteArray(buffer, 5), QByteArray("hello"));
  EXPECT_EQ(file.Read(nullptr, 8), 0u);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Read(buffer, 8), 0u);

  // modeNoTruncate keeps the five bytes that modeCreate alone would discard, so one more byte
  // makes the length 6.
  ASSERT_TRUE(file.Open(Path("a.bin"),
                        CFileCook::modeCreate | CFileCook::modeNoTruncate | CFileCook::modeWrite));
  EXPECT_EQ(file.SeekToEnd(), 5);
  file.Write("!", 1);
  EXPECT_EQ(file.GetLength(), 6);
}

struct OpenFailure {
  const char* name;
  const char* relativePath;  // below the test folder; empty for an empty path
  UINT flags;
  // Set where the failure depends on file permissions, which root bypasses; such a case is skipped
  // for root.
  bool needsNonRoot;
};

class FileCookOpenFailureTest : public FileCookTest,
                                public ::testing::WithParamInterface<OpenFailure> {};

// Ordinary failures on a disk with room are not a full disk: no flag and no tip.
TEST_P(FileCookOpenFailureTest, FailsQuietly) {
  const OpenFailure& failure = GetParam();
  if (failure.needsNonRoot && ::geteuid() == 0) GTEST_SKIP() << "root ignores file modes";
  QFile readOnly(Path("readonly.txt"));
  ASSERT_TRUE(readOnly.open(QIODevice::WriteOnly));
  readOnly.close();
  readOnly.setPermissions(QFileDevice::ReadOwner);
  QDir(m_dir.path()).mkdir(QStringLiteral("folder"));

  CFileCook file(kTip);
  file.SetShowTip(true);
  // Path("") would name the test folder itself, so the empty path is passed on as a null string.
  const QString path = *failure.relativePath ? Path(failure.relativePath) : QString();
  EXPECT_FALSE(file.Open(path, failure.flags));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.IsDiskFull());
  EXPECT_EQ(file.TipCount(), 0);
  EXPECT_TRUE(TakeTips().empty());
}

// The lambda makes each name part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Failures, FileCookOpenFailureTest,
    ::testing::Values(OpenFailure{"MissingFolder", "no/such/folder/file.txt",
                                  CFileCook::modeCreate | CFileCook::modeWrite, false},
                      OpenFailure{"MissingFile", "missing.txt", CFileCook::modeRead, false},
                      OpenFailure{"Folder", "folder",
                                  CFileCook::modeRead | CFileCook::shareDenyNone, false},
                      OpenFailure{"EmptyPath", "", CFileCook::modeRead, false},
                      OpenFailure{"ReadOnlyFile", "readonly.txt", CFileCook::modeWrite, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCookTest, FullDiskPostsTheTipOnce) {
  CFileCook file(kTip);
  file.SetShowTip(true);
  // On Linux this device opens normally, but each write to it fails with "no space left".
  ASSERT_TRUE(file.Open(QStringLiteral("/dev/full"), CFileCook::modeWrite));
  file.Write("x", 1);
  EXPECT_TRUE(file.IsDiskFull());
  file.Write("y", 1);
  EXPECT_TRUE(file.IsDiskFull());
  // TipCount rises with each failed write, while the message is posted only for the first: two
  // writes give a count of 2 and one tip in the queue.
  EXPECT_EQ(file.TipCount(), 2);
  const std::vector<Tip> tips = TakeTips();
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].title, QStringLiteral("提示"));
  EXPECT_EQ(tips[0].text, kTip);
  // A write that does nothing clears the flag of the previous one.
  file.Write(nullptr, 0);
  EXPECT_FALSE(file.IsDiskFull());
}

TEST_F(FileCookTest, FullDiskWithoutTipPostsNothing) {
  // SetShowTip is not called, so this also checks that tips are off by default.
  CFileCook file(kTip);
  ASSERT_TRUE(file.Open(QStringLiteral("/dev/full"), CFileCook::modeWrite));
  file.Write("x", 1);
  EXPECT_TRUE(file.IsDiskFull());
  EXPECT_TRUE(TakeTips().empty());
}

TEST_F(FileCookTest, FreeSpaceIsAskedOfTheNearestExistingFolder) {
  EXPECT_TRUE(HasEnoughDiskSpace(m_dir.path(), 1));
  // A path whose first folders do not exist is measured on the folder that does.
  EXPECT_TRUE(HasEnoughDiskSpace(Path("no/such/folder/file.txt"), 1));
  EXPECT_TRUE(HasEnoughDiskSpace(QStringLiteral("relative/missing/file"), 0));
}

TEST_F(FileCookTest, FolderMeasuresCountFilesBelowWithoutFollowingLinks) {
  // A separate folder, so that its 1000 bytes can be reached only through the link made below.
  // Following the link would give a size of 1118.
  QTemporaryDir outside;
  QFile outsideFile(outside.filePath(QStringLiteral("big.bin")));
  ASSERT_TRUE(outsideFile.open(QIODevice::WriteOnly));
  outsideFile.write(QByteArray(1000, 'o'));
  outsideFile.close();

  QDir root(m_dir.path());
  root.mkpath(QStringLiteral("sub/deeper"));
  root.mkdir(QStringLiteral("empty"));
  for (const auto& [name, size] : {std::pair{"a", 1}, std::pair{"b", 10}, std::pair{"sub/c", 100},
                                   std::pair{"sub/deeper/d", 7}}) {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
  }
  ASSERT_TRUE(QFile::link(outside.path(), Path("link")));

  EXPECT_EQ(CountFolderFiles(m_dir.path()), 5u);  // four files and the link
  // 1 + 10 + 100 + 7 = 118. The link is counted as a file but adds nothing to the size, and the
  // folders sub, deeper and empty count in neither result.
  EXPECT_EQ(GetFolderSize(m_dir.path()), 118u);
  EXPECT_EQ(CountFolderFiles(Path("missing")), 0u);
  EXPECT_EQ(GetFolderSize(Path("missing")), 0u);
}

}  // namespace
