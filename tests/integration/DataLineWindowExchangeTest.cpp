// The data-line window between two terminals of alice on the stand-in service: this process
// plays her computer (its window over her main database, its texts and file notices sent on a
// raw computer session, its transfers run by the real offline-file threads) and a raw phone
// session plays her phone. Texts and files go both ways, the files byte-identical, and a
// download that the window's closing interrupted goes on from its bytes on disk in the window
// made at the next opening.

#include <gtest/gtest.h>
#include <netinet/in.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "DataLineDlg.h"
#include "DataLineHost.h"
#include "DataLineRowState.h"
#include "DataLineStatements.h"
#include "FileServerLogin.h"
#include "FileTransferTask.h"
#include "GeneratedSkin.h"
#include "Md5.h"
#include "OfflineFileThreads.h"
#include "RawSession.h"
#include "SessionRecord.h"
#include "SkinTestSupport.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "WndMessageThread.h"
#include "database/SignedInAccount.h"

namespace {

using namespace Qt::StringLiterals;

constexpr std::uint32_t kAlice = 1001;
constexpr const char* kAccount = "alice@demo.pelquardo";
// Downloads are sent at 256 KiB a second: the window closes long before a megabyte is down.
constexpr std::uint64_t kRate = 256u << 10;
constexpr qint64 kLargeSize = 1 << 20;
constexpr int kTransferMs = 30000;

QByteArray RandomBytes(qint64 size, unsigned seed) {
  std::mt19937 random(seed);
  QByteArray bytes(size, 0);
  for (char& byte : bytes)
    byte = static_cast<char>(random());
  return bytes;
}

// A data-line text (kind 7 from a computer, 9 from a phone) to the own id.
std::vector<std::uint8_t> DataLineText(std::uint32_t kind, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  BodyBytes body;
  body.U32(kind).U32(kAlice).U32(1).U32(kAlice).U32(0).U32(80);
  body.Bytes(std::vector<std::uint8_t>(80, 0));
  body.U32(static_cast<std::uint32_t>(utf8.size()));
  body.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(utf8.constData()),
                       static_cast<std::size_t>(utf8.size())));
  body.U32(0);
  return body.Get();
}

// A data-line file notice: the two ids, file id, size, the file's name.
std::vector<std::uint8_t> FileNotice(std::uint32_t fileId, std::uint64_t size,
                                     const QString& name) {
  std::vector<std::uint8_t> body(1044, 0);
  StoreU32BE(body.data(), kAlice);
  StoreU32BE(body.data() + 4, kAlice);
  StoreU32BE(body.data() + 8, fileId);
  StoreU32BE(body.data() + 12, static_cast<std::uint32_t>(size >> 32));
  StoreU32BE(body.data() + 16, static_cast<std::uint32_t>(size));
  const QByteArray utf8 = name.toUtf8();
  std::copy(utf8.begin(), utf8.end(), body.begin() + 20);
  return body;
}

bool Holds(const InboundPacket& packet, const QByteArray& utf8) {
  const QByteArray bytes(reinterpret_cast<const char*>(packet.Data()),
                         static_cast<qsizetype>(packet.Size()));
  return bytes.contains(utf8);
}

// The computer's side of the window's requests: the raw computer session and the real threads.
class ComputerHost final : public DataLineHost {
 public:
  ComputerHost(RawSession& session, FileServerLogin login)
      : m_session(session), m_login(std::move(login)) {}
  ~ComputerHost() override { JoinAll(); }

  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  bool Online() override { return true; }
  QStringList ChooseFiles(QWidget*, bool) override { return chosen; }
  void Tell(QWidget*, const QString& text) override { told.push_back(text); }
  void SendText(const DataLineItem& item) override {
    m_session.Send(CMDG_CHAT, DataLineText(7, item.content));
  }
  bool Announce(const DataLineItem& item) override {
    m_session.Send(CMDG_DATA_LINE_FILE_1, FileNotice(static_cast<std::uint32_t>(item.fileid),
                                                     static_cast<std::uint64_t>(item.filesize),
                                                     QFileInfo(item.filename).fileName()));
    return true;
  }
  void StartUpload(std::shared_ptr<SessionRecord> task) override {
    m_threads.emplace_back([task, login = m_login] { RunOfflineFileSend(*task, login); });
  }
  void StartDownload(std::shared_ptr<FileTransferTask> task) override {
    downloads.push_back(task);
    m_threads.emplace_back([task, login = m_login] { RunOfflineFileRecv(*task, login); });
  }
  void OpenFolder(const QString&) override {}
  std::int64_t LatestStamp(int) override { return 0; }
  void ReportRead(int, std::int64_t) override {}
  void JoinAll() {
    for (std::thread& thread : m_threads)
      if (thread.joinable()) thread.join();
    m_threads.clear();
  }

