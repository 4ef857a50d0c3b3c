// The transfer threads' messages reach their windows with records built from the task: the
// percent rule, progress of a transfer to one's own device at the data-line window, and its
// failures at the main window (which has their handler).

#include <gtest/gtest.h>

#include <any>

#include "RecordingWindow.h"
#include "TransferList.h"
#include "TransferMessages.h"
#include "TransferPosts.h"

namespace {

TEST(TransferPosts, RecordsCarryTheTaskAndGoToTheirWindows) {
  ScopedMainWindow main;
  CRecordingWindow dataLine;
  main.window().AcceptRecord(kMsgTransferProgress);
  main.window().AcceptRecord(kMsgTransferFailed);
  main.window().AcceptRecord(kMsgFolderProgress);
  dataLine.AcceptRecord(kMsgTransferProgress);
  SetDataLineWindow(dataLine.GetSafeHwnd());

  FileTransferTask own;
  own.ownId = own.peerId = 7;
  own.fileId = 3;
  own.direction = 0;
  PostTransferProgress(100, -5, QString(), own);
  PostTransferError(QStringLiteral("接收超时"), own);
  FolderTransferTask folder;
  folder.ownId = 7;
  folder.peerId = 8;
  folder.folderId = 4;
  folder.totalSize = 100;
  PostFolderBytes(29, folder);
  ASSERT_TRUE(DrainPostQueue());
  SetDataLineWindow(HWND{});

  const auto progress = dataLine.Find(kMsgTransferProgress);
  ASSERT_TRUE(progress.has_value());
  const auto& p = std::any_cast<const TransferProgress&>(progress->payload);
  EXPECT_EQ(p.percent, 0);
  EXPECT_EQ(p.bytesDone, 100);
  EXPECT_EQ(p.kind, 0);
  EXPECT_EQ(p.fileId, 3u);
  EXPECT_EQ(main.window().Count(kMsgTransferProgress), 0u);
  const auto failure = main.window().Find(kMsgTransferFailed);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(std::any_cast<const TransferFailure&>(failure->payload).text,
            QStringLiteral("接收超时"));
  const auto folderProgress = main.window().Find(kMsgFolderProgress);
  ASSERT_TRUE(folderProgress.has_value());
  // The program's one percentage: 29 of 100 bytes is 29.
  EXPECT_EQ(std::any_cast<const TransferProgress&>(folderProgress->payload).percent, 29);
  EXPECT_EQ(std::any_cast<const TransferProgress&>(folderProgress->payload).fileId, 4u);
}

TEST(TransferList, AnOfferForListedKeysReplacesTheOlderRecordWhichLivesWhileHeld) {
  FileTransferList list;
  auto first = std::make_shared<FileTransferTask>();
  first->ownId = 1;
  first->peerId = 2;
  first->fileId = 3;
  first->direction = 0;
  list.Add(first);
  auto other = std::make_shared<FileTransferTask>(/* same ids, sending */);
  other->ownId = 1;
  other->peerId = 2;
  other->fileId = 3;
  other->direction = 1;
  list.Add(other);
  auto second = std::make_shared<FileTransferTask>();
  second->ownId = 1;
  second->peerId = 2;
  second->fileId = 3;
  second->direction = 0;
  std::weak_ptr<FileTransferTask> held = first;
  list.Add(std::move(second));
  EXPECT_EQ(list.Size(), 2u);
  EXPECT_NE(list.Find(0, 2, 3, 1), first);
  EXPECT_EQ(list.Find(1, 2, 3, 1), other);
  EXPECT_EQ(list.Find(0, 2, 4, 1), nullptr);
  EXPECT_FALSE(held.expired());  // a thread still holds it
  first.reset();
  EXPECT_TRUE(held.expired());
  EXPECT_TRUE(list.Remove(other.get()));
  EXPECT_FALSE(list.Remove(other.get()));
}

}  // namespace
