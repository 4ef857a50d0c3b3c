// Two clients exchange chat pictures through the stand-in's attachment server, each with its
// own file table, queues and workers as the program has them: what one queues arrives
// byte-identical at the other and is announced to the message views, and the file tables are
// empty afterwards. The client's answers to the server's codes, resumed and repaired
// downloads, and who may fetch what.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <random>

#include "Attachment.h"
#include "AttachmentRecvThread.h"
#include "AttachmentSendThread.h"
#include "AttachmentTransfers.h"
#include "AudioThread.h"
#include "ConnectionMessages.h"
#include "FileDb.h"
#include "Md5.h"
#include "RecordingWindow.h"
#include "Sqlite.h"
#include "StandinProcess.h"
#include "TestSupport.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kCarol = 1003;

QByteArray RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  QByteArray bytes(static_cast<qsizetype>(size), 0);
  for (char& c : bytes)
    c = static_cast<char>(random());
  return bytes;
}

QString Digest(const QString& password) {
  QString digest;
  Md5HexUtf8(password, digest);
  return digest;
}

// One client's attachment side: its file table, queues and (when started) workers.
class Client {
 public:
  // clock: the wall clock of the client's download queue.
  Client(const StandinProcess& service, const QString& account,
         AttachmentClock clock = AttachmentNow)
      : m_downloads(std::move(clock)) {
    m_login.server = {INADDR_LOOPBACK, service.AttachmentPort()};
    m_login.account = account;
    m_login.digest = Digest("demo1234");
    m_login.online = true;
    QDir().mkpath(Folder() + "/recvpic");
    CSqlite db;
    EXPECT_EQ(db.Open(Folder() + "/file.db"), 0);
    EXPECT_EQ(db.Execute("CREATE TABLE file (filename TEXT, downtype INTEGER, filetype INTEGER, "
                         "addtime INTEGER, tostring TEXT)"),
              0);
  }
  ~Client() { StopWorkers(); }

  AttachmentWorkerSetup Setup() {
    return AttachmentWorkerSetup{m_files, m_downloads, m_uploads, [this] { return m_login; }};
  }
  void StartWorkers() {
    m_workers = AttachmentTransfers(Setup()).MakeWorkers();
    for (const auto& worker : m_workers)
      worker->Start();
  }
  // How long stopping took.
  std::chrono::milliseconds StopWorkers() {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& worker : m_workers)
      worker->StopAndWait();
    m_workers.clear();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
  }
  int Rows() {
    CSqlite db;
    EXPECT_EQ(db.Open(Folder() + "/file.db"), 0);
    EXPECT_EQ(db.ExecuteQuery("select count(*) from file"), 0);
    EXPECT_EQ(db.NextRow(), 0);
    return db.GetIntAt(0);
  }
  QString Folder() const { return m_dir.path(); }
  CFileDb& Files() { return m_files; }
  CAttachmentSendList& Uploads() { return m_uploads; }
  CAttachmentRecvList& Downloads() { return m_downloads; }
  const FileServerLogin& Login() const { return m_login; }

 private:
  QTemporaryDir m_dir;
  FileServerLogin m_login;
  CFileDb m_files{m_dir.path() + "/file.db"};
  CAttachmentRecvList m_downloads;
  CAttachmentSendList m_uploads;
  std::vector<std::unique_ptr<CThread>> m_workers;
};

// A connected and logged-in attachment client of an account.
std::unique_ptr<CAttachment> SignedIn(const StandinProcess& service, const QString& account,
                                      const QString& password = "demo1234") {
  auto attachment = std::make_unique<CAttachment>();
  if (attachment->Connect("127.0.0.1", service.AttachmentPort()) != 0) return nullptr;
  if (attachment->Login(account, Digest(password), CAttachment::kClientCode) != 0) return nullptr;
  return attachment;
}

class AttachmentExchange : public ::testing::Test {
 protected:
  std::unique_ptr<StandinProcess> Service(const std::vector<std::string>& extra = {}) {
    auto service =
        std::make_unique<StandinProcess>((m_dir.path() + "/service.db").toStdString(), extra);
    EXPECT_TRUE(service->Started());
    return service;
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.path() + "/" + name;
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }
  QTemporaryDir m_dir;
};

