// An offline file whose download the receiver's whole program (client/ScriptedClient.h, a
// process of its own) was killed in the middle of, as kill -9 does, and started again on the
// same data folder: alice leaves a file of a few megabytes on the stand-in's offline-file
// server, which sends downloads at a slow line's rate, and offers it to bob. After the restart
// bob's conversation with alice shows the download interrupted with the bytes on disk; "续传"
// goes on from those bytes (the partial file's first bytes are marked after the kill: they
// reach the finished file), and saving it elsewhere keeps one partial file, at the new place,
// whatever name the user picks. Nothing partial is left once the file is whole; a download
// that can never go on (its partial file gone or longer than the file, or the file no longer
// on the server) shows failed, once.

#include <gtest/gtest.h>
#include <netinet/in.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "ByteOrder.h"
#include "ClientProcess.h"
#include "Md5.h"
#include "OfflineFileThreads.h"
#include "ServiceTestClient.h"
#include "SkinTestSupport.h"
#include "StandinProcess.h"
#include "TestSupport.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kFileId = 4242;
constexpr const char* kBobAccount = "bob@demo.pelquardo";
constexpr int kReadyMs = 120000;
constexpr int kAnswerMs = 60000;
// The download is sent at 1 MiB a second; bob is killed once a quarter of a megabyte is on
// disk, long before the 3 MiB are.
constexpr std::uint64_t kRate = 1u << 20;
constexpr qint64 kFileSize = 3 << 20;
constexpr qint64 kKilledAfter = 256 << 10;
const QByteArray kMark = "MARKED AFTER THE KILL";
// What the partial file's name adds to the target's: the sender and the file id.
const QString kPartialTail = QStringLiteral(".1001-4242.part");

// The item states of the file list the checks meet.
constexpr int kOffered = 0;
constexpr int kRunning = 1;
constexpr int kDone = 2;
constexpr int kFailed = 4;
constexpr int kPaused = 7;
constexpr int kInterrupted = 8;

// The words of a card the checks press.
constexpr int kAccept = 0;
constexpr int kCancel = 3;
constexpr int kResume = 9;
constexpr int kSaveElsewhere = 10;

struct FileRow {
  int state = -1;
  qint64 bytesDone = 0;
  qint64 size = 0;
  QString path;
  QString status;
};

QByteArray RandomBytes(qint64 size, unsigned seed) {
  std::mt19937 random(seed);
  QByteArray bytes(size, 0);
  for (char& byte : bytes)
    byte = static_cast<char>(random());
  return bytes;
}

class InterruptedDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    service = std::make_unique<StandinProcess>(
        root.filePath(QStringLiteral("directory.db")).toStdString(),
        std::vector<std::string>{"--offline-file-rate", std::to_string(kRate)});
    ASSERT_TRUE(service->Started());
    bytes = RandomBytes(kFileSize, 42);
    const QString source = root.filePath(QStringLiteral("report.bin"));
    ASSERT_TRUE(WriteFileBytes(source, bytes));
    // alice leaves the file on the offline-file server for bob.
    SessionRecord upload;
    upload.ownId = kAlice;
    upload.fileId = kFileId;
    upload.size = static_cast<std::uint64_t>(kFileSize);
    upload.path = source;
    upload.receivers = {kBob};
    upload.computeMd5 = true;
    FileServerLogin login;
    login.server = {INADDR_LOOPBACK, service->OfflineFilePort()};
    login.account = QStringLiteral("alice@demo.pelquardo");
    Md5HexUtf8(QStringLiteral("demo1234"), login.digest);
    login.online = true;
    RunOfflineFileSend(upload, login);
    ASSERT_EQ(
        QFileInfo(root.filePath(QStringLiteral("directory.db.files/offline/1001_4242"))).size(),
        kFileSize)
        << "the offline-file server does not hold the file";
  }

  // bob's whole client on his data folder, signed in with alice's conversation open.
  std::unique_ptr<ClientProcess> StartBob() const {
    const QString program = qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                            QStringLiteral("/tests/integration/pq_scripted_client");
    auto client = std::make_unique<ClientProcess>(
        program, QStringList{QLatin1String(kBobAccount), QString::number(kAlice), root.path()},
        root.filePath(QStringLiteral("bob")), service->RoutePort(), QStringLiteral("demo1234"));
    if (!client->Started() || !client->WaitFor("ready", -1, kReadyMs)) return nullptr;
    return client;
  }

  // alice's offline file (41) reaches bob's session.
  bool OfferToBob() const {
    std::vector<std::uint8_t> body(12 + 1044, 0);
    StoreU32BE(body.data(), 0x71000000);
    StoreU32BE(body.data() + 4, kFileId);
    StoreU32BE(body.data() + 8, 1700000000);
    const std::uint32_t fields[] = {kAlice, kBob, kFileId, 0,
                                    static_cast<std::uint32_t>(kFileSize)};
    for (std::size_t i = 0; i < 5; ++i)
      StoreU32BE(body.data() + 12 + 4 * i, fields[i]);
    const std::string name = "report.bin";
    std::copy(name.begin(), name.end(), body.begin() + 32);
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char*>(body.data()), static_cast<qsizetype>(body.size()))
            .toHex();
    return HookCommand(service->PhonePort(),
                       std::string("push ") + kBobAccount + " 41 " + hex.toStdString()) == "ok 1";
  }

  // The items of bob's conversation with alice by file id.
  static std::map<std::uint32_t, FileRow> Files(ClientProcess& client) {
    std::map<std::uint32_t, FileRow> rows;
    const auto lines = client.Ask("files", "file", kAnswerMs);
    if (!lines) {
      ADD_FAILURE() << "no file list: " << qPrintable(client.LastFailure());
      return rows;
    }
    for (const QList<QByteArray>& words : *lines) {
      FileRow& row = rows[words.value(0).toUInt()];
      row.state = words.value(1).toInt();
      row.bytesDone = words.value(2).toLongLong();
      row.size = words.value(3).toLongLong();
      row.path = QString::fromUtf8(QByteArray::fromPercentEncoding(words.value(4)));
      row.status = QString::fromUtf8(QByteArray::fromPercentEncoding(words.value(5)));
    }
    return rows;
  }

  // The item of the file once it is in the state (an empty row when it never got there).
  static FileRow WhenInState(ClientProcess& client, int state, int timeoutMs = kAnswerMs) {
    FileRow row;
    const bool reached = WaitUntil(
        [&] {
          row = Files(client)[kFileId];
          return row.state == state;
        },
        timeoutMs);
    EXPECT_TRUE(reached) << "the file is in state " << row.state << ", not " << state;
    return reached ? row : FileRow{};
  }

  static bool Press(ClientProcess& client, int word) {
    return client
        .Ask("button " + QByteArray::number(kFileId) + ' ' + QByteArray::number(word), "button",
             kAnswerMs)
        .has_value();
  }

  // Kills bob once the partial file holds a quarter of a megabyte: its size then.
  static qint64 KillWhenPartial(std::unique_ptr<ClientProcess>& client, const QString& partial) {
    const bool reached =
        WaitUntil([&] { return QFileInfo(partial).size() >= kKilledAfter; }, kAnswerMs);
    client->Kill();
    client.reset();
    EXPECT_TRUE(reached) << "nothing arrived in " << partial.toStdString();
    const qint64 held = QFileInfo(partial).size();
    EXPECT_LT(held, kFileSize) << "the download ended before the kill";
    return held;
  }

  // The partial files below the folder, one a line.
  static std::string Partials(const QString& folder) {
    QStringList found;
    QDirIterator files(folder, {QStringLiteral("*.part")}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
      found << files.next();
    return found.join(u'\n').toStdString();
  }

  // The current window of bob drawn, written for review and read back.
  QImage Grab(ClientProcess& client, const QString& name) const {
    const QString path = root.filePath(name + QStringLiteral(".png"));
    const bool grabbed =
        client.Ask("grab " + path.toUtf8().toPercentEncoding(), "grab", kAnswerMs).has_value();
    EXPECT_TRUE(grabbed);
    QImage image(path);
    SaveScreenshot(image, name);
    return image;
  }

  // bob accepts the offer and his program is killed half way: the partial file's path and the
  // bytes it held.
  std::pair<QString, qint64> AcceptAndKill(std::unique_ptr<ClientProcess>& bob) {
    EXPECT_TRUE(OfferToBob());
    const FileRow offered = WhenInState(*bob, kOffered);
    EXPECT_TRUE(Press(*bob, kAccept));
    const FileRow running = WhenInState(*bob, kRunning);
    const QString partial = running.path + kPartialTail;
    EXPECT_FALSE(offered.path.isEmpty());
    return {partial, KillWhenPartial(bob, partial)};
  }

  QTemporaryDir root;
  std::unique_ptr<StandinProcess> service;
  QByteArray bytes;
};

}  // namespace

