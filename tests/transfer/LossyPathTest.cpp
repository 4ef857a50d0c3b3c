// Files and folders cross a path that loses 2 % of the datagrams, duplicates and reorders
// others, on both data phases, and still arrive byte-identical; a black-holed path ends the
// sender with its time-out.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "DataPhase.h"
#include "FaultyPath.h"
#include "FileDigests.h"
#include "FileTransfer.h"
#include "FolderTransfer.h"
#include "PeerLink.h"
#include "TransferLimits.h"

namespace {

// Sends files and folders through a faulty relay and compares digests of what went in and what
// came out. The fixture shortens the shared transfer limits before each test and restores them
// afterwards. Exchange ties one link to each end of the path, runs the sender on a second thread
// and the receiver on the calling one, and returns when both have ended. This recorder implements
// both report interfaces, so the same Exchange serves the file and the folder phase, with a lambda
// choosing which one runs.
class Outcome final : public PhaseReport, public FolderReport {
 public:
  void Running(std::uint64_t) override {}
  void Done(std::uint64_t, const QString& path) override {
    const std::lock_guard lock(m_mutex);
    donePath = path;
    ++done;
  }
  void Progress(std::int32_t percent, std::uint64_t) override {
    const std::lock_guard lock(m_mutex);
    lastPercent = percent;
  }
  // One override answers both base interfaces, so file and folder failures end up in the same
  // list.
  void Failed(const QString& text) override {
    const std::lock_guard lock(m_mutex);
    failures << text;
  }
  void Refuse() override {}

  std::mutex m_mutex;
  // A count, so that a file reported as done twice fails the check for exactly 1.
  int done = 0;
  int lastPercent = -1;
  QString donePath;
  QStringList failures;
};

// Takes the generator by reference so that its state moves on: files written one after another
// differ, yet the whole sequence repeats from the test's seed.
void Write(const QString& path, std::size_t size, std::mt19937& random) {
  QDir().mkpath(QFileInfo(path).path());
  QByteArray bytes(static_cast<qsizetype>(size), 0);
  for (char& c : bytes)
    c = static_cast<char>(random());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class LossyPath : public ::testing::Test {
 protected:
  void SetUp() override {
    TransferLimits limits;
    // Short resend times keep each lost datagram cheap. 100 control resends at 50 ms span 5 s,
    // longer than the 3 s of silence allowed below.
    limits.partResendMs = 50;
    limits.folderPartResendMs = 50;
    limits.stopWaitResendMs = 20;
    limits.controlResendMs = 50;
    limits.controlResends = 100;
    // The receiver lingers as long as the sender waits in silence: a sender thread starved for
    // longer than a short linger on a loaded machine would resend its last part into a closed
    // path and time out although the file had arrived. A 40 ends the linger early.
    limits.lingerMs = 3000;
    limits.silenceMs = 3000;
    SetTransferLimits(limits);
  }
  // The limits outlive the fixture, so without this later tests would run with the shortened ones.
  void TearDown() override { SetTransferLimits(TransferLimits{}); }

  // Links both sides through the path and runs both to their end.
  template <typename Task, typename Phase>
  void Exchange(const FaultyPath::Faults& faults, Task& send, Task& receive, bool windowed,
                Outcome& sent, Outcome& received, Phase phase) {
    PeerLink a(send.cancel, __FILE__);
    PeerLink b(receive.cancel, __FILE__);
    ASSERT_TRUE(a.Open(false));
    ASSERT_TRUE(b.Open(false));
    // Needs both local ports, so it comes after both links are open.
    FaultyPath path(faults, {a.LocalPort()}, {b.LocalPort()});
    // Each side is given the path's port as its peer, not the other link's own, so that traffic in
    // both directions meets the faults.
    a.SetPeer(Ipv4Address(INADDR_LOOPBACK, path.Front()));
    a.Allow(a.Peer());
    b.SetPeer(Ipv4Address(INADDR_LOOPBACK, path.Back()));
    b.Allow(b.Peer());
    std::thread sending([&] { phase(send, a, windowed, sent); });
    phase(receive, b, windowed, received);
    // A receiver that has failed will not answer any more; cancelling spares the join from waiting
    // out the sender's silence limit.
    if (!received.failures.isEmpty()) send.cancel.Cancel();
    sending.join();
  }

  QTemporaryDir m_dir;
};

TEST_F(LossyPath, AFileArrivesWhole) {
  std::mt19937 random(11);
  const QString source = m_dir.path() + "/big.bin";
  // 16777339 bytes; the extra 123 keep the size off a round power of two.
  Write(source, (16 << 20) + 123, random);
  // Stop-and-wait moves one part per round trip: it gets the first 2 MiB.
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "windowed" : "stop-and-wait");
    // Shortens the source in place to 2097275 bytes. This must come before the size is read and is
    // possible only because the windowed pass, which runs first, has already compared the full
    // file.
    if (!windowed) QFile::resize(source, (2 << 20) + 123);
    FileTransferTask send, receive;
    send.path = source;
    send.size = static_cast<std::uint64_t>(QFileInfo(source).size());
    receive.direction = 0;
    receive.size = send.size;
    receive.path = m_dir.path() + (windowed ? "/w/big.bin" : "/s/big.bin");
    receive.offeredName = "big.bin";
    Outcome sent, received;
    Exchange(kTwoPercentLoss, send, receive, windowed, sent, received,
             [](FileTransferTask& task, PeerLink& link, bool w, Outcome& outcome) {
               RunFileDataPhase(task, link, w, outcome);
             });
    EXPECT_TRUE(sent.failures.isEmpty()) << sent.failures.join(",").toStdString();
    // Fatal, because donePath stays empty until the receiver reports the file done.
    ASSERT_EQ(received.done, 1) << received.failures.join(",").toStdString();
    EXPECT_EQ(Sha256(received.donePath), Sha256(source));
  }
}