TEST_F(AttachmentExchange, FiftyPicturesArriveAnnouncedAndLeaveNoRows) {
  const auto service = Service();
  ASSERT_TRUE(service->Started());
  Client alice(*service, "alice@demo.pelquardo");
  Client bob(*service, "bob@demo.pelquardo");
  CRecordingWindow view;
  QStringList announced;
  view.Accept(kMsgPictureFetched, [&](RecordedMessage& record, WPARAM, LPARAM lParam) {
    record.text = *kMsgPictureFetched.Take(lParam);
    announced << record.text;
  });
  RegisterClipWindow(view.GetSafeHwnd());

  // Signed in first (the file tables are loaded, the workers wait), then the pictures are sent
  // and received: the first downloads find nothing yet and are tried again.
  bob.StartWorkers();
  alice.StartWorkers();
  constexpr int kPictures = 50;
  AttachmentTransfers sending(alice.Setup());
  AttachmentTransfers receiving(bob.Setup());
  std::vector<QByteArray> pictures;
  for (int i = 0; i < kPictures; ++i) {
    pictures.push_back(RandomBytes(50 * 1000 + static_cast<std::size_t>(i), 100 + i));
    const auto id = static_cast<std::uint32_t>(7000 + i);
    const QString path = alice.Folder() + QStringLiteral("/sent'%1.png").arg(i);
    ASSERT_TRUE(WriteFileBytes(path, pictures.back()));
    PictureUpload upload;
    upload.receivers = {htonl(kBob)};
    upload.pictureId = id;
    upload.localPath = path;
    upload.senderId = kAlice;
    // Recorded, then queued, as the connection code does.
    sending.RecordFile(path, 2, 0, 0, QStringLiteral("%1,%2,%3").arg(kAlice).arg(id).arg(kBob));
    sending.QueueUpload(upload);
    const QString target = bob.Folder() + QStringLiteral("/recvpic/%1_%2").arg(kAlice).arg(id);
    receiving.RecordFile(target, 1, 0, 0, QString());
    receiving.QueueDownload({kAlice, id, 1, target});
  }
  EXPECT_TRUE(WaitUntil([&] { return announced.size() >= kPictures; }, 120000)) << announced.size();
  EXPECT_EQ(announced.size(), kPictures) << "each picture announced once";
  UnregisterClipWindow(view.GetSafeHwnd());
  for (int i = 0; i < kPictures; ++i) {
    const QString target =
        bob.Folder() + QStringLiteral("/recvpic/%1_%2").arg(kAlice).arg(7000 + i);
    EXPECT_EQ(ReadFileBytes(target), pictures[static_cast<std::size_t>(i)]) << i;
    EXPECT_TRUE(announced.contains(target)) << i;
    EXPECT_EQ(bob.Files().Find(target), 0);
  }
  EXPECT_TRUE(WaitUntil([&] { return alice.Rows() == 0; }));
  EXPECT_EQ(bob.Rows(), 0);
  // Quitting: both workers of each client end within a second.
  EXPECT_LT(alice.StopWorkers().count(), 1000);
  EXPECT_LT(bob.StopWorkers().count(), 1000);
}

// The pictures a message view was told about, with whether each arrived (wParam 1).
class AnnouncedPictures {
 public:
  AnnouncedPictures() {
    m_view.Accept(kMsgPictureFetched, [this](RecordedMessage& record, WPARAM done, LPARAM path) {
      record.text = *kMsgPictureFetched.Take(path);
      m_announced[record.text] = done == 1;
    });
    RegisterClipWindow(m_view.GetSafeHwnd());
  }
  ~AnnouncedPictures() { UnregisterClipWindow(m_view.GetSafeHwnd()); }
  std::optional<bool> Arrived(const QString& path) const {
    const auto found = m_announced.find(path);
    return found == m_announced.end() ? std::nullopt : std::optional<bool>(found->second);
  }

 private:
  CRecordingWindow m_view;
  std::map<QString, bool> m_announced;
};

