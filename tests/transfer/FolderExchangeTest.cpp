// Two peers in this process exchange a folder over loopback: the tree (sub-folders, empty
// folders, empty files, non-ASCII names) arrives byte-identical through both data phases, and
// a relative path that would leave the receive folder ends the transfer with the refusal.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "FolderTransfer.h"
#include "PeerDatagrams.h"
#include "PeerLink.h"
#include "TransferLimits.h"

namespace {

// Runs the folder data phase over loopback UDP and checks both what it leaves on disk and what it
// reports. The first test joins two real links, the sender on a second thread and the receiver on
// the test's own. The others put a bare socket in one side's place, so that the test chooses each
// datagram and its order. Links are opened before they are pointed at a peer, because their ports
// are read from the open links. Recorded results are read once the phase has returned or its
// thread is joined.
class RecordingFolderReport final : public FolderReport {
 public:
  void Progress(std::int32_t percent, std::uint64_t bytes) override {
    const std::lock_guard lock(m_mutex);
    lastPercent = percent;
    lastBytes = bytes;
  }
  void Failed(const QString& text) override {
    const std::lock_guard lock(m_mutex);
    failures << text;
  }
  void Refuse() override { ++refused; }

  // Guards the percent, the byte count and the failures. The tests read them without it, which
  // holds because the reporting phase has ended by then.
  std::mutex m_mutex;
  // -1 tells a phase that never reported progress from one that stopped at 0 percent.
  std::int32_t lastPercent = -1;
  std::uint64_t lastBytes = 0;
  QStringList failures;
  // Atomic because Refuse counts without taking the mutex. A count rather than a flag, so that a
  // second refusal shows too.
  std::atomic<int> refused{0};
};

// Relative path → SHA-256 of every file, and "dir/" for every folder, below root.
std::map<QString, QByteArray> Tree(const QString& root) {
  std::map<QString, QByteArray> tree;
  // Hidden entries are included so that a stray dot file in the received tree makes the comparison
  // fail.
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    const QString relative = QDir(root).relativeFilePath(info.filePath());
    if (info.isDir()) {
      // The trailing slash keeps a folder apart from a file of the same name, and the key alone
      // makes a lost empty folder visible: "empty/inner/" maps to an empty array.
      tree[relative + "/"] = {};
    } else {
      QFile file(info.filePath());
      EXPECT_TRUE(file.open(QIODevice::ReadOnly));
      tree[relative] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
  }
  return tree;
}

// The same size and seed give the same bytes on each run, and size 0 still creates the file. A
// failed open is a fatal failure that leaves only this function; the calling test goes on.
void Write(const QString& path, std::size_t size, unsigned seed) {
  QDir().mkpath(QFileInfo(path).path());
  std::mt19937 random(seed);
  QByteArray bytes(static_cast<qsizetype>(size), 0);
  for (char& c : bytes)
    c = static_cast<char>(random());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

sockaddr_in Loopback(std::uint16_t port) {
  return Ipv4Address(INADDR_LOOPBACK, port);
}

// A bare UDP socket on loopback playing the other side of a link; a read waits at most 10 s.
class RawPeer {
 public:
  // Port 0 lets the system pick a free port. Only after bind does getsockname have it to report,
  // and it overwrites m_own with the address that Face hands to the link.
  RawPeer() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)), m_own(Loopback(0)) {
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&m_own), sizeof m_own);
    socklen_t length = sizeof m_own;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&m_own), &length);
    // Turns an answer that never comes into a failed expectation instead of a test that hangs.
    const timeval wait{10, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }
  ~RawPeer() { ::close(m_fd); }
  // A copy would close the same descriptor twice.
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  // Makes link talk to this socket.
  void Face(PeerLink& link) const {
    link.SetPeer(m_own);
    link.Allow(m_own);
  }
  void Send(std::span<const std::uint8_t> bytes, const PeerLink& link) const {
    const sockaddr_in to = Loopback(link.LocalPort());
    ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
  }
  // The next datagram, or nothing after the wait.
  std::optional<PeerMessage> Next() {
    const ssize_t n = ::recv(m_fd, m_buffer.data(), m_buffer.size(), 0);
    // A time-out gives -1 and an empty datagram gives 0; both count as nothing received.
    if (n <= 0) return std::nullopt;
    return ReadPeerMessage({m_buffer.data(), static_cast<std::size_t>(n)});
  }

 private:
  int m_fd;
  sockaddr_in m_own;
  // recv cuts off whatever does not fit, so a datagram under test must stay within 2048 bytes.
  std::array<std::uint8_t, 2048> m_buffer;
};

