// Offline files: the record the threads open with, what each answer of the offline-file server
// makes them post, and whole exchanges through the stand-in's server: an upload that resumes
// after its sender was cut off half way (sent again under a new id after a restart), a
// download that keeps its bytes in its partial file when it is cut off or its process killed
// and resumes from them, and who may do what.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <any>
#include <csignal>
#include <cstring>
#include <random>

#include "AppPaths.h"
#include "ByteOrder.h"
#include "LoopbackServer.h"
#include "Md5.h"
#include "OfflineFileThreads.h"
#include "RecordingWindow.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "TransferMessages.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kCarol = 1003;

QByteArray RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  QByteArray bytes(static_cast<qsizetype>(size), 0);
  auto* words = reinterpret_cast<std::uint32_t*>(bytes.data());
  for (std::size_t i = 0; i < size / 4; ++i)
    words[i] = random();
  return bytes;
}

QString Digest(const QString& password) {
  QString digest;
  Md5HexUtf8(password, digest);
  return digest;
}

FileServerLogin Login(std::uint16_t port, const QString& account) {
  FileServerLogin login;
  login.server = {INADDR_LOOPBACK, port};
  login.account = account;
  login.digest = Digest("demo1234");
  login.online = true;
  return login;
}

bool ReadExactly(int fd, void* buffer, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = ::recv(fd, bytes + done, size - done, 0);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteExactly(int fd, const QByteArray& bytes) {
  return ::send(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL) ==
         bytes.size();
}

// One connection of a server that answers as a script says: it reads the record (and the
// receivers it announces), sends the answer, then for an upload reads the data and sends the
// final answer, for a download sends the payload. It keeps the record it read.
class ScriptedServer {
 public:
  ScriptedServer(QByteArray answer, QByteArray afterData)
      : m_answer(std::move(answer)), m_after(std::move(afterData)) {}
  std::uint16_t Port() const { return m_server.Port(); }
  // After the connection ended.
  const std::vector<std::uint8_t>& Record() {
    m_server.Join();
    return m_record;
  }

 private:
  void Serve(int fd) {
    m_record.resize(380);
    if (!ReadExactly(fd, m_record.data(), 380)) return;
    const std::uint16_t command = LoadU16BE(m_record.data() + 2);
    if (command != 29) {
      m_record.resize(380 + 4 * LoadU32BE(m_record.data() + 20));
      ReadExactly(fd, m_record.data() + 380, m_record.size() - 380);
    }
    WriteExactly(fd, m_answer);
    const bool proceed = m_answer.size() >= 16 &&
                         LoadU32BE(reinterpret_cast<const std::uint8_t*>(m_answer.data()) + 12) == 0;
    if (command == 25 && proceed) {
      const std::uint64_t size = (std::uint64_t{LoadU32BE(m_record.data() + 28)} << 32) |
                                 LoadU32BE(m_record.data() + 32);
      std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
      if (ReadExactly(fd, data.data(), data.size())) WriteExactly(fd, m_after);
    } else if (command == 29 && proceed) {
      WriteExactly(fd, m_after);
    }
  }

  QByteArray m_answer, m_after;
  std::vector<std::uint8_t> m_record;
  LoopbackServer m_server{[this](int fd) { Serve(fd); }, 1};
};

QByteArray Answer(std::size_t size, std::uint32_t result, std::uint64_t value = 0) {
  QByteArray bytes(static_cast<qsizetype>(size), 0);
  auto* p = reinterpret_cast<std::uint8_t*>(bytes.data());
  StoreU16BE(p, static_cast<std::uint16_t>(size));
  StoreU32BE(p + 12, result);
  if (size >= 24) {
    StoreU32BE(p + 16, static_cast<std::uint32_t>(value >> 32));
    StoreU32BE(p + 20, static_cast<std::uint32_t>(value));
  }
  return bytes;
}

struct Posted {
  std::vector<TransferFailure> failures;     // 3066 and 3075
  std::vector<TransferProgress> progress;    // 3060 and 3059
  std::vector<WPARAM> failureParams;
};

Posted Drain(ScopedMainWindow& main) {
  EXPECT_TRUE(DrainPostQueue());
  Posted posted;
  for (const RecordedMessage& message : main.window().Messages()) {
    if (message.message == kMsgOfflineSendFailed.id ||
        message.message == kMsgOfflineReceiveFailed.id) {
      posted.failures.push_back(std::any_cast<TransferFailure>(message.payload));
      posted.failureParams.push_back(message.wParam);
    } else if (message.message == kMsgOfflineSendProgress.id ||
               message.message == kMsgTransferProgress.id) {
      posted.progress.push_back(std::any_cast<TransferProgress>(message.payload));
    }
  }
  main.window().Clear();
  return posted;
}

class OfflineFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto* message : {&kMsgOfflineSendFailed, &kMsgOfflineReceiveFailed})
      m_main.window().AcceptRecord(*message);
    for (const auto* message : {&kMsgOfflineSendProgress, &kMsgTransferProgress})
      m_main.window().AcceptRecord(*message);
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.path() + "/" + name;
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }
  std::shared_ptr<SessionRecord> Upload(const QString& path, std::uint32_t fileId) {
    auto task = std::make_shared<SessionRecord>();
    task->ownId = kAlice;
    task->fileId = fileId;
    task->size = static_cast<std::uint64_t>(QFileInfo(path).size());
    task->path = path;
    task->receivers = {kBob};
    task->computeMd5 = true;
    return task;
  }
  FileTransferTask& Download(FileTransferTask& task, std::uint32_t fileId, std::uint64_t size,
                             const QString& folder) {
    task.ownId = kBob;
    task.peerId = kAlice;
    task.fileId = fileId;
    task.size = size;
    task.direction = 0;
    task.path = folder + "/report.bin";
    task.offeredName = "report.bin";
    return task;
  }

  ScopedMainWindow m_main;
  QTemporaryDir m_dir;
};