// After the restart the download is shown interrupted with the bytes on disk; "续传" goes on
// from them and the file takes its name once whole.
TEST_F(InterruptedDownload, IsShownAtTheNextSignInAndGoesOnFromTheBytesOnDisk) {
  auto bob = StartBob();
  ASSERT_TRUE(bob) << "bob did not sign in; see " << qPrintable(root.path());
  const auto [partial, held] = AcceptAndKill(bob);
  ASSERT_GE(held, kKilledAfter);
  const QString target = partial.left(partial.size() - kPartialTail.size());
  EXPECT_FALSE(QFileInfo::exists(target));
  // The bytes on disk, marked: a download that goes on from them keeps the mark.
  QFile file(partial);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_EQ(file.write(kMark), kMark.size());
  file.close();

  bob = StartBob();
  ASSERT_TRUE(bob) << "bob did not sign in again; see " << qPrintable(root.path());
  const FileRow shown = WhenInState(*bob, kInterrupted);
  EXPECT_EQ(shown.bytesDone, held);
  EXPECT_EQ(shown.size, kFileSize);
  EXPECT_EQ(shown.path, target);
  EXPECT_EQ(shown.status, QStringLiteral("离线文件接收中断"));
  const QImage interrupted = Grab(*bob, QStringLiteral("interrupted_download_after_restart"));
  EXPECT_FALSE(interrupted.isNull());

  ASSERT_TRUE(Press(*bob, kResume));
  const FileRow done = WhenInState(*bob, kDone);
  EXPECT_EQ(done.path, target);
  QByteArray expected = bytes;
  expected.replace(0, kMark.size(), kMark);
  EXPECT_TRUE(ReadFileBytes(target) == expected) << "the download did not go on from the disk";
  EXPECT_EQ(Partials(root.path()), "");
  bob.reset();

  // Whole, it is not offered again.
  bob = StartBob();
  ASSERT_TRUE(bob);
  EXPECT_EQ(Files(*bob).count(kFileId), 0u);
}

// Paused and saved elsewhere under a name of the user's, the download keeps one partial file,
// at the new place; killed there and started again, it goes on from that file to the chosen
// name, and nothing partial is left anywhere.
TEST_F(InterruptedDownload, SavedElsewhereKeepsOnePartialFileAtTheChosenPlace) {
  auto bob = StartBob();
  ASSERT_TRUE(bob) << "bob did not sign in; see " << qPrintable(root.path());
  ASSERT_TRUE(OfferToBob());
  WhenInState(*bob, kOffered);
  ASSERT_TRUE(Press(*bob, kAccept));
  const QString firstTarget = WhenInState(*bob, kRunning).path;
  const QString first = firstTarget + kPartialTail;
  ASSERT_TRUE(WaitUntil([&] { return QFileInfo(first).size() > 0; }, kAnswerMs));
  ASSERT_TRUE(Press(*bob, kCancel));
  WhenInState(*bob, kPaused);
  const QString chosen = root.filePath(QStringLiteral("elsewhere/chosen.bin"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(chosen).path()));
  ASSERT_TRUE(bob->Ask("saveas " + chosen.toUtf8().toPercentEncoding(), "saveas", kAnswerMs));
  ASSERT_TRUE(Press(*bob, kSaveElsewhere));
  EXPECT_FALSE(QFileInfo::exists(first)) << "the first partial file was left behind";
  const QString second = chosen + kPartialTail;
  const qint64 held = KillWhenPartial(bob, second);
  EXPECT_EQ(Partials(root.path()), second.toStdString());

  bob = StartBob();
  ASSERT_TRUE(bob) << "bob did not sign in again; see " << qPrintable(root.path());
  const FileRow shown = WhenInState(*bob, kInterrupted);
  EXPECT_EQ(shown.path, chosen);
  EXPECT_EQ(shown.bytesDone, held);
  ASSERT_TRUE(Press(*bob, kResume));
  EXPECT_EQ(WhenInState(*bob, kDone).path, chosen);
  EXPECT_TRUE(ReadFileBytes(chosen) == bytes);
  EXPECT_EQ(Partials(root.path()), "");
  EXPECT_FALSE(QFileInfo::exists(firstTarget));
}