TEST(FolderExchange, TheTreeArrivesByteIdenticalOnBothPaths) {
  QTemporaryDir dir;
  const QString source = dir.path() + "/source";
  Write(source + "/sub/a.txt", 5000, 1);
  Write(source + "/sub/deep/z.bin", 2800, 2);
  Write(source + "/r.bin", 0, 3);
  Write(source + "/中文 名.txt", 1, 4);
  Write(source + "/sub/deep/later-empty", 0, 5);
  // Holds no file, so it reaches the target only if folders are sent in their own right.
  ASSERT_TRUE(QDir().mkpath(source + "/empty/inner"));
  FolderFileList list;
  list.Scan(source);
  // 7801 bytes in all. The two empty files add nothing here but count among the five below.
  EXPECT_EQ(list.totalSize, 5000u + 2800 + 1);
  EXPECT_EQ(list.files.size(), 5u);
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "windowed" : "stop-and-wait");
    // Each mode gets its own target, so the second pass cannot succeed on files left by the first.
    const QString target = dir.path() + (windowed ? "/w" : "/s");
    FolderTransferTask send, receive;
    send.folderPath = source;
    send.totalSize = list.totalSize;
    receive.direction = 0;
    receive.folderPath = target;
    receive.totalSize = list.totalSize;
    PeerLink sender(send.cancel, __FILE__);
    PeerLink receiver(receive.cancel, __FILE__);
    ASSERT_TRUE(sender.Open(false));
    ASSERT_TRUE(receiver.Open(false));
    sender.SetPeer(Loopback(receiver.LocalPort()));
    sender.Allow(sender.Peer());
    receiver.SetPeer(Loopback(sender.LocalPort()));
    receiver.Allow(receiver.Peer());
    RecordingFolderReport sent, received;
    // Each side waits for the other's datagrams, so they must run at the same time. The lambda
    // holds references to locals, which the join below keeps alive long enough.
    std::thread sending([&] { RunFolderDataPhase(send, sender, windowed, sent); });
    RunFolderDataPhase(receive, receiver, windowed, received);
    sending.join();
    EXPECT_TRUE(sent.failures.isEmpty()) << sent.failures.join(",").toStdString();
    EXPECT_TRUE(received.failures.isEmpty()) << received.failures.join(",").toStdString();
    EXPECT_EQ(sent.lastPercent, 100);
    EXPECT_EQ(received.lastPercent, 100);
    // The byte count runs over the whole folder, not over the last file.
    EXPECT_EQ(received.lastBytes, list.totalSize);
    // Comparing whole maps catches missing and extra entries as well as changed bytes.
    EXPECT_EQ(Tree(target), Tree(source));
  }
}

TEST(FolderExchange, APathLeavingTheFolderIsRefused) {
  for (const char* path :
       {"..\\escape.txt", "a/../../escape.txt", "/escape.txt", "C:\\escape.txt"}) {
    for (const bool isFile : {true, false}) {
      SCOPED_TRACE(testing::Message() << path << (isFile ? " file" : " folder"));
      QTemporaryDir dir;
      FolderTransferTask receive;
      receive.direction = 0;
      // Two levels below the temporary folder, so that a path climbing out by one still lands
      // where the checks look: "a/../../escape.txt" would end up as in/escape.txt.
      receive.folderPath = dir.path() + "/in/deeper";
      receive.totalSize = 10;
      PeerLink receiver(receive.cancel, __FILE__);
      ASSERT_TRUE(receiver.Open(false));
      RawPeer raw;
      raw.Face(receiver);
      const auto datagram =
          isFile ? BuildPeerFolderFile(0, path, 10) : BuildPeerFolderEntry(0, path);
      ASSERT_TRUE(datagram.has_value());
      // Sent before the phase starts. The open socket queues it, so this test needs no second
      // thread.
      raw.Send(*datagram, receiver);
      RecordingFolderReport report;
      RunFolderDataPhase(receive, receiver, true, report);
      EXPECT_EQ(report.failures, QStringList{"创建文件失败"});
      EXPECT_EQ(report.refused, 1);
      QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      // The message is evaluated only when the expectation fails, so next() is called only if
      // there is an entry to name.
      EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
      EXPECT_FALSE(QFileInfo::exists(dir.path() + "/escape.txt"));
      EXPECT_FALSE(QFileInfo::exists(dir.path() + "/in/escape.txt"));
    }
  }
}