TEST_F(OfflineFiles, TheRecordCarriesItsFieldsAsTheTableSays) {
  const QString path = Write("a.bin", RandomBytes(1000, 1));
  ScriptedServer server(Answer(28, 10), {});
  auto task = Upload(path, 77);
  task->receivers = {kBob, kCarol};
  RunOfflineFileSend(*task, Login(server.Port(), "alice@demo.pelquardo"));
  const std::vector<std::uint8_t>& record = server.Record();
  ASSERT_EQ(record.size(), 388u);
  const std::uint8_t* r = record.data();
  EXPECT_EQ(LoadU16BE(r), 380);
  EXPECT_EQ(LoadU16BE(r + 2), 25);
  EXPECT_EQ(LoadU32BE(r + 16), kAlice);
  EXPECT_EQ(LoadU32BE(r + 20), 2u);
  EXPECT_EQ(LoadU32BE(r + 24), 77u);
  EXPECT_EQ(LoadU32BE(r + 28), 0u) << "the size's high word first";
  EXPECT_EQ(LoadU32BE(r + 32), 1000u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 44)), "alice@demo.pelquardo");
  EXPECT_EQ(QString::fromLatin1(reinterpret_cast<const char*>(r + 304)), Digest("demo1234"));
  QString md5;
  ASSERT_EQ(Md5HexOfFile(path, md5), 0);
  EXPECT_EQ(QString::fromLatin1(reinterpret_cast<const char*>(r + 340)), md5);
  EXPECT_EQ(task->md5, md5);
  EXPECT_EQ(r[374], 0x01) << "the kind is little-endian";
  EXPECT_EQ(r[375], 0x00);
  EXPECT_EQ(LoadU16BE(r + 378), 1);
  EXPECT_EQ(LoadU32BE(r + 380), kBob);
  EXPECT_EQ(LoadU32BE(r + 384), kCarol);
  EXPECT_TRUE(task->ended) << "set whenever the thread stops";
}

