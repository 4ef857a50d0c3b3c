/*
 * Checks storing, paging and updating data line items, and file results with their member lists.
 * Each test writes through the insert functions and reads back through the getters, relying on a
 * fresh database where row ids start at 1.
 */
#include <gtest/gtest.h>

#include "DataLineStatements.h"
#include "StatementFixture.h"

namespace {

using DataLineStatementsTest = StatementFixture;

TEST_F(DataLineStatementsTest, PagesSkipHiddenRowsAndStopAtZero) {
  for (int i = 1; i <= 16; ++i) {
    DataLineItem item;
    // Only row 16 gets logtype 0, which hides it: the highest visible id is then 15, not 16.
    item.logtype = i == 16 ? 0 : 1;
    item.fileid = i;
    ASSERT_EQ(InsertDataLine(item), i);
  }
  EXPECT_EQ(GetDataLineMaxId(), 15);
  EXPECT_EQ(CountDataLineHidden(16), 1);
  EXPECT_EQ(CountDataLineHidden(15), 0);
  // A page covers a range of ids rather than a number of visible rows. {16, 3} spans ids 14 to 16,
  // and as 16 is hidden only 15 and 14 come back. {15, 20} runs out at id 1 and gives 15 rows, and
  // a highest id of 0 gives none.
  struct Case {
    int highest, pageSize, first, count;
  } cases[] = {{15, 20, 15, 15}, {15, 5, 15, 5}, {16, 3, 15, 2}, {0, 20, 0, 0}};
  for (const Case& c : cases) {
    std::vector<DataLineItem> page;
    GetDataLinePage(c.highest, c.pageSize, page);
    ASSERT_EQ(static_cast<int>(page.size()), c.count) << c.highest << "/" << c.pageSize;
    if (c.count > 0) {
      EXPECT_EQ(page.front().id, c.first);
      EXPECT_GT(page.front().id, page.back().id);
    }
  }
}

TEST_F(DataLineStatementsTest, ItemsKeepLargeSizesAndAnyText) {
  int fileId = 100;
  for (const QString& text : SampleTexts()) {
    DataLineItem item;
    item.fileid = fileId;
    item.logtype = 2;
    // Both sizes exceed 4294967295, so they survive only if 64 bits are kept all the way.
    item.filesize = 5000000000;
    item.filetransize = 4999999999;
    item.content = text;
    item.filename = text + u".txt"_qs;
    item.id = InsertDataLine(item);
    DataLineItem read;
    ASSERT_TRUE(GetDataLineByFileId(read, fileId));
    EXPECT_EQ(read.filesize, 5000000000);
    EXPECT_EQ(read.filetransize, 4999999999);
    EXPECT_EQ(read.content, text);
    EXPECT_EQ(read.filename, item.filename);

    item.filestate = 3;
    item.content = u"更新 '"_qs + text;
    EXPECT_TRUE(UpdateDataLine(item));
    ASSERT_TRUE(GetDataLineByFileId(read, fileId));
    EXPECT_EQ(read.filestate, 3);
    EXPECT_EQ(read.content, item.content);
    ++fileId;
  }
  DataLineItem none;
  EXPECT_FALSE(GetDataLineByFileId(none, 1));
}

TEST_F(DataLineStatementsTest, FileResultsRebuildTheirMembers) {
  FileResultRecord record;
  record.multilogatt_id = 4;
  record.filelognew_id = 6;
  record.members = {{1, 1}, {3, 0}, {2, 1}};
  const std::int32_t row = InsertFileResult(record);
  FileResultRecord read;
  ASSERT_TRUE(GetFileResult(row, read));
  using Members = std::vector<std::pair<std::int32_t, std::int32_t>>;
  // The members come back grouped by their flag, those with 1 before those with 0, and not in the
  // order they were given.
  EXPECT_EQ(read.members, (Members{{1, 1}, {2, 1}, {3, 0}}));
  EXPECT_EQ(read.filelognew_id, 6);

  record.members = {{3, 1}};
  UpdateFileResult(record);
  ASSERT_TRUE(GetFileResult(row, read));
  EXPECT_EQ(read.members, (Members{{3, 1}}));  // an empty list adds no phantom id
  EXPECT_FALSE(GetFileResult(row + 1, read));
}

}  // namespace