// A partial file gone, or grown beyond the file, while the program was not running: the
// download is shown failed at the next sign-in, nothing partial is left, and it is not offered
// again after that.
TEST_F(InterruptedDownload, WhosePartialFileCannotLeadToTheFileIsShownFailedOnce) {
  struct Case {
    const char* name;
    bool remove;  // else the partial file grows beyond the file
  };
  for (const Case& c : {Case{"gone", true}, Case{"longer than the file", false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QDir(root.filePath(QStringLiteral("bob"))).removeRecursively());
    auto bob = StartBob();
    ASSERT_TRUE(bob) << "bob did not sign in; see " << qPrintable(root.path());
    const auto [partial, held] = AcceptAndKill(bob);
    ASSERT_GE(held, kKilledAfter);
    if (c.remove) {
      ASSERT_TRUE(QFile::remove(partial));
    } else {
      ASSERT_TRUE(WriteFileBytes(partial, bytes + "more than the file"));
    }

    bob = StartBob();
    ASSERT_TRUE(bob) << "bob did not sign in again; see " << qPrintable(root.path());
    const FileRow shown = WhenInState(*bob, kFailed);
    EXPECT_EQ(shown.status, QStringLiteral("文件接收失败"));
    EXPECT_EQ(Partials(root.path()), "");
    if (c.remove) Grab(*bob, QStringLiteral("interrupted_download_partial_gone"));
    bob.reset();

    bob = StartBob();
    ASSERT_TRUE(bob);
    EXPECT_EQ(Files(*bob).count(kFileId), 0u);
  }
}

// The server no longer holds the file when the download would go on (it answers as for an
// expired file): "续传" shows the failure, the partial file goes, and the download is not
// offered again.
TEST_F(InterruptedDownload, WhoseFileTheServerNoLongerHoldsShowsItExpired) {
  auto bob = StartBob();
  ASSERT_TRUE(bob) << "bob did not sign in; see " << qPrintable(root.path());
  const auto [partial, held] = AcceptAndKill(bob);
  ASSERT_GE(held, kKilledAfter);
  // Started again, the service has forgotten the files it held.
  service.reset();
  service =
      std::make_unique<StandinProcess>(root.filePath(QStringLiteral("directory.db")).toStdString());
  ASSERT_TRUE(service->Started());

  bob = StartBob();
  ASSERT_TRUE(bob) << "bob did not sign in again; see " << qPrintable(root.path());
  WhenInState(*bob, kInterrupted);
  ASSERT_TRUE(Press(*bob, kResume));
  const FileRow failed = WhenInState(*bob, kFailed);
  EXPECT_EQ(failed.status, QStringLiteral("离线文件已过期"));
  EXPECT_EQ(Partials(root.path()), "");
  Grab(*bob, QStringLiteral("interrupted_download_expired"));
  bob.reset();

  bob = StartBob();
  ASSERT_TRUE(bob);
  EXPECT_EQ(Files(*bob).count(kFileId), 0u);
}