TEST_F(OfflineFiles, EveryUploadAnswerButSuccessPostsAFailure) {
  const QString path = Write("b.bin", RandomBytes(5000, 2));
  struct Case {
    QByteArray answer;
    QByteArray final;
    QString text;  // empty: success (progress 100)
    int code;
    QString further;  // the further text (3066, wparam 1)
  };
  const std::vector<Case> cases = {
      {Answer(28, 0), Answer(16, 1), {}, 0, {}},
      {Answer(28, 0), Answer(16, 0), "离线文件发送中断", 8, {}},
      {Answer(28, 1), {}, "离线文件发送中断", 8, {}},
      {Answer(28, 2, 100ull * 1048576), {}, "离线文件不能大于100M", 4,
       "离线文件发送失败，不能发送大于100M的离线文件！"},
      {Answer(28, 3), {}, "文件不一致，发送失败", 4, {}},
      {Answer(28, 5), {}, "离线文件已不存在", 4, {}},
      {Answer(28, 10), {}, "离线文件发送中断", 8, {}},
      {Answer(28, 7), {}, "离线文件发送中断", 8, {}},
      {Answer(28, 0, 5001), {}, "离线文件发送中断", 8, {}},  // a start beyond the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(LoadU32BE(reinterpret_cast<const std::uint8_t*>(c.answer.data()) + 12)));
    ScriptedServer server(c.answer, c.final);
    auto task = Upload(path, 5);
    RunOfflineFileSend(*task, Login(server.Port(), "alice@demo.pelquardo"));
    const Posted posted = Drain(m_main);
    if (c.text.isEmpty()) {
      EXPECT_TRUE(posted.failures.empty());
      ASSERT_FALSE(posted.progress.empty());
      EXPECT_EQ(posted.progress.back().percent, 100);
      EXPECT_EQ(posted.progress.back().bytesDone, 5000);
      continue;
    }
    ASSERT_EQ(posted.failures.size(), c.further.isEmpty() ? 1u : 2u);
    EXPECT_EQ(posted.failures[0].text, c.text);
    EXPECT_EQ(posted.failures[0].code, c.code);
    EXPECT_EQ(posted.failures[0].kind, 1);
    EXPECT_EQ(posted.failures[0].fileId, 5u);
    EXPECT_EQ(posted.failureParams[0], 0u);
    if (!c.further.isEmpty()) {
      EXPECT_EQ(posted.failures[1].text, c.further);
      EXPECT_EQ(posted.failureParams[1], 1u);
    }
  }
}

TEST_F(OfflineFiles, EveryDownloadAnswerButSuccessPostsAFailureAndNoMoreThanTheSizeIsWritten) {
  const QByteArray bytes = RandomBytes(4000, 3);
  struct Case {
    std::uint32_t result;
    QByteArray payload;
    QString text;
    int code;
  };
  const std::vector<Case> cases = {
      {0, bytes + "extra bytes past the size", {}, 0},
      {0, bytes.left(1500), "离线文件接收中断", 8},  // the server closes early
      {1, {}, "离线文件接收中断", 8},
      {2, {}, "离线文件已过期", 4},
      {3, {}, "离线文件接收中断", 8},
      {9, bytes, "离线文件接收中断", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    QTemporaryDir folder;
    ScriptedServer server(Answer(16, c.result), c.payload);
    FileTransferTask task;
    Download(task, 6, 4000, folder.path());
    RunOfflineFileRecv(task, Login(server.Port(), "bob@demo.pelquardo"));
    EXPECT_EQ(LoadU32BE(server.Record().data() + 20), kBob) << "the own id";
    const Posted posted = Drain(m_main);
    if (c.text.isEmpty()) {
      EXPECT_TRUE(posted.failures.empty());
      ASSERT_FALSE(posted.progress.empty());
      EXPECT_EQ(posted.progress.back().percent, 100);
      EXPECT_EQ(posted.progress.back().text, folder.path() + "/report.bin");
      EXPECT_EQ(ReadFileBytes(folder.path() + "/report.bin"), bytes);
      continue;
    }
    ASSERT_EQ(posted.failures.size(), 1u);
    EXPECT_EQ(posted.failures[0].text, c.text);
    EXPECT_EQ(posted.failures[0].code, c.code);
    EXPECT_EQ(posted.failures[0].peerId, kAlice);
    EXPECT_TRUE(posted.progress.empty() || posted.progress.back().percent < 100);
  }
}

TEST_F(OfflineFiles, OfferedNamesStayInTheReceiveFolder) {
  const QByteArray bytes = RandomBytes(100, 4);
  struct Case {
    QString offered;
    QString expected;  // the file's name in the folder; empty: refused
  };
  QTemporaryDir folder;
  ASSERT_TRUE(WriteFileBytes(folder.path() + "/taken.txt", "already here"));
  for (const Case& c : std::vector<Case>{{"../escape.txt", {}},
                                        {"/etc/passwd", {}},
                                        {"..\\..\\win.ini", {}},
                                        {"sub/dir.txt", {}},
                                        {QString("bell\x07.txt"), {}},
                                        {"taken.txt", "taken(1).txt"},
                                        {QString(300, u'x') + ".txt", {}}}) {
    SCOPED_TRACE(c.offered.toStdString());
    ScriptedServer server(Answer(16, 0), bytes);
    FileTransferTask task;
    Download(task, 8, 100, folder.path());
    task.offeredName = c.offered;
    task.path = folder.path() + "/" + QString(c.offered).replace('/', '_').left(40);
    RunOfflineFileRecv(task, Login(server.Port(), "bob@demo.pelquardo"));
    const Posted posted = Drain(m_main);
    if (c.expected.isEmpty()) {
      ASSERT_EQ(posted.failures.size(), 1u);
      EXPECT_EQ(posted.failures[0].text, "创建文件失败");
    } else {
      ASSERT_FALSE(posted.progress.empty());
      EXPECT_EQ(posted.progress.back().text, folder.path() + "/" + c.expected);
      EXPECT_EQ(ReadFileBytes(folder.path() + "/" + c.expected), bytes);
    }
  }
  EXPECT_EQ(ReadFileBytes(folder.path() + "/taken.txt"), "already here");
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder.path() + "/../escape.txt").absoluteFilePath()));
}

