// A file read in parts through large blocks gives what plain reads of each part give, and parts
// written through large blocks leave the file that writing each part at its place leaves,
// whatever the order; a full disk is reported when the held bytes go out. A transfer socket
// sends deferred datagrams in order before it waits, and takes every waiting datagram without
// waiting.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <random>
#include <vector>

#include "PartReader.h"
#include "PartWriter.h"
#include "PeerDatagrams.h"
#include "PeerLink.h"
#include "TransferCancel.h"

namespace {

// Each byte is the low eight bits of one draw, so the same seed and size give the same bytes again
// and a failing case can be repeated.
std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& byte : bytes)
    byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Owns one descriptor until the end of its scope, so an ASSERT that returns from the test early
// still closes it.
class FileDescriptor {
 public:
  // The mode 0644 counts only when the flags hold O_CREAT. A failed open leaves a negative number,
  // which Get hands out and the destructor skips.
  FileDescriptor(const QString& path, int flags)
      : m_fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644)) {}
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

// An unreadable file and an empty one both give an empty vector, so a caller that must tell them
// apart has to compare with known bytes.
std::vector<std::uint8_t> ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return {bytes.begin(), bytes.end()};
}

// The ASSERT returns from this helper alone, not from the calling test. The bytes are on file when
// it returns, because the QFile closes at the end of its scope.
void WriteAll(const QString& path, const std::vector<std::uint8_t>& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

TEST(PartReader, GivesEachPartAsAPlainReadOfItDoes) {
  QTemporaryDir dir;
  // The file's size, and the size the reader is told (a file shorter than expected included).
  const std::vector<std::pair<std::size_t, std::size_t>> cases{
      {0, 0},          {1, 1},          {1399, 1399},     {1400, 1400},
      {1401, 1401},    {64400, 64400},  {64401, 64401},   {200000, 200000},
      {64400, 70000},  {5000, 9000},    {0, 2800}};
  for (const auto& [fileSize, told] : cases) {
    SCOPED_TRACE(testing::Message() << fileSize << " told " << told);
    const QString path = dir.path() + "/read.bin";
    const auto bytes = RandomBytes(fileSize, static_cast<unsigned>(fileSize));
    WriteAll(path, bytes);
    // Two separate opens have two file positions, so block reads through one do not move the plain
    // reads of the other.
    FileDescriptor blocks(path, O_RDONLY);
    FileDescriptor plain(path, O_RDONLY);
    PartReader reader(blocks.Get());
    // The loop runs to the told size, not the real one. With 1400-byte parts, a file of 5000 told
    // as 9000 gives 800 bytes at 4200 and empty parts from 5600 on.
    for (std::size_t at = 0; at < told; at += kPeerPartBytes) {
      const std::size_t want = std::min<std::size_t>(kPeerPartBytes, told - at);
      std::vector<std::uint8_t> expected(want);
      const ssize_t n = ::read(plain.Get(), expected.data(), want);
      // A failed read gives -1, which is raised to 0 first; cast to an unsigned size it would ask
      // for a huge vector.
      expected.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
      const auto part = reader.Next(want);
      ASSERT_EQ(std::vector<std::uint8_t>(part.begin(), part.end()), expected) << "at " << at;
    }
  }
}

TEST(PartWriter, LeavesTheFileThatWritingEachPartAtItsPlaceLeaves) {
  QTemporaryDir dir;
  constexpr std::size_t kParts = 120;
  // The last part is 333 bytes short, so the orders also place a short part first, last or in
  // between.
  const std::size_t size = kParts * kPeerPartBytes - 333;
  const auto bytes = RandomBytes(size, 3);
  std::vector<std::size_t> inOrder(kParts);
  std::iota(inOrder.begin(), inOrder.end(), 0u);
  std::vector<std::size_t> reversed(inOrder.rbegin(), inOrder.rend());
  std::vector<std::size_t> shuffled = inOrder;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
  std::vector<std::size_t> pairsSwapped;
  // Gives 1, 0, 3, 2 and so on. The min keeps the index in range should kParts become odd.
  for (std::size_t i = 0; i < kParts; i += 2)
    pairsSwapped.insert(pairsSwapped.end(), {std::min(i + 1, kParts - 1), i});
  std::vector<std::size_t> holeFilledLast = inOrder;  // part 50 comes last
  // The order becomes 0 to 49, 51 to 119, then 50, so the hole stays open while 69 later parts are
  // put.
  std::rotate(holeFilledLast.begin() + 50, holeFilledLast.begin() + 51, holeFilledLast.end());
  for (const auto& order : {inOrder, reversed, shuffled, pairsSwapped, holeFilledLast}) {
    const QString blocksPath = dir.path() + "/blocks.bin";
    const QString plainPath = dir.path() + "/plain.bin";
    // The names are reused for each order; O_TRUNC empties both files so that no bytes of the
    // previous order can hide a missing write.
    FileDescriptor blocks(blocksPath, O_WRONLY | O_CREAT | O_TRUNC);
    FileDescriptor plain(plainPath, O_WRONLY | O_CREAT | O_TRUNC);
    PartWriter writer(blocks.Get());
    for (const std::size_t i : order) {
      const std::size_t at = i * kPeerPartBytes;
      const std::span<const std::uint8_t> part(bytes.data() + at,
                                               std::min(kPeerPartBytes, size - at));
      ASSERT_TRUE(writer.Put(part, at));
      ASSERT_EQ(::pwrite(plain.Get(), part.data(), part.size(), static_cast<off_t>(at)),
                static_cast<ssize_t>(part.size()));
    }
    // Bytes may still be held in the writer, so the file is complete only after this call.
    ASSERT_TRUE(writer.Flush());
    EXPECT_EQ(ReadAll(blocksPath), ReadAll(plainPath));
    // Two unreadable files would also compare equal, so the result is checked against the source
    // bytes too.
    EXPECT_EQ(ReadAll(blocksPath), bytes);
  }
}

TEST(PartWriter, AFullDiskFailsWhenTheHeldBytesGoOut) {
  // Linux fails writes to this device with ENOSPC, which stands in for a full disk.
  FileDescriptor full("/dev/full", O_WRONLY);
  ASSERT_GE(full.Get(), 0);
  PartWriter writer(full.Get());
  const auto part = RandomBytes(kPeerPartBytes, 1);
  bool failed = false;
  for (int i = 0; i < 100 && !failed; ++i)  // more than a block: some write must go out
    failed = !writer.Put(part, static_cast<std::uint64_t>(i) * kPeerPartBytes);
  EXPECT_TRUE(failed);
  EXPECT_EQ(errno, ENOSPC);
  PartWriter small(full.Get());
  ASSERT_TRUE(small.Put(part, 0));
  // Clears the ENOSPC left by the first writer, so the value checked below must come from this
  // Flush.
  errno = 0;
  EXPECT_FALSE(small.Flush());
  EXPECT_EQ(errno, ENOSPC);
}

TEST(PeerLink, DeferredDatagramsGoInOrderBeforeTheLinkWaitsAndWaitingOnesAreTakenAtOnce) {
  TransferCancel cancelA, cancelB;
  PeerLink a(cancelA, __FILE__), b(cancelB, __FILE__);
  ASSERT_TRUE(a.Open(false));
  ASSERT_TRUE(b.Open(false));
  // A port is known only once its link is open, so both links open before either is given its
  // peer.
  a.SetPeer(Ipv4Address(INADDR_LOOPBACK, b.LocalPort()));
  a.Allow(a.Peer());
  b.SetPeer(Ipv4Address(INADDR_LOOPBACK, a.LocalPort()));
  b.Allow(b.Peer());
  PeerDatagram datagram;
  const auto expectNext = [&](int timeoutMs, int number) {
    ASSERT_EQ(b.Receive(timeoutMs, datagram), PeerLink::Wait::kReceived) << number;
    const auto message = ReadPeerMessage(datagram.Span());
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->number, static_cast<std::uint32_t>(number));
  };
  for (const int count : {1, 7, 64, 65, 150}) {
    SCOPED_TRACE(count);
    for (int i = 1; i <= count; ++i)
      a.Defer(BuildPeerAck(kPeerDataAck, static_cast<std::uint32_t>(i)));
    // Nothing leaves before the link waits, but whole batches of 64 when more wait to go.
    const int early = 64 * ((count - 1) / 64);
    for (int i = 1; i <= early; ++i)
      expectNext(i == 1 ? 0 : 5000, i);
    EXPECT_EQ(b.Receive(0, datagram), PeerLink::Wait::kTimedOut);
    // Nothing was sent to this link, so it times out, but entering the wait is what sends the
    // acknowledgements still held.
    EXPECT_EQ(a.Receive(1, datagram), PeerLink::Wait::kTimedOut);
    // Only the first may take time to arrive; the zero timeout demands that the rest are already
    // there.
    for (int i = early + 1; i <= count; ++i)
      expectNext(i == early + 1 ? 5000 : 0, i);
    EXPECT_EQ(b.Receive(0, datagram), PeerLink::Wait::kTimedOut);
  }
}

}  // namespace
