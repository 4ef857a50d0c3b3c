// The end of a signed-in period cancels every listed transfer: a receiver waiting on a silent
// peer leaves its wait at once, and every listed folder transfer and offline upload is marked
// cancelled, so no transfer thread outlives the program's wait for its threads.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <future>

#include "CancelEveryTransfer.h"
#include "DataPhase.h"
#include "FileTransfer.h"
#include "OfflineUploadList.h"
#include "PeerLink.h"
#include "TransferLimits.h"
#include "TransferList.h"

namespace {

class SilentReport final : public PhaseReport {
 public:
  void Running(std::uint64_t) override {}
  void Done(std::uint64_t, const QString&) override { ++done; }
  void Failed(const QString&) override { ++failed; }
  void Refuse() override {}
  int done = 0;
  int failed = 0;
};

class CancelEveryTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TransferLimits limits;
    limits.silenceMs = 600000;  // the silent peer alone would keep the receiver for ten minutes
    SetTransferLimits(limits);
  }
  void TearDown() override {
    SetTransferLimits(TransferLimits{});
    GetFileTransferList().Clear();
    GetFolderTransferList().Clear();
    GetOfflineUploadList().Clear();
  }
};

TEST_F(CancelEveryTransferTest, AWaitingReceiverAndEveryListedRecordAreCancelled) {
  QTemporaryDir folder;
  auto receive = std::make_shared<FileTransferTask>();
  receive->direction = 0;
  receive->ownId = 7;
  receive->peerId = 8;
  receive->fileId = 1;
  receive->size = 4096;
  receive->path = folder.filePath(QStringLiteral("a.bin"));
  receive->offeredName = QStringLiteral("a.bin");
  auto folderTask = std::make_shared<FolderTransferTask>();
  folderTask->ownId = 7;
  folderTask->folderId = 2;
  auto upload = std::make_shared<SessionRecord>();
  upload->ownId = 7;
  upload->fileId = 3;
  GetFileTransferList().Add(receive);
  GetFolderTransferList().Add(folderTask);
  GetOfflineUploadList().Add(upload);

  // The peer's socket is open but never sends a part.
  TransferCancel peerCancel;
  PeerLink peer(peerCancel, __FILE__);
  PeerLink link(receive->cancel, __FILE__);
  ASSERT_TRUE(peer.Open(false));
  ASSERT_TRUE(link.Open(false));
  link.SetPeer(Ipv4Address(INADDR_LOOPBACK, peer.LocalPort()));
  link.Allow(link.Peer());
  SilentReport report;
  std::future<void> receiving = std::async(std::launch::async, [&] {
    RunFileDataPhase(*receive, link, true, report);
  });
  EXPECT_EQ(receiving.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
      << "the receiver ended before anything cancelled it";

  CancelEveryTransfer();
  const bool ended = receiving.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!ended) receive->cancel.Cancel();  // a failed check must not leave the receiver waiting
  ASSERT_TRUE(ended) << "the receiver kept waiting after every transfer was cancelled";
  EXPECT_TRUE(receive->ended);
  EXPECT_EQ(report.done + report.failed, 0);  // a cancel ends it without a message
  EXPECT_TRUE(folderTask->cancel.IsSet());
  EXPECT_TRUE(upload->cancel.IsSet());
}

}  // namespace