// Stands between a receiver and the service's offline-file server, as a slow line would: it
// passes the receiver's record on, keeping the offset it asks for, and passes back the answer
// and at most limit bytes of the data; the rest it holds until the receiver goes.
class HoldingForwarder {
 public:
  HoldingForwarder(std::uint16_t serverPort, std::uint64_t limit)
      : m_serverPort(serverPort), m_limit(limit) {}
  std::uint16_t Port() const { return m_server.Port(); }
  // After the connection ended.
  std::uint64_t AskedOffset() {
    m_server.Join();
    return m_offset;
  }

 private:
  void Serve(int fd) {
    const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_serverPort);
    QByteArray record(380, 0);
    if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ReadExactly(fd, record.data(), 380) && WriteExactly(upstream, record)) {
      const auto* r = reinterpret_cast<const std::uint8_t*>(record.constData());
      m_offset = (std::uint64_t{LoadU32BE(r + 36)} << 32) | LoadU32BE(r + 40);
      QByteArray buffer(64 * 1024, 0);
      for (std::uint64_t passed = 0; passed < 16 + m_limit;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(buffer.size()), 16 + m_limit - passed));
        const ssize_t got = ::recv(upstream, buffer.data(), want, 0);
        if (got <= 0 || !WriteExactly(fd, buffer.left(got))) break;
        passed += static_cast<std::uint64_t>(got);
      }
      // Held until the receiver's side closes.
      char byte = 0;
      while (::recv(fd, &byte, 1, 0) > 0) {
      }
    }
    ::close(upstream);
  }

  std::uint16_t m_serverPort;
  std::uint64_t m_limit;
  std::uint64_t m_offset = ~std::uint64_t{0};
  LoopbackServer m_server{[this](int fd) { Serve(fd); }, 1};
};

