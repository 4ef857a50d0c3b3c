// The data line's uploads against their rows: an upload that reaches 100 % announces its file
// once and reads done with all bytes, an empty or missing file starts nothing, closing leaves
// running uploads interrupted, and a download of the same file id is never touched.

#include <gtest/gtest.h>

#include <QFile>

#include <memory>
#include <vector>

#include "DataLineRowState.h"
#include "DataLineStatements.h"
#include "DataLineUploads.h"
#include "StatementFixture.h"

namespace {

// Feeds DataLineUploads by hand and reads the outcome back from the dataline table. Each test
// inserts a row, passes it to Start, plays the worker's reports through OnProgress and compares
// the stored row, the recorded jobs and the recorded announcements. The start callback just
// records the job, so progress comes from the test's own calls and their order decides the states.
constexpr std::uint32_t kOwnId = 1001;

class DataLineUploadsTest : public StatementFixture {
 protected:
  // Both callbacks capture the fixture, so the uploads must not outlive it; the tests keep them in
  // a local. The announcement answers true, so a refused one is not played here.
  std::unique_ptr<DataLineUploads> Make() {
    return std::make_unique<DataLineUploads>(
        kOwnId, [this](std::shared_ptr<SessionRecord> task) { started.push_back(std::move(task)); },
        [this](const DataLineItem& row) {
          announced.push_back(row.id);
          return true;
        });
  }
  // The id from the insert goes into the returned copy, so later updates and lookups reach this
  // same row.
  DataLineItem Row(std::int32_t device, std::int32_t fileId, const QString& path) {
    DataLineItem row;
    row.device = device;
    row.logtype = 3;
    row.fileid = fileId;
    row.filename = path;
    row.id = InsertDataLine(row);
    EXPECT_GT(row.id, 0);
    return row;
  }
  // A failed read yields a default row after the failed expectation, since front() on an empty
  // vector is undefined.
  DataLineItem Stored(std::int32_t id) {
    std::vector<DataLineItem> rows;
    GetDataLinePage(id, 1, rows);
    EXPECT_EQ(rows.size(), 1u) << id;
    return rows.empty() ? DataLineItem{} : rows.front();
  }
  // The QFile closes on return, so the full size is on disk before Start looks at it. With 0 bytes
  // the write returns 0 and the check still holds.
  QString File(const QString& name, int bytes) {
    const QString path = UserFolder() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(QByteArray(bytes, 'u')), bytes);
    return path;
  }

  std::vector<std::shared_ptr<SessionRecord>> started;
  std::vector<std::int32_t> announced;
};

TEST_F(DataLineUploadsTest, AWholeUploadIsAnnouncedOnceAndReadsDone) {
  DataLineItem download = Row(2, 31, u"phone.bin"_qs);
  // The download shares file id 31 with the upload below but has device 2, so a lookup by file id
  // alone could hit the wrong row.
  ASSERT_TRUE(UpdateDataLine([&] {
    download.filestate = DataLineState::kRunning;
    download.filesize = 77;
    return download;
  }()));
  DataLineItem row = Row(1, 31, File(u"mine.txt"_qs, 900));
  auto uploads = Make();
  ASSERT_TRUE(uploads->Start(row));
  ASSERT_EQ(started.size(), 1u);
  const SessionRecord& job = *started.front();
  EXPECT_EQ(job.ownId, kOwnId);
  EXPECT_EQ(job.receivers, std::vector<std::uint32_t>{kOwnId});
  EXPECT_EQ(job.size, 900u);
  EXPECT_EQ(job.kind, 4u);
  EXPECT_TRUE(job.computeMd5);

  struct Step {
    std::uint32_t fileId;
    std::int32_t percent;
    std::int64_t bytes;
    std::int32_t state;
    std::int64_t stored;
    // A running total, not the notices of this step.
    std::size_t notices;
  } steps[] = {
      {31, 40, 360, DataLineState::kRunning, 360, 0},
      {32, 100, 900, DataLineState::kRunning, 360, 0},  // another file
      {31, 100, 900, DataLineState::kDone, 900, 1},
      {31, 100, 900, DataLineState::kDone, 900, 1},  // the job is gone: no second notice
  };
  int index = 0;
  for (const Step& step : steps) {
    // 40 % of 900 bytes is 360; the report for file 32 must leave that 360 in place.
    uploads->OnProgress(step.fileId, step.percent, step.bytes);
    EXPECT_EQ(Stored(row.id).filestate, step.state) << "step " << index;
    EXPECT_EQ(Stored(row.id).filetransize, step.stored) << "step " << index;
    EXPECT_EQ(announced.size(), step.notices) << "step " << index;
    EXPECT_EQ(Stored(download.id).filestate, DataLineState::kRunning) << "step " << index;
    EXPECT_EQ(Stored(download.id).filetransize, 0) << "step " << index;
    ++index;
  }
  EXPECT_EQ(announced, std::vector<std::int32_t>{row.id});
  EXPECT_EQ(uploads->Count(), 0u);
}

TEST_F(DataLineUploadsTest, AMissingOrEmptyFileStartsNothing) {
  const QString paths[] = {File(u"empty.txt"_qs, 0), UserFolder() + u"/gone.txt"_qs};
  auto uploads = Make();
  for (const QString& path : paths) {
    DataLineItem row = Row(1, 40, path);
    // Start refuses, yet still writes the reason into the row.
    EXPECT_FALSE(uploads->Start(row));
    EXPECT_EQ(Stored(row.id).filestate, DataLineState::kNoFile);
  }
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(uploads->Count(), 0u);
}

TEST_F(DataLineUploadsTest, ClosingLeavesRunningUploadsInterrupted) {
  DataLineItem row = Row(1, 50, File(u"big.bin"_qs, 500));
  auto uploads = Make();
  ASSERT_TRUE(uploads->Start(row));
  uploads->OnProgress(50, 20, 100);
  uploads->StopAllForClose();
  ASSERT_EQ(started.size(), 1u);
  // The recorded pointer shares the job, so its cancel flag can be read after closing.
  EXPECT_TRUE(started.front()->cancel.IsSet());
  EXPECT_EQ(Stored(row.id).filestate, DataLineState::kInterrupted);
  EXPECT_EQ(Stored(row.id).filetransize, 100);
  EXPECT_TRUE(announced.empty());
}

}  // namespace