// A picture asked for before its sender's upload ended comes moments after the upload, not
// after the pauses of other failures: the receiver's wall clock stands still here, so only
// the short waits after "the server does not hold the file" can bring it.
TEST_F(AttachmentExchange, APictureAskedForBeforeItsUploadEndedComesSoonAfterIt) {
  const auto service = Service();
  ASSERT_TRUE(service->Started());
  Client bob(*service, "bob@demo.pelquardo", [] { return 1'700'000'000u; });
  AnnouncedPictures announced;
  auto alice = SignedIn(*service, "alice@demo.pelquardo");
  ASSERT_TRUE(alice);
  const std::vector<std::uint32_t> toBob{htonl(kBob)};
  const QByteArray early = RandomBytes(20000, 3);
  const QByteArray late = RandomBytes(20000, 4);
  ASSERT_EQ(alice->SendFile(toBob, Write("early.png", early), 4, kAlice, 1), 0);
  AttachmentTransfers receiving(bob.Setup());
  const QString absent = bob.Folder() + QStringLiteral("/recvpic/%1_5").arg(kAlice);
  const QString present = bob.Folder() + QStringLiteral("/recvpic/%1_4").arg(kAlice);
  for (const auto& [target, id] : {std::pair{absent, 5u}, std::pair{present, 4u}}) {
    receiving.RecordFile(target, 1, 0, 0, QString());
    receiving.QueueDownload({kAlice, id, 1, target});
  }
  bob.StartWorkers();
  // The worker takes them in order: once picture 4 has come, picture 5 was asked for first and
  // the server did not hold it.
  ASSERT_TRUE(WaitUntil([&] { return announced.Arrived(present).has_value(); }));
  EXPECT_EQ(ReadFileBytes(present), early);
  EXPECT_FALSE(announced.Arrived(absent).has_value());
  ASSERT_EQ(alice->SendFile(toBob, Write("late.png", late), 5, kAlice, 1), 0);
  ASSERT_TRUE(WaitUntil([&] { return announced.Arrived(absent).has_value(); }));
  EXPECT_EQ(announced.Arrived(absent), std::optional<bool>(true));
  EXPECT_EQ(ReadFileBytes(absent), late);
  EXPECT_EQ(bob.Files().Find(absent), 0);
}

// A picture that never comes is given up after its last try: the file table says so and the
// message views are told that it failed (they show the missing picture).
TEST_F(AttachmentExchange, APictureThatNeverComesIsShownAsFailedAfterItsLastTry) {
  const auto service = Service();
  ASSERT_TRUE(service->Started());
  std::atomic<std::uint32_t> now{1'700'000'000u};
  Client bob(*service, "bob@demo.pelquardo", [&now] { return now.load(); });
  AnnouncedPictures announced;
  AttachmentTransfers receiving(bob.Setup());
  const QString target = bob.Folder() + QStringLiteral("/recvpic/%1_9").arg(kAlice);
  receiving.RecordFile(target, 1, 0, 0, QString());
  AttachmentRecvEntry worn;
  worn.item = AttachmentItem{kAlice, 9, 1, target};
  worn.tries = CAttachmentRecvList::kMaxTries - 3;  // two short waits are left
  ASSERT_TRUE(bob.Downloads().Retry(worn));
  now += 1000;  // past its pause
  bob.StartWorkers();
  ASSERT_TRUE(WaitUntil([&] { return announced.Arrived(target).has_value(); }));
  EXPECT_EQ(announced.Arrived(target), std::optional<bool>(false));
  EXPECT_EQ(bob.Files().Find(target), CFileDb::kDownloadGivenUp);
  EXPECT_EQ(bob.Downloads().Size(), 0u);
  EXPECT_EQ(bob.Rows(), 1) << "the row stays for the next sign-in";
}

TEST_F(AttachmentExchange, FinalFailuresAreGivenUpAndNotRetried) {
  const auto service = Service({"--attachment-limit", "1000"});
  ASSERT_TRUE(service->Started());
  Client alice(*service, "alice@demo.pelquardo");
  alice.StartWorkers();
  AttachmentTransfers sending(alice.Setup());
  const QString gone = alice.Folder() + "/gone.png";
  const QString large = alice.Folder() + "/large.png";
  ASSERT_TRUE(WriteFileBytes(large, RandomBytes(2000, 1)));
  for (const auto& [path, id] : {std::pair{gone, 1u}, std::pair{large, 2u}}) {
    PictureUpload upload;
    upload.receivers = {htonl(kBob)};
    upload.pictureId = id;
    upload.localPath = path;
    upload.senderId = kAlice;
    sending.RecordFile(path, 2, 0, 0, QStringLiteral("%1,%2,%3").arg(kAlice).arg(id).arg(kBob));
    sending.QueueUpload(upload);
  }
  EXPECT_TRUE(WaitUntil([&] {
    return alice.Files().Find(gone) == CFileDb::kUploadGivenUp &&
           alice.Files().Find(large) == CFileDb::kUploadGivenUp;
  }));
  EXPECT_EQ(alice.Uploads().Size(), 0u) << "not queued again";
  EXPECT_EQ(alice.Rows(), 2) << "the rows stay, marked given up";
}

TEST_F(AttachmentExchange, AnswersOfTheServer) {
  const auto service = Service({"--attachment-limit", "100000"});
  ASSERT_TRUE(service->Started());
  const QByteArray picture = RandomBytes(30000, 7);
  const QString path = Write("picture.png", picture);
  const std::vector<std::uint32_t> toBob{htonl(kBob)};

  auto anonymous = std::make_unique<CAttachment>();
  ASSERT_EQ(anonymous->Connect("127.0.0.1", service->AttachmentPort()), 0);
  EXPECT_EQ(anonymous->Login("alice@demo.pelquardo", Digest("wrong"), 9), 1);
  EXPECT_EQ(CAttachment().Connect("127.0.0.1", FreePort()), 1) << "1 when not connected";

  auto alice = SignedIn(*service, "alice@demo.pelquardo");
  auto bob = SignedIn(*service, "bob@demo.pelquardo");
  auto carol = SignedIn(*service, "carol@demo.pelquardo");
  ASSERT_TRUE(alice && bob && carol);
  const QString target = m_dir.path() + "/bob_1001_5";
  EXPECT_EQ(bob->RecvFile(kAlice, 5, target), 1) << "not uploaded yet";
  EXPECT_EQ(bob->SendFile(toBob, path, 5, kAlice, 1), 10) << "only the owner uploads";
  EXPECT_EQ(alice->SendFile(toBob, Write("big.png", RandomBytes(100001, 8)), 6, kAlice, 1), 2);
  EXPECT_EQ(alice->SendFile(toBob, m_dir.path() + "/none.png", 5, kAlice, 1),
            CAttachment::kFileMissing);
  EXPECT_EQ(alice->SendFile(toBob, path, 5, kAlice, 1), 0);
  EXPECT_EQ(alice->SendFile(toBob, path, 5, kAlice, 1), 0) << "already held whole (5)";
  EXPECT_EQ(alice->SendFile(toBob, Write("other.png", RandomBytes(30000, 9)), 5, kAlice, 1), 3)
      << "another file under the same key";
  EXPECT_EQ(carol->RecvFile(kAlice, 5, m_dir.path() + "/carol"), 10) << "not a receiver";

  struct Case {
    const char* name;
    QByteArray onDisk;  // before the download
    int first;          // the first attempt's result; then a second attempt completes
  };
  for (const Case& c :
       {Case{"new", {}, 0}, Case{"resumed", picture.left(12345), 0}, Case{"complete", picture, 0},
        Case{"longer than the file", picture + "tail", 2}}) {
    ASSERT_TRUE(WriteFileBytes(target, c.onDisk));
    EXPECT_EQ(bob->RecvFile(kAlice, 5, target), c.first) << c.name;
    if (c.first != 0) {
      EXPECT_EQ(bob->RecvFile(kAlice, 5, target), 0) << c.name;
    }
    EXPECT_EQ(ReadFileBytes(target), picture) << c.name;
  }

  // A feed picture (kind 7, no receivers) is fetched by the organisation's members.
  EXPECT_EQ(alice->SendFile({}, path, 8, kAlice, 7), 0);
  EXPECT_EQ(carol->RecvFile(kAlice, 8, m_dir.path() + "/feed"), 0);
  EXPECT_EQ(ReadFileBytes(m_dir.path() + "/feed"), picture);
}

}  // namespace