class OfflineFileService : public OfflineFiles {
 protected:
  std::unique_ptr<StandinProcess> Service(const std::vector<std::string>& extra = {}) {
    auto service = std::make_unique<StandinProcess>(
        (m_dir.path() + "/service.db").toStdString(), extra);
    EXPECT_TRUE(service->Started());
    return service;
  }
  // The record of alice's upload to bob of size bytes with this MD5 under this id, sent by
  // hand on a connection of its own; the answer must let the bytes follow from offset 0. The
  // connection, or -1 (the failure recorded).
  int StartUpload(const StandinProcess& service, std::uint32_t size, const QByteArray& md5,
                  std::uint32_t fileId) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(service.OfflineFilePort());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    QByteArray record(384, 0);
    auto* r = reinterpret_cast<std::uint8_t*>(record.data());
    StoreU16BE(r, 380);
    StoreU16BE(r + 2, 25);
    StoreU32BE(r + 16, kAlice);
    StoreU32BE(r + 20, 1);
    StoreU32BE(r + 24, fileId);
    StoreU32BE(r + 32, size);
    std::memcpy(r + 44, "alice@demo.pelquardo", 20);
    const QByteArray digest = Digest("demo1234").toLatin1();
    std::memcpy(r + 304, digest.constData(), 32);
    std::memcpy(r + 340, md5.constData(), 32);
    r[374] = 1;
    StoreU16BE(r + 378, 1);
    StoreU32BE(r + 380, kBob);
    std::uint8_t answer[28];
    const bool answered = WriteExactly(fd, record) && ReadExactly(fd, answer, sizeof answer);
    EXPECT_TRUE(answered);
    if (!answered || LoadU32BE(answer + 12) != 0 || LoadU32BE(answer + 20) != 0) {
      ADD_FAILURE() << "the upload may not start at offset 0";
      ::close(fd);
      return -1;
    }
    return fd;
  }
  static QByteArray Md5Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
  }
  // The first half of an upload of the file under this id, sent by hand; then the connection
  // drops as when the sender is killed. Returns once the service has ended the upload (it
  // closes its side when it has): until then the file counts as still being sent, and an
  // upload of it under a new id starts afresh.
  void HalfUpload(const StandinProcess& service, const QByteArray& bytes, std::uint32_t fileId) {
    const int fd =
        StartUpload(service, static_cast<std::uint32_t>(bytes.size()), Md5Hex(bytes), fileId);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(WriteExactly(fd, bytes.left(bytes.size() / 2)));
    ::shutdown(fd, SHUT_WR);
    std::uint8_t after = 0;
    EXPECT_EQ(::recv(fd, &after, 1, 0), 0) << "the service answered half a file";
    ::close(fd);
  }
};

// The service digests what arrives (beside the receiving once the file spans blocks) and keeps
// the file only when the digest matches the record's MD5.
TEST_F(OfflineFileService, AnUploadIsWholeOnlyWhenItsBytesMatchTheirMd5) {
  const auto service = Service();
  constexpr std::size_t kSeveral = (3u << 20) + 5;
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t changedAt;  // the byte that differs from what the MD5 was taken of (size: none)
    std::uint32_t final;
  };
  std::uint32_t fileId = 500;
  for (const Case& c :
       {Case{"one block", 1000, 1000, 1}, Case{"one block, a byte changed", 1000, 999, 0},
        Case{"several blocks", kSeveral, kSeveral, 1},
        Case{"several blocks, the first byte changed", kSeveral, 0, 0},
        Case{"several blocks, a byte of the second changed", kSeveral, (1u << 20) + 7, 0},
        Case{"several blocks, the last byte changed", kSeveral, kSeveral - 1, 0}}) {
    SCOPED_TRACE(c.name);
    QByteArray bytes = RandomBytes(c.size, fileId);
    const QByteArray md5 = Md5Hex(bytes);
    if (c.changedAt < c.size) bytes[static_cast<qsizetype>(c.changedAt)] ^= 1;
    const int fd = StartUpload(*service, static_cast<std::uint32_t>(bytes.size()), md5, fileId++);
    ASSERT_GE(fd, 0);
    std::uint8_t final[16];
    EXPECT_TRUE(WriteExactly(fd, bytes) && ReadExactly(fd, final, sizeof final));
    ::close(fd);
    EXPECT_EQ(LoadU32BE(final + 12), c.final);
  }
}