TEST_F(LossyPath, AFolderOfManySmallFilesArrivesWhole) {
  std::mt19937 random(12);
  const QString source = m_dir.path() + "/tree";
  // Both bounds are included, so empty files can occur among the 500.
  std::uniform_int_distribution<std::size_t> size(0, 4096);
  for (int i = 0; i < 500; ++i) {
    // Spreads the files over seven folders: number 9 becomes d2/f9.bin. The size is drawn before
    // Write runs and draws the content from the same generator.
    Write(QStringLiteral("%1/d%2/f%3.bin").arg(source).arg(i % 7).arg(i), size(random), random);
  }
  FolderFileList list;
  list.Scan(source);
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "windowed" : "stop-and-wait");
    const QString target = m_dir.path() + (windowed ? "/w" : "/s");
    FolderTransferTask send, receive;
    send.folderPath = source;
    send.totalSize = list.totalSize;
    receive.direction = 0;
    receive.folderPath = target;
    receive.totalSize = list.totalSize;
    Outcome sent, received;
    Exchange(kTwoPercentLoss, send, receive, windowed, sent, received,
             [](FolderTransferTask& task, PeerLink& link, bool w, Outcome& outcome) {
               RunFolderDataPhase(task, link, w, outcome);
             });
    EXPECT_TRUE(sent.failures.isEmpty()) << sent.failures.join(",").toStdString();
    EXPECT_TRUE(received.failures.isEmpty()) << received.failures.join(",").toStdString();
    EXPECT_EQ(received.lastPercent, 100);
    // This Tree lists files only, so folders are compared just through the paths of the files in
    // them.
    EXPECT_EQ(Tree(target), Tree(source));
  }
}

TEST_F(LossyPath, ABlackHoleEndsTheSenderWithItsTimeOut) {
  // Starts from the fixture's limits and changes only the silence, so that the test waits 300 ms
  // instead of 3 s. TearDown undoes this as well.
  TransferLimits limits = GetTransferLimits();
  limits.silenceMs = 300;
  SetTransferLimits(limits);
  std::mt19937 random(13);
  const QString source = m_dir.path() + "/lost.bin";
  Write(source, 100000, random);
  FileTransferTask send, receive;
  send.path = source;
  send.size = 100000;
  receive.direction = 0;
  receive.size = 100000;
  receive.path = m_dir.path() + "/in/lost.bin";
  Outcome sent, received;
  Exchange(FaultyPath::Faults{0, 0, 0, true}, send, receive, true, sent, received,
           [](FileTransferTask& task, PeerLink& link, bool w, Outcome& outcome) {
             RunFileDataPhase(task, link, w, outcome);
           });
  EXPECT_EQ(sent.failures, QStringList{"发送超时"});
  // Each side reports its own time-out text, exactly once.
  EXPECT_EQ(received.failures, QStringList{"接收超时"});
  // Nothing arrived, so nothing may stand under the file's final name.
  EXPECT_FALSE(QFile::exists(receive.path));
}

}  // namespace
