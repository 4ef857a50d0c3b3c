/*
 * Runs the folder deletion job on a real temporary folder and checks what is left on disk and
 * which messages were sent. Two recording windows take part: one gets text lines, percentages and
 * an end, the other gets the remaining totals and the final result. The job runs on its own
 * thread, so RunJob waits for the end messages, and tests read the records only after it returns.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

#include "FolderCleaner.h"
#include "TestSupport.h"
#include "Wnd.h"

namespace {

// Records the folder job's messages: the progress window's posts, the owner's sent records.
class RecordingWnd : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  std::vector<QString> lines;
  std::vector<LPARAM> percents;
  int ends = 0;
  std::vector<FolderRemaining> remaining;
  int cleaned = 0;
  std::int32_t kind = 0;
  // For an owner: the progress window, and how many ends it had heard when the job's end came.
  const RecordingWnd* progress = nullptr;
  int progressEndsAtCleaned = -1;

 private:
  // wParam tells what lParam carries: 0 a text line that has to be taken out of it, 1 a plain
  // percentage, 2 nothing but the end of the job.
  LRESULT OnProgress(WPARAM wParam, LPARAM lParam) {
    if (wParam == 0) {
      lines.push_back(*kFolderProgressLine.Take(lParam));
    } else if (wParam == 1) {
      percents.push_back(lParam);
    } else if (wParam == 2) {
      ++ends;
    }
    return 0;
  }
  // Both parameters are addresses of the sender's data, so the values are copied here and the
  // pointers aren't kept.
  LRESULT OnRemaining(WPARAM wParam, LPARAM lParam) {
    remaining.push_back(*reinterpret_cast<const FolderRemaining*>(wParam));
    kind = *reinterpret_cast<const std::int32_t*>(lParam);
    return 0;
  }
  LRESULT OnCleaned(WPARAM, LPARAM lParam) {
    ++cleaned;
    // Stores the progress window's end count at this very moment, which lets a test prove which
    // window was told first. It stays -1 if no result came.
    if (progress != nullptr) progressEndsAtCleaned = progress->ends;
    kind = *reinterpret_cast<const std::int32_t*>(lParam);
    return 0;
  }
};

BEGIN_MESSAGE_MAP(RecordingWnd, CWnd)
ON_MESSAGE(kFolderProgressMessage, OnProgress)
ON_MESSAGE(kFolderRemainingMessage, OnRemaining)
ON_MESSAGE(kFolderCleanedMessage, OnCleaned)
END_MESSAGE_MAP()

class FolderCleanerTest : public ::testing::Test {
 protected:
  void MakeFile(const QString& relative, int size) {
    QFile file(m_dir.filePath(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
  }

  // Runs a job on the folder and waits until the owner has heard its end (or, for a job
  // without files, until the progress window has).
  void RunJob(bool expectOwnerEnd, std::shared_ptr<std::atomic<bool>> cancel = nullptr) {
    auto job = std::make_unique<FolderCleaner>();
    // Set before the job starts, because OnCleaned reads it when the result arrives.
    m_owner.progress = &m_progress;
    job->progressWnd = m_progress.GetSafeHwnd();
    job->ownerWnd = m_owner.GetSafeHwnd();
    job->cancelFlag = std::move(cancel);
    // The job hands this number back to the owner, where it lands in kind.
    job->folderKind = 2;
    StartDeleteFolderThread(std::move(job), m_dir.path());
    // Both ends are awaited because the owner hears its result before the progress window ends;
    // waiting for the owner alone could return with the last progress message still on its way.
    ASSERT_TRUE(WaitUntil(
        [&] { return m_progress.ends == 1 && (!expectOwnerEnd || m_owner.cleaned == 1); }));
  }

  QTemporaryDir m_dir;
  RecordingWnd m_progress;
  RecordingWnd m_owner;
};

TEST_F(FolderCleanerTest, DeletesFilesAndSubFoldersAndReportsEachStep) {
  MakeFile(QStringLiteral("a.png"), 10);
  MakeFile(QStringLiteral("b.png"), 20);
  MakeFile(QStringLiteral("c.png"), 30);
  ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("empty")));
  // A read-only file must not stop the job: the folder has to be empty afterwards all the same.
  QFile::setPermissions(m_dir.filePath(QStringLiteral("a.png")), QFileDevice::ReadOwner);

  RunJob(true);

  // Hidden entries are included, so a leftover dot file would fail the test. The folder itself has
  // to stay; only its contents go.
  EXPECT_TRUE(QDir(m_dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  EXPECT_TRUE(QFileInfo(m_dir.path()).isDir());
  // Three files and one subfolder make four steps, each with a line, a percentage and a remaining
  // record. The subfolder's line is searched for rather than indexed, so the test doesn't depend
  // on the order of deletion.
  ASSERT_EQ(m_progress.lines.size(), 4u);
  EXPECT_TRUE(m_progress.lines.front().startsWith(QStringLiteral("\r\n正在删除")));
  EXPECT_EQ(std::count(m_progress.lines.begin(), m_progress.lines.end(),
                       QStringLiteral("\r\n正在删除文件夹：empty")),
            1);
  ASSERT_EQ(m_progress.percents.size(), 4u);
  EXPECT_EQ(m_progress.percents.back(), 100);
  ASSERT_EQ(m_owner.remaining.size(), 4u);
  // The 60 bytes in 3 files have been counted down to nothing by the last step.
  EXPECT_EQ(m_owner.remaining.back().bytes, 0u);
  EXPECT_EQ(m_owner.remaining.back().files, 0u);
  EXPECT_EQ(m_owner.kind, 2);
  EXPECT_EQ(m_owner.cleaned, 1);
  EXPECT_EQ(m_progress.ends, 1);
  // The owner had its last result while the progress window was still up.
  EXPECT_EQ(m_owner.progressEndsAtCleaned, 0);
}

TEST_F(FolderCleanerTest, FolderWithoutFilesOnlyEnds) {
  ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("one/two")));
  // Without files the owner gets no result at all, so waiting for one would time out. The empty
  // subfolders are left in place.
  RunJob(false);
  EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("one/two"))).isDir());
  EXPECT_TRUE(m_progress.lines.empty());
  EXPECT_TRUE(m_progress.percents.empty());
  EXPECT_TRUE(m_owner.remaining.empty());
  EXPECT_EQ(m_owner.cleaned, 0);
}

TEST_F(FolderCleanerTest, LinksAreRemovedWithoutTouchingTheirTargets) {
  QTemporaryDir outside;
  QFile kept(outside.filePath(QStringLiteral("kept.txt")));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.close();
  // The link leads to a whole folder outside. A job that followed it would delete kept.txt.
  ASSERT_TRUE(QFile::link(outside.path(), m_dir.filePath(QStringLiteral("link"))));
  MakeFile(QStringLiteral("f"), 1);

  RunJob(true);

  // QFileInfo follows links, and the target folder still exists, so false here means that the link
  // itself is gone.
  EXPECT_FALSE(QFileInfo(m_dir.filePath(QStringLiteral("link"))).exists());
  EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("f"))));
  EXPECT_TRUE(kept.exists());
  EXPECT_EQ(m_progress.percents.back(), 100);
}

TEST_F(FolderCleanerTest, CancelledJobStopsAndStillEnds) {
  MakeFile(QStringLiteral("a"), 1);
  MakeFile(QStringLiteral("b"), 1);
  // The flag is already set when the job starts, so no file is touched and no line is posted. Both
  // end messages must still come, or RunJob would fail.
  RunJob(true, std::make_shared<std::atomic<bool>>(true));
  EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("a"))));
  EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("b"))));
  EXPECT_TRUE(m_progress.lines.empty());
  EXPECT_EQ(m_owner.cleaned, 1);
}

}  // namespace