TEST_F(OfflineFileService, A32MiBFileResumesAfterItsSenderAndItsReceiverWereCutOff) {
  const auto service = Service();
  ASSERT_TRUE(service->Started());
  const QByteArray bytes = RandomBytes(32u << 20, 9);
  const QString path = Write("big.bin", bytes);
  HalfUpload(*service, bytes, 500);
  // The server has taken the first half when its file holds it.
  const QString held = m_dir.path() + "/service.db.files/offline/1001_500";
  ASSERT_TRUE(WaitUntil([&] { return QFileInfo(held).size() == bytes.size() / 2; }, 20000));
  // After a restart the same file goes again under a new id: the server goes on from what it
  // held.
  auto task = Upload(path, 501);
  RunOfflineFileSend(*task, Login(service->OfflineFilePort(), "alice@demo.pelquardo"));
  EXPECT_EQ(task->offset, static_cast<std::uint64_t>(bytes.size() / 2))
      << "fewer bytes sent than the whole";
  Posted posted = Drain(m_main);
  EXPECT_TRUE(posted.failures.empty());
  ASSERT_FALSE(posted.progress.empty());
  EXPECT_EQ(posted.progress.back().percent, 100);

  // The receiver is cut off after 40 %: the bytes on disk stay and the download resumes.
  QTemporaryDir folder;
  const FileServerLogin bob = Login(service->OfflineFilePort(), "bob@demo.pelquardo");
  {
    const std::uint64_t cut = bytes.size() * 4ull / 10;
    ScriptedServer cutting(Answer(16, 0), bytes.left(static_cast<qsizetype>(cut)));
    FileTransferTask first;
    Download(first, 501, static_cast<std::uint64_t>(bytes.size()), folder.path());
    RunOfflineFileRecv(first, Login(cutting.Port(), "bob@demo.pelquardo"));
    posted = Drain(m_main);
    ASSERT_EQ(posted.failures.size(), 1u);
    EXPECT_EQ(posted.failures[0].text, "离线文件接收中断");
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/report.bin"));
    EXPECT_EQ(QFileInfo(folder.path() + "/report.bin.1001-501.part").size(),
              static_cast<qint64>(cut));
  }
  FileTransferTask resumed;
  Download(resumed, 501, static_cast<std::uint64_t>(bytes.size()), folder.path());
  RunOfflineFileRecv(resumed, bob);
  posted = Drain(m_main);
  EXPECT_TRUE(posted.failures.empty());
  ASSERT_FALSE(posted.progress.empty());
  EXPECT_EQ(posted.progress.back().percent, 100);
  EXPECT_TRUE(ReadFileBytes(folder.path() + "/report.bin") == bytes);
  EXPECT_FALSE(QFileInfo::exists(folder.path() + "/report.bin.1001-501.part"));
}

// A receiving process killed (kill -9) in the middle of a download leaves nothing under the
// file's name, only its partial file, readable by the user alone; the next download of the
// same file goes on from the bytes it holds and the file takes its name once whole. One that
// holds more than the file is begun again.
TEST_F(OfflineFileService, AReceiverKilledMidDownloadLeavesOnlyItsPartialFileAndGoesOnFromIt) {
  const auto service = Service();
  const QByteArray bytes = RandomBytes(4u << 20, 12);
  auto upload = Upload(Write("kill.bin", bytes), 800);
  RunOfflineFileSend(*upload, Login(service->OfflineFilePort(), "alice@demo.pelquardo"));
  ASSERT_TRUE(Drain(m_main).failures.empty());
  // The user's own receive folder, inside the data folder.
  const QTemporaryDir folder(AppPaths::DataPath(QStringLiteral("recvfiles-XXXXXX")));
  ASSERT_TRUE(folder.isValid());
  const QString target = folder.path() + "/report.bin";
  const QString partial = target + ".1001-800.part";
  constexpr std::uint64_t kHeld = 1536 * 1024;
  {
    HoldingForwarder slow(service->OfflineFilePort(), kHeld);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FileTransferTask task;
      Download(task, 800, static_cast<std::uint64_t>(bytes.size()), folder.path());
      RunOfflineFileRecv(task, Login(slow.Port(), "bob@demo.pelquardo"));
      ::_exit(0);
    }
    // The child is killed on every way out of this block.
    const auto kill = [child] {
      ::kill(child, SIGKILL);
      int status = 0;
      return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
    };
    // The bytes given are on disk, under whichever name.
    const auto holds = [](const QString& path) {
      return QFileInfo(path).size() == static_cast<qint64>(kHeld);
    };
    const bool reached = WaitUntil([&] { return holds(partial) || holds(target); }, 5000);
    EXPECT_TRUE(kill());
    ASSERT_TRUE(reached) << "the receiver did not write what it was given";
    EXPECT_EQ(slow.AskedOffset(), 0u);
  }
  EXPECT_FALSE(QFileInfo::exists(target));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(partial).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u) << "readable by others";
  EXPECT_EQ(ReadFileBytes(partial), bytes.left(kHeld));

  // Offered again: the download asks for the rest only.
  FileTransferTask again;
  Download(again, 800, static_cast<std::uint64_t>(bytes.size()), folder.path());
  HoldingForwarder whole(service->OfflineFilePort(), static_cast<std::uint64_t>(bytes.size()));
  RunOfflineFileRecv(again, Login(whole.Port(), "bob@demo.pelquardo"));
  EXPECT_EQ(whole.AskedOffset(), kHeld);
  Posted posted = Drain(m_main);
  EXPECT_TRUE(posted.failures.empty());
  ASSERT_FALSE(posted.progress.empty());
  EXPECT_EQ(posted.progress.back().percent, 100);
  EXPECT_EQ(posted.progress.back().text, target);
  EXPECT_TRUE(ReadFileBytes(target) == bytes);
  EXPECT_FALSE(QFileInfo::exists(partial));

  // A partial file longer than the file: the download begins again.
  ASSERT_TRUE(QFile::remove(target));
  ASSERT_TRUE(WriteFileBytes(partial, bytes + "more than the file"));
  FileTransferTask longer;
  Download(longer, 800, static_cast<std::uint64_t>(bytes.size()), folder.path());
  RunOfflineFileRecv(longer, Login(service->OfflineFilePort(), "bob@demo.pelquardo"));
  posted = Drain(m_main);
  EXPECT_TRUE(posted.failures.empty());
  EXPECT_TRUE(ReadFileBytes(target) == bytes);
}