  QStringList chosen;
  std::vector<QString> told;
  std::vector<std::shared_ptr<FileTransferTask>> downloads;

 private:
  RawSession& m_session;
  FileServerLogin m_login;
  std::vector<std::thread> m_threads;
};

class DataLineWindowExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    service = std::make_unique<StandinProcess>(
        root.filePath(u"directory.db"_qs).toStdString(),
        std::vector<std::string>{"--offline-file-rate", std::to_string(kRate)});
    ASSERT_TRUE(service->Started());
    ASSERT_TRUE(account.Ready());
    OwnUserId = kAlice;
    computer = std::make_unique<RawSession>(service->LoginPort(), kAccount);
    phone = std::make_unique<RawSession>(service->LoginPort(), kAccount, "demo1234",
                                         RawSession::Terminal::kPhone);
    ASSERT_TRUE(computer->SignedIn());
    ASSERT_TRUE(phone->SignedIn());
    login.server = {INADDR_LOOPBACK, service->OfflineFilePort()};
    login.account = QString::fromLatin1(kAccount);
    Md5HexUtf8(u"demo1234"_qs, login.digest);
    login.online = true;
    host = std::make_unique<ComputerHost>(*computer, login);
    folder = root.filePath(u"MobileFile/"_qs);
    ASSERT_TRUE(QDir().mkpath(folder));
    // The threads' messages reach the window through the post queue.
    poster.Start();
  }
  void TearDown() override {
    if (host) host->JoinAll();
    poster.StopAndWait();
    window.reset();
    host.reset();
    OwnUserId = 0;
  }
  std::unique_ptr<CDataLineDlg> MakeWindow() {
    auto made = std::make_unique<CDataLineDlg>(*host, kAlice, folder);
    made->CreateHidden();
    made->Open();
    return made;
  }
  // The phone leaves a file on the offline-file server for the computer and announces it; the
  // notice the computer's session gets, as the window receives it.
  std::optional<DataLineItem> PhoneSends(std::uint32_t fileId, const QString& path) {
    SessionRecord upload;
    upload.ownId = kAlice;
    upload.fileId = fileId;
    upload.size = static_cast<std::uint64_t>(QFileInfo(path).size());
    upload.path = path;
    upload.receivers = {kAlice};
    upload.kind = 6;
    upload.computeMd5 = true;
    RunOfflineFileSend(upload, login);
    phone->Send(CMDG_DATA_LINE_FILE_3, FileNotice(fileId, upload.size, QFileInfo(path).fileName()));
    const auto notice = computer->Receive(CMDG_DATA_LINE_FILE_3);
    if (!notice || notice->Size() < 45) return std::nullopt;
    DataLineItem item;
    item.device = 3;
    item.logtype = 3;
    item.logtime = static_cast<std::int32_t>(std::time(nullptr));
    item.fileid = static_cast<std::int32_t>(LoadU32BE(notice->Data() + 32));
    item.filesize = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(LoadU32BE(notice->Data() + 36)) << 32) |
        LoadU32BE(notice->Data() + 40));
    item.filename = QString::fromUtf8(reinterpret_cast<const char*>(notice->Data() + 44));
    return item;
  }
  std::int64_t Row(const char* column, std::int32_t fileId) const {
    return SignedInAccount::QueryInt(
        UserFolders::MainDbPath(),
        u"select %1 from dataline where fileid=%2"_qs.arg(QLatin1String(column)).arg(fileId));
  }

  QTemporaryDir root;
  GeneratedSkin skin;
  SignedInAccount account{QString::fromLatin1(kAccount)};
  std::unique_ptr<StandinProcess> service;
  std::unique_ptr<RawSession> computer;
  std::unique_ptr<RawSession> phone;
  FileServerLogin login;
  std::unique_ptr<ComputerHost> host;
  std::unique_ptr<CDataLineDlg> window;
  QString folder;
  CWndMessageThread poster;
};