// Through a relay a copy of a part can arrive late, after the next file's announcement, and a
// part's number alone does not say which file it belongs to.
TEST(FolderExchange, ALateCopyOfAFilesPartIsNotWrittenIntoTheNextFile) {
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "windowed" : "stop-and-wait");
    QTemporaryDir dir;
    FolderTransferTask receive;
    receive.direction = 0;
    receive.folderPath = dir.path() + "/in";
    receive.totalSize = 10;
    PeerLink receiver(receive.cancel, __FILE__);
    ASSERT_TRUE(receiver.Open(false));
    RawPeer raw;
    raw.Face(receiver);
    // Sends one datagram and returns the command of its answer (0 without one).
    const auto exchange = [&](std::span<const std::uint8_t> datagram) -> std::uint16_t {
      raw.Send(datagram, receiver);
      const auto message = raw.Next();
      return message ? message->command : 0;
    };
    // Builds part 1 with five equal bytes. The file value is the announcement's number plus one:
    // a.bin is announced as 0 and its part carries 1, b.bin as 1 and its part carries 2.
    const auto part = [](std::uint32_t file, char fill) {
      const std::array<std::uint8_t, 5> data{
          static_cast<std::uint8_t>(fill), static_cast<std::uint8_t>(fill),
          static_cast<std::uint8_t>(fill), static_cast<std::uint8_t>(fill),
          static_cast<std::uint8_t>(fill)};
      std::vector<std::uint8_t> bytes(kPeerDataHeader + data.size());
      // Cuts the buffer to the length actually built.
      bytes.resize(BuildPeerDataPart(1, data, bytes.data(), file));
      return bytes;
    };
    RecordingFolderReport report;
    std::thread receiving([&] { RunFolderDataPhase(receive, receiver, windowed, report); });
    const auto first = BuildPeerFolderFile(0, "a.bin", 5);
    const auto second = BuildPeerFolderFile(1, "b.bin", 5);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(exchange(*first), kPeerFolderFileAck);
    EXPECT_EQ(exchange(part(1, 'a')), kPeerDataAck);
    EXPECT_EQ(exchange(*second), kPeerFolderFileAck);
    EXPECT_EQ(exchange(part(1, 'a')), kPeerDataAck);  // the late copy: answered, not written
    EXPECT_EQ(exchange(part(2, 'b')), kPeerDataAck);
    raw.Send(BuildPeerNotice(kPeerEnd), receiver);
    receiving.join();
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join(",").toStdString();
    const auto content = [&](const char* name) {
      QFile file(receive.folderPath + "/" + name);
      // "missing" keeps a file that cannot be opened apart from an empty one.
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    };
    EXPECT_EQ(content("a.bin"), QByteArray(5, 'a'));
    // The late copy has the same part number that b.bin was waiting for, so without the file check
    // this would read "aaaaa".
    EXPECT_EQ(content("b.bin"), QByteArray(5, 'b'));
  }
}

// The same for the sender: a late copy of an acknowledgement that names another file does not
// count for this file's part, which is sent again.
TEST(FolderExchange, ALateAcknowledgementOfAnotherFileDoesNotMoveTheSenderOn) {
  QTemporaryDir dir;
  // Large enough to need a second part, which the end of the test waits for.
  Write(dir.path() + "/out/b.bin", 3000, 7);
  FolderTransferTask send;
  send.direction = 1;
  send.folderPath = dir.path() + "/out";
  send.totalSize = 3000;
  PeerLink sender(send.cancel, __FILE__);
  ASSERT_TRUE(sender.Open(false));
  RawPeer raw;
  raw.Face(sender);
  const auto answer = [&](std::uint16_t command, std::uint32_t number, std::uint32_t file) {
    raw.Send(BuildPeerAck(command, number, 1, file), sender);
  };
  RecordingFolderReport report;
  std::thread sending([&] { RunFolderDataPhase(send, sender, false, report); });
  const auto announced = raw.Next();
  ASSERT_TRUE(announced && announced->command == kPeerFolderFile);
  answer(kPeerFolderFileAck, announced->number, 0);
  const auto first = raw.Next();
  ASSERT_TRUE(first && first->command == kPeerData);
  EXPECT_EQ(first->number, 1u);
  EXPECT_EQ(first->file, announced->number + 1);
  answer(kPeerDataAck, 1, first->file + 5);  // a late copy for another file
  // Stop-and-wait has one part under way at a time, so the next datagram decides: part 1 again
  // means the foreign acknowledgement was ignored, part 2 that it was counted.
  const auto again = raw.Next();
  ASSERT_TRUE(again && again->command == kPeerData);
  EXPECT_EQ(again->number, 1u);  // sent again, not taken as answered
  answer(kPeerDataAck, 1, first->file);
  const auto second = raw.Next();
  ASSERT_TRUE(second && second->command == kPeerData);
  EXPECT_EQ(second->number, 2u);
  // Part 2 is never acknowledged, so the sender is cancelled rather than left to wait. Its report
  // is not checked for that reason.
  send.cancel.Cancel();
  sending.join();
}

}  // namespace
