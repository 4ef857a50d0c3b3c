// The personal profile between two whole clients (client/ScriptedClient.h) on the stand-in
// service: alice's new signature, saved through her own profile frame, is stored by the
// service for her alone and reaches bob with his contact list; her custom picture uploads
// small then big, lands in the service's avatar table and in her own avatar folder, and a file
// that is no picture is refused.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include "ClientProcess.h"
#include "StandinProcess.h"
#include "TestSupport.h"

namespace {

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;
constexpr int kReadyMs = 180000;
constexpr int kAnswerMs = 60000;

class ProfileExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    service = std::make_unique<StandinProcess>(
        root.filePath(QStringLiteral("directory.db")).toStdString());
    ASSERT_TRUE(service->Started());
  }
  std::unique_ptr<ClientProcess> Start(const char* name, std::int32_t peer) {
    const QString program = qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                            QStringLiteral("/tests/integration/pq_scripted_client");
    auto client = std::make_unique<ClientProcess>(
        program,
        QStringList{QStringLiteral("%1@demo.pelquardo").arg(QLatin1String(name)),
                    QString::number(peer), root.path()},
        root.filePath(QLatin1String(name)), service->RoutePort(), QStringLiteral("demo1234"));
    if (!client->Started() || !client->WaitFor("ready", -1, kReadyMs)) return nullptr;
    return client;
  }
  // One number or text of the service's directory (a plain SQLite file), or "<none>".
  QString DirectoryValue(const std::string& sql) {
    QString value = QStringLiteral("<none>");
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(root.filePath(QStringLiteral("directory.db")));
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 2000);
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
          sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
  }
  // The file of that name in an avatar folder below the client's folder, or empty.
  QString AvatarFile(const char* client, const QString& name) {
    QDirIterator files(root.filePath(QLatin1String(client)), {name}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      if (files.fileInfo().dir().dirName() == u"avatar") return path;
    }
    return QString();
  }
  static QString Signature(ClientProcess& client, std::int32_t id) {
    const auto answer = client.Ask("signature " + QByteArray::number(id), "signature", kAnswerMs);
    if (!answer || answer->isEmpty()) return QStringLiteral("<no answer>");
    return QString::fromUtf8(QByteArray::fromPercentEncoding(answer->front().value(0)));
  }

  QTemporaryDir root;
  std::unique_ptr<StandinProcess> service;
};

TEST_F(ProfileExchange, ASignatureReachesTheColleagueAndAPictureUploads) {
  std::unique_ptr<ClientProcess> alice = Start("alice", kBob);
  ASSERT_TRUE(alice) << qPrintable(root.path());
  const QString signature = QStringLiteral("新的签名 #7");
  ASSERT_TRUE(alice->Ask("profile " + signature.toUtf8().toPercentEncoding(), "x", kAnswerMs))
      << qPrintable(alice->LastFailure());
  ASSERT_TRUE(WaitUntil(
      [&] {
        return DirectoryValue("SELECT signature FROM person_detail WHERE person_id=1001") ==
               signature;
      },
      kAnswerMs));
  EXPECT_EQ(DirectoryValue("SELECT count(*) FROM person_detail WHERE person_id<>1001"), u"0");

  // Bob's sign-in brings the contact list with alice's new signature.
  std::unique_ptr<ClientProcess> bob = Start("bob", kAlice);
  ASSERT_TRUE(bob);
  EXPECT_TRUE(WaitUntil([&] { return Signature(*bob, kAlice) == signature; }, kAnswerMs))
      << qPrintable(Signature(*bob, kAlice));
  EXPECT_EQ(Signature(*alice, kAlice), signature);

  // A file that is no picture is refused; a picture uploads small then big.
  const QString fake = root.filePath(QStringLiteral("fake.png"));
  ASSERT_TRUE(WriteFileBytes(fake, QByteArray("no picture here")));
  EXPECT_FALSE(alice->Ask("avatar " + fake.toUtf8().toPercentEncoding(), "x", kAnswerMs));
  // The command ended with its refusal: the user was told why, and the chooser had no picture
  // to confirm (a box left open would hold the next command inside it, on the same frame).
  EXPECT_EQ(alice->LastFailure(), QStringLiteral("failed avatar"));
  for (const QString& text :
       {QStringLiteral("不是有效的图片文件，请重新选择！"), QStringLiteral("请选择一张图片！")}) {
    const auto told = alice->WaitFor("told", -1, kAnswerMs);
    ASSERT_TRUE(told) << qPrintable(text);
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(told->value(0))), text);
  }
  EXPECT_EQ(DirectoryValue("SELECT count(*) FROM avatar WHERE user_id=1001"), u"0");
  QImage picture(90, 90, QImage::Format_RGB32);
  picture.fill(QColor(200, 40, 40));
  const QString photo = root.filePath(QStringLiteral("photo.png"));
  ASSERT_TRUE(picture.save(photo));
  ASSERT_TRUE(alice->Ask("avatar " + photo.toUtf8().toPercentEncoding(), "x", kAnswerMs))
      << qPrintable(alice->LastFailure());
  EXPECT_TRUE(WaitUntil(
      [&] { return DirectoryValue("SELECT count(*) FROM avatar WHERE user_id=1001") == u"2"; },
      kAnswerMs));
  const QString small = AvatarFile("alice", QStringLiteral("avatar_1001"));
  const QString big = AvatarFile("alice", QStringLiteral("avatar_1001_big"));
  ASSERT_FALSE(small.isEmpty());
  ASSERT_FALSE(big.isEmpty());
  EXPECT_EQ(QImage(small).size(), QSize(60, 60));
  EXPECT_EQ(QImage(big).size(), QSize(100, 100));
  EXPECT_TRUE(WaitUntil(
      [&] {
        return DirectoryValue("SELECT avatar FROM person_detail WHERE person_id=1001") == u"10000";
      },
      kAnswerMs));
}

}  // namespace