TEST_F(OfflineFileService, OnlyTheSenderAddsReceiversAndOnlyReceiversFetch) {
  const auto service = Service({"--offline-file-limit", "104857600"});
  ASSERT_TRUE(service->Started());
  const QByteArray bytes = RandomBytes(70000, 10);
  const QString path = Write("shared.bin", bytes);
  const std::uint16_t port = service->OfflineFilePort();
  auto task = Upload(path, 600);
  RunOfflineFileSend(*task, Login(port, "alice@demo.pelquardo"));
  ASSERT_TRUE(Drain(m_main).failures.empty());

  QTemporaryDir folder;
  FileTransferTask carol;
  Download(carol, 600, 70000, folder.path());
  carol.ownId = kCarol;
  RunOfflineFileRecv(carol, Login(port, "carol@demo.pelquardo"));
  Posted posted = Drain(m_main);
  ASSERT_EQ(posted.failures.size(), 1u) << "not a receiver";
  EXPECT_FALSE(QFileInfo::exists(folder.path() + "/report.bin"));

  // Bob cannot add receivers to Alice's file; Alice can.
  auto byBob = Upload(path, 600);
  byBob->ownId = kBob;
  byBob->receivers = {kCarol};
  RunOfflineFileUpdate(*byBob, Login(port, "bob@demo.pelquardo"));
  RunOfflineFileRecv(carol, Login(port, "carol@demo.pelquardo"));
  EXPECT_EQ(Drain(m_main).failures.size(), 1u);
  task->receivers.push_back(kCarol);
  RunOfflineFileUpdate(*task, Login(port, "alice@demo.pelquardo"));
  RunOfflineFileRecv(carol, Login(port, "carol@demo.pelquardo"));
  posted = Drain(m_main);
  EXPECT_TRUE(posted.failures.empty());
  EXPECT_EQ(ReadFileBytes(folder.path() + "/report.bin"), bytes);

  // The size limit of the server reaches the user in megabytes.
  const QString large = Write("large.bin", QByteArray(100 * 1048576 + 1, 'x'));
  RunOfflineFileSend(*Upload(large, 601), Login(port, "alice@demo.pelquardo"));
  posted = Drain(m_main);
  ASSERT_FALSE(posted.failures.empty());
  EXPECT_EQ(posted.failures[0].text, "离线文件不能大于100M");
}

TEST_F(OfflineFileService, AnExpiredFileIsReportedAsSuch) {
  const auto service = Service({"--offline-file-lifetime", "1"});
  ASSERT_TRUE(service->Started());
  const QString path = Write("old.bin", RandomBytes(1000, 11));
  const std::uint16_t port = service->OfflineFilePort();
  RunOfflineFileSend(*Upload(path, 700), Login(port, "alice@demo.pelquardo"));
  ASSERT_TRUE(Drain(m_main).failures.empty());
  QTemporaryDir folder;
  FileTransferTask task;
  Download(task, 700, 1000, folder.path());
  Posted posted;
  // Past its lifetime of one second (whole seconds of the server's clock).
  EXPECT_TRUE(WaitUntil([&] {
    RunOfflineFileRecv(task, Login(port, "bob@demo.pelquardo"));
    posted = Drain(m_main);
    return !posted.failures.empty();
  }, 10000));
  ASSERT_FALSE(posted.failures.empty());
  EXPECT_EQ(posted.failures[0].text, "离线文件已过期");
  EXPECT_EQ(posted.failures[0].code, 4);
}

}  // namespace
