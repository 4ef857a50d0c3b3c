// The data line's downloads against its rows: the states a row goes through, closing in the
// middle of a download and going on from the bytes on disk, and rows of the same file id kept
// apart.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

#include "DataLineDownloads.h"
#include "DataLineRowState.h"
#include "DataLineStatements.h"
#include "OfflineFileThreads.h"
#include "StatementFixture.h"

namespace {

constexpr std::uint32_t kOwnId = 1001;

class DataLineDownloadsTest : public StatementFixture {
 protected:
  void SetUp() override {
    StatementFixture::SetUp();
    folder = UserFolder() + u"/MobileFile/"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
  }
  // A downloads list whose receive threads are only recorded.
  std::unique_ptr<DataLineDownloads> Make() {
    return std::make_unique<DataLineDownloads>(
        kOwnId, folder,
        [this](std::shared_ptr<FileTransferTask> task) { started.push_back(std::move(task)); });
  }
  DataLineItem Row(std::int32_t device, std::int32_t fileId, std::int32_t state,
                   const QString& name) {
    DataLineItem row;
    row.device = device;
    row.logtype = 3;
    row.fileid = fileId;
    row.filesize = 1000;
    row.filestate = state;
    row.filename = name;
    row.id = InsertDataLine(row);
    EXPECT_GT(row.id, 0);
    return row;
  }
  // The stored row with this id.
  DataLineItem Stored(std::int32_t id) {
    std::vector<DataLineItem> rows;
    GetDataLinePage(id, 1, rows);
    EXPECT_EQ(rows.size(), 1u) << id;
    return rows.empty() ? DataLineItem{} : rows.front();
  }
  static void WriteBytes(const QString& path, int count) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(count, 'x')), count);
  }

  QString folder;
  std::vector<std::shared_ptr<FileTransferTask>> started;
};

TEST_F(DataLineDownloadsTest, ClosingInTheMiddleLeavesTheRowInterruptedAndTheNextStartGoesOn) {
  DataLineItem row = Row(2, 77, DataLineState::kAnnounced, u"../../a.bin"_qs);
  auto downloads = Make();
  ASSERT_TRUE(downloads->Start(row));
  ASSERT_EQ(started.size(), 1u);
  const std::shared_ptr<FileTransferTask> first = started.front();
  EXPECT_EQ(first->ownId, kOwnId);
  EXPECT_EQ(first->peerId, kOwnId);
  EXPECT_EQ(first->fileId, 77u);
  EXPECT_EQ(first->size, 1000u);
  EXPECT_EQ(first->path, folder + u"a.bin"_qs);
  EXPECT_EQ(Stored(row.id).filestate, DataLineState::kRunning);
  EXPECT_EQ(Stored(row.id).filename, folder + u"a.bin"_qs);

  const QString partial = OfflinePartialPath(*first);
  ASSERT_TRUE(partial.startsWith(folder));
  WriteBytes(partial, 400);
  downloads->StopAllForClose();
  EXPECT_TRUE(first->cancel.IsSet());
  EXPECT_EQ(Stored(row.id).filestate, DataLineState::kInterrupted);
  EXPECT_EQ(Stored(row.id).filetransize, 400);
  downloads.reset();

  // The data line opens again and its history shows the row: the download goes on with the
  // same partial file, from its 400 bytes.
  auto reopened = Make();
  DataLineItem shown = Stored(row.id);
  ASSERT_TRUE(reopened->Start(shown));
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started.back()->path, first->path);
  EXPECT_EQ(OfflinePartialPath(*started.back()), partial);
  EXPECT_FALSE(started.back()->cancel.IsSet());
  EXPECT_EQ(Stored(row.id).filestate, DataLineState::kRunning);
  EXPECT_EQ(Stored(row.id).filetransize, 400);
}

TEST_F(DataLineDownloadsTest, ProgressErrorsAndStopsReachTheDownloadsRowOnly) {
  // An upload from here with the same file id as the download: its row never changes.
  const DataLineItem upload = Row(1, 55, DataLineState::kRunning, folder + u"up.txt"_qs);
  DataLineItem row = Row(3, 55, DataLineState::kAnnounced, u"phone.jpg"_qs);
  auto downloads = Make();
  ASSERT_TRUE(downloads->Start(row));
  ASSERT_EQ(started.size(), 1u);
  WriteBytes(OfflinePartialPath(*started.front()), 250);

  // Progress below 100 % writes nothing; a stop writes the bytes on disk.
  struct Step {
    void (*act)(DataLineDownloads&);
    std::int32_t state;
    std::int64_t transferred;
    std::size_t jobs;
    bool cancelled;
  } steps[] = {
      {[](DataLineDownloads& d) { d.OnProgress(55, 60); }, DataLineState::kRunning, 0, 1, false},
      {[](DataLineDownloads& d) { d.OnProgress(56, 100); }, DataLineState::kRunning, 0, 1,
       false},  // another file's progress
      {[](DataLineDownloads& d) { d.Stop(55); }, DataLineState::kStopped, 250, 1, true},
      {[](DataLineDownloads& d) { d.OnError(55); }, DataLineState::kFailed, 250, 1, true},
      {[](DataLineDownloads& d) { d.OnProgress(55, 100); }, DataLineState::kDone, 1000, 0, true},
  };
  int index = 0;
  for (const Step& step : steps) {
    step.act(*downloads);
    const DataLineItem stored = Stored(row.id);
    EXPECT_EQ(stored.filestate, step.state) << "step " << index;
    EXPECT_EQ(stored.filetransize, step.transferred) << "step " << index;
    EXPECT_EQ(downloads->Count(), step.jobs) << "step " << index;
    EXPECT_EQ(started.front()->cancel.IsSet(), step.cancelled) << "step " << index;
    const DataLineItem other = Stored(upload.id);
    EXPECT_EQ(other.filestate, DataLineState::kRunning) << "step " << index;
    EXPECT_EQ(other.filetransize, 0) << "step " << index;
    ++index;
  }
}

TEST_F(DataLineDownloadsTest, ARefusedNameStartsNothing) {
  DataLineItem row = Row(2, 9, DataLineState::kAnnounced, u"dir/.."_qs);
  auto downloads = Make();
  EXPECT_FALSE(downloads->Start(row));
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(downloads->Count(), 0u);
  EXPECT_EQ(Stored(row.id).filestate, DataLineState::kAnnounced);
}

}  // namespace