TEST_F(DataLineWindowExchange, TextsAndFilesGoBothWaysAndAnInterruptedDownloadGoesOn) {
  window = MakeWindow();
  ShowActive(window.get());

  // A text typed into the window reaches the phone.
  window->Input()->setPlainText(u"电脑发来 #1#"_qs);
  window->SendInput();
  const auto text = phone->Receive(CMDG_CHAT);
  ASSERT_TRUE(text);
  EXPECT_TRUE(Holds(*text, u"电脑发来 #1#"_qs.toUtf8()));

  // A file chosen in the window: uploaded, announced once whole, and the phone downloads it.
  const QByteArray sent = RandomBytes(40000, 7);
  const QString source = root.filePath(u"from computer.bin"_qs);
  ASSERT_TRUE(WriteFileBytes(source, sent));
  host->chosen = {source};
  window->ChooseAndSend(false);
  // The window hears of the upload's end through its messages, which run while the phone waits.
  std::optional<InboundPacket> announced;
  ASSERT_TRUE(
      WaitUntil([&] { return (announced = phone->Receive(CMDG_DATA_LINE_FILE_1, 20)).has_value(); },
                kTransferMs));
  ASSERT_GE(announced->Size(), 45U);
  const std::uint32_t sentId = LoadU32BE(announced->Data() + 32);
  EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(announced->Data() + 44)),
            u"from computer.bin"_qs);
  ASSERT_TRUE(WaitUntil(
      [&] { return Row("filestate", static_cast<std::int32_t>(sentId)) == kDone; }, kTransferMs));
  FileTransferTask fetch;
  fetch.ownId = kAlice;
  fetch.peerId = kAlice;
  fetch.fileId = sentId;
  fetch.size = static_cast<std::uint64_t>(sent.size());
  fetch.path = root.filePath(u"phone/from computer.bin"_qs);
  fetch.offeredName = u"from computer.bin"_qs;
  fetch.nameChosen = 1;
  ASSERT_TRUE(QDir().mkpath(root.filePath(u"phone"_qs)));
  RunOfflineFileRecv(fetch, login);
  EXPECT_EQ(ReadFileBytes(fetch.path), sent);

  // The phone's text reaches the computer's session (what the window makes of a received text
  // is the window tests').
  phone->Send(CMDG_CHAT, DataLineText(9, u"手机发来 #2#"_qs));
  const auto fromPhone = computer->Receive(CMDG_CHAT);
  ASSERT_TRUE(fromPhone);
  ASSERT_TRUE(Holds(*fromPhone, u"手机发来 #2#"_qs.toUtf8()));

  // A small file from the phone is downloaded into the receive folder.
  const QByteArray small = RandomBytes(30000, 9);
  const QString smallPath = root.filePath(u"photo.jpg"_qs);
  ASSERT_TRUE(WriteFileBytes(smallPath, small));
  const std::optional<DataLineItem> photo = PhoneSends(9001, smallPath);
  ASSERT_TRUE(photo);
  window->ReceiveFile(*photo);
  ASSERT_TRUE(WaitUntil([&] { return Row("filestate", 9001) == kDone; }, kTransferMs));
  EXPECT_EQ(ReadFileBytes(folder + u"photo.jpg"_qs), small);
  SaveScreenshot(Grab(window.get()), u"DataLineWindow-exchange"_qs);

  // A large one: the window closes once some of it is on disk.
  const QByteArray large = RandomBytes(kLargeSize, 11);
  const QString largePath = root.filePath(u"video.mp4"_qs);
  ASSERT_TRUE(WriteFileBytes(largePath, large));
  const std::optional<DataLineItem> video = PhoneSends(9002, largePath);
  ASSERT_TRUE(video);
  window->ReceiveFile(*video);
  ASSERT_EQ(host->downloads.size(), 2U);
  const QString partial = OfflinePartialPath(*host->downloads.back());
  ASSERT_TRUE(WaitUntil([&] { return QFileInfo(partial).size() > 0; }, kTransferMs));
  window->Close();
  host->JoinAll();
  EXPECT_EQ(Row("filestate", 9002), kInterrupted);
  const qint64 onDisk = QFileInfo(partial).size();
  ASSERT_GT(onDisk, 0);
  ASSERT_LT(onDisk, kLargeSize);

  // The next opening makes a new window, whose history shows the row and goes on from there.
  window = MakeWindow();
  EXPECT_EQ(Row("filestate", 9002), kRunning);
  EXPECT_GE(Row("filetransize", 9002), onDisk);
  ASSERT_TRUE(WaitUntil([&] { return Row("filestate", 9002) == kDone; }, kTransferMs * 2));
  EXPECT_EQ(ReadFileBytes(folder + u"video.mp4"_qs), large);
  EXPECT_FALSE(QFileInfo::exists(partial));
}

}  // namespace
