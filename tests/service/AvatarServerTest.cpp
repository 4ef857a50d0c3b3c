// Pictures uploaded through the login server (39, 127, pushed as 38) and fetched through the
// avatar server by the client's avatar thread.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <ctime>
#include <string>

#include "AvatarServer.h"
#include "AvatarTable.h"
#include "AvatarThread.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "InProcessService.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "RawSession.h"
#include "ServiceTestClient.h"
#include "SessionPaths.h"
#include "SocketIo.h"
#include "TestSupport.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kCarol = 1003;

std::vector<std::uint8_t> Upload(const std::string& picture) {
  std::vector<std::uint8_t> body(4);
  StoreU32BE(body.data(), static_cast<std::uint32_t>(picture.size()));
  body.insert(body.end(), picture.begin(), picture.end());
  return body;
}

// The records posted since the last call (the main window does not run here).
std::vector<PostRecord> TakePosts() {
  constexpr UINT kSentinel = WM_USER + 9999;
  PostToWindow(HWND{}, kSentinel);
  std::atomic<bool> stop{false};
  std::vector<PostRecord> posts;
  while (auto record = PostQueueTake(stop)) {
    if (record->message == kSentinel) break;
    posts.push_back(std::move(*record));
  }
  return posts;
}

class AvatarServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_avatars = std::make_unique<AvatarServer>(m_service.DirectoryPath());
    m_port = m_avatars->Start(0);
    m_account = SessionPaths::Account();
    SessionPaths::SetAccount(QStringLiteral("bob@demo.pelquardo"));
    TakePosts();
  }
  void TearDown() override {
    SessionPaths::SetAccount(m_account);
    m_avatars->Stop();
  }
  std::uint16_t LoginPort() const { return m_service.LoginPort(); }

  // Runs one avatar thread as bob to its end.
  void SyncAsBob(const std::map<std::uint32_t, std::int32_t>& indexes,
                 const std::string& password = "demo1234") {
    CAvatarThread thread;
    thread.SetLogin(QStringLiteral("bob@demo.pelquardo"),
                    QString::fromStdString(PasswordCredential(password)));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    thread.SetServer(address);
    thread.SetTimeouts(3000, 10);
    thread.m_avatarIndexes = indexes;
    AvatarThreadRunning = true;
    thread.Start();
    ASSERT_TRUE(WaitUntil([&] { return !thread.m_bRunning; }, 15000));
  }
  QString UserFile(const QString& name) const { return SessionPaths::UserFolder() + "/" + name; }
  int SetupTime(const char* section, const char* key) const {
    return ProfileIni::GetInt(UserFile(QStringLiteral("setup.ini")), QString::fromLatin1(section),
                              QString::fromLatin1(key), -1);
  }

  InProcessService m_service;
  ScopedDataFolder m_data;
  std::unique_ptr<AvatarServer> m_avatars;
  std::uint16_t m_port = 0;
  QString m_account;
};

TEST_F(AvatarServerTest, UploadedPicturesArePushedAndFetched) {
  RawSession alice(LoginPort(), "alice@demo.pelquardo");
  RawSession bob(LoginPort(), "bob@demo.pelquardo");
  RawSession carol(LoginPort(), "carol@demo.pelquardo");
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn() && carol.SignedIn());
  // Picture bytes that look like the protocol's own lines are still picture bytes.
  const std::string small =
      std::string("\x89PNG\r\n* avatar get ok\r\n", 24) + std::string(3000, 'x');
  const std::string big(5000, 'B');
  alice.Send(CMDG_AVATAR_UPLOAD, Upload(small));
  const auto pushed = bob.Receive(CMDG_AVATAR_FILE);
  ASSERT_TRUE(pushed);
  ASSERT_EQ(pushed->BodySize(), 8 + small.size());
  EXPECT_EQ(LoadU32BE(pushed->Body()), kAlice);
  EXPECT_EQ(LoadU32BE(pushed->Body() + 4), small.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pushed->Body()) + 8, small.size()), small);
  EXPECT_TRUE(alice.Silent(CMDG_AVATAR_FILE));  // not back to the uploader
  alice.Send(CMDG_BIG_AVATAR_UPLOAD, Upload(big));
  carol.Send(CMDG_AVATAR_UPLOAD, Upload("carol"));
  EXPECT_TRUE(bob.Receive(CMDG_AVATAR_FILE));  // carol's

  // A refused upload: the body does not hold the announced bytes.
  std::vector<std::uint8_t> cut = Upload("abc");
  StoreU32BE(cut.data(), 10);
  alice.Send(CMDG_AVATAR_UPLOAD, cut);
  EXPECT_TRUE(bob.Silent(CMDG_AVATAR_FILE));

  // Carol's picture is not one of her own (index 0): only her time is taken, and a big
  // picture left from before goes.
  QDir().mkpath(UserFile(QStringLiteral("avatar")));
  ASSERT_TRUE(WriteFileBytes(UserFile(QStringLiteral("avatar/avatar_1003_big")), "old"));
  SyncAsBob({{kAlice, CAvatarThread::kOwnPicture}, {kCarol, 0}});

  EXPECT_EQ(ReadFileBytes(UserFile(QStringLiteral("avatar/avatar_1001"))),
            QByteArray::fromStdString(small));
  EXPECT_EQ(ReadFileBytes(UserFile(QStringLiteral("avatar/avatar_1001_big"))),
            QByteArray::fromStdString(big));
  EXPECT_FALSE(QFile::exists(UserFile(QStringLiteral("avatar/avatar_1003"))));
  EXPECT_FALSE(QFile::exists(UserFile(QStringLiteral("avatar/avatar_1003_big"))));
  EXPECT_FALSE(QFile::exists(UserFile(QStringLiteral("avatar/bak_avatar_1001"))));
  const int smallTime = SetupTime("avatar", "time");
  const int bigTime = SetupTime("avatar", "big_time");
  EXPECT_GT(smallTime, 0);
  EXPECT_EQ(bigTime, smallTime);  // the newest change of any size: carol's upload

  std::vector<std::pair<WPARAM, LPARAM>> changed;
  for (const PostRecord& post : TakePosts())
    if (post.message == kMsgAvatarChanged) changed.emplace_back(post.wParam, post.lParam);
  EXPECT_EQ(changed, (std::vector<std::pair<WPARAM, LPARAM>>{{0, kAlice}, {1, kAlice}}));

  // Nothing changed since: nothing is fetched again.
  SyncAsBob({{kAlice, CAvatarThread::kOwnPicture}, {kCarol, 0}});
  EXPECT_TRUE(TakePosts().empty());
  EXPECT_EQ(SetupTime("avatar", "time"), smallTime);
}

// A first picture changes the person's contact row with an update time above every update
// time of the organisation, also where the others' times are ahead of the clock (a bulk import
// stamped them so): a client that holds the newest time and asks since it gets the row.
TEST_F(AvatarServerTest, AFirstPictureIsStampedAboveEveryTimeOfTheOrganisation) {
  const auto ahead = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
  sqlite3* directory = nullptr;
  ASSERT_EQ(sqlite3_open(m_service.DirectoryPath().c_str(), &directory), SQLITE_OK);
  sqlite3_busy_timeout(directory, 5000);
  const auto exec = [&](const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(directory, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  };
  exec("UPDATE person SET update_time=" + std::to_string(ahead));
  exec("UPDATE person SET update_time=1700000000 WHERE id=" + std::to_string(kAlice));
  RawSession alice(LoginPort(), "alice@demo.pelquardo");
  RawSession bob(LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn());
  alice.Send(CMDG_AVATAR_UPLOAD, Upload("alice"));
  ASSERT_TRUE(bob.Receive(CMDG_AVATAR_FILE));  // the upload was taken

  std::int64_t stamped = 0;
  sqlite3_stmt* select = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(directory, "SELECT update_time FROM person WHERE id=?", -1, &select,
                               nullptr),
            SQLITE_OK);
  sqlite3_bind_int64(select, 1, kAlice);
  if (sqlite3_step(select) == SQLITE_ROW) stamped = sqlite3_column_int64(select, 0);
  sqlite3_finalize(select);
  sqlite3_close(directory);
  EXPECT_GT(stamped, ahead);

  // The strictly later rule then finds her with the newest time held.
  std::vector<std::uint8_t> since(4);
  StoreU32BE(since.data(), static_cast<std::uint32_t>(ahead));
  bob.Send(CMDG_CONTACT_LIST_REQUEST, since);
  const auto list = bob.Receive(CMDG_CONTACT_LIST);
  ASSERT_TRUE(list);
  ASSERT_GE(list->BodySize(), 8u);
  EXPECT_EQ(LoadU32BE(list->Body()), 1u);  // one row
  EXPECT_EQ(LoadU32BE(list->Body() + 4), kAlice);
}

TEST_F(AvatarServerTest, TheServerSpeaksOnlyToSignedInClients) {
  TcpTestClient client(m_port);
  const std::string greeting = "connect success\r\n";
  auto read = [&client](std::size_t count) {
    const auto bytes = client.Read(count);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  };
  EXPECT_EQ(read(greeting.size()), greeting);
  client.SendRaw("avatar get 1001\r\n");
  EXPECT_EQ(read(16), "* login failed\r\n");
  EXPECT_TRUE(client.Closed());

  TcpTestClient other(m_port);
  const auto skip = other.Read(greeting.size());
  other.SendRaw("sevo_login bob@demo.pelquardo " + PasswordCredential("wrong") + "\r\n");
  const auto refused = other.Read(16);
  ASSERT_TRUE(refused && skip);
  EXPECT_EQ(std::string(refused->begin(), refused->end()), "* login failed\r\n");

  TcpTestClient bob(m_port);
  EXPECT_TRUE(bob.Read(greeting.size()));
  bob.SendRaw("sevo_login bob@demo.pelquardo " + PasswordCredential("demo1234") + "\r\n");
  const auto accepted = bob.Read(17);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(std::string(accepted->begin(), accepted->end()), "* login success\r\n");
  bob.SendRaw("avatar search elsewhere.example 0\r\navatar getbig 1001\r\n");
  const std::string answer =
      "*avatar list\r\n*ok avatar search done\r\n* avatar get 0\r\n* avatar get ok\r\n";
  const auto listed = bob.Read(answer.size());
  ASSERT_TRUE(listed);
  EXPECT_EQ(std::string(listed->begin(), listed->end()), answer);

  // With a wrong password the client thread stores nothing.
  SyncAsBob({{kAlice, CAvatarThread::kOwnPicture}}, "wrong");
  EXPECT_EQ(SetupTime("avatar", "time"), -1);
  EXPECT_TRUE(TakePosts().empty());
}

TEST_F(AvatarServerTest, IdleConnectionsHoldNobodyUp) {
  const std::string greeting = "connect success\r\n";
  std::vector<std::unique_ptr<TcpTestClient>> idle;
  for (int i = 0; i < 4; ++i)
    idle.push_back(std::make_unique<TcpTestClient>(m_port));
  idle.back()->SendRaw("sevo_login bob@demo");  // half a line
  TcpTestClient bob(m_port);
  EXPECT_TRUE(bob.Read(greeting.size()));
  bob.SendRaw("sevo_login bob@demo.pelquardo " + PasswordCredential("demo1234") + "\r\n");
  const std::string answer = "* login success\r\n";
  const auto accepted = bob.Read(answer.size());
  ASSERT_TRUE(accepted);
  EXPECT_EQ(std::string(accepted->begin(), accepted->end()), answer);
  for (const auto& client : idle)
    EXPECT_EQ(client->Read(greeting.size()).value_or(std::vector<std::uint8_t>{}).size(),
              greeting.size());
}

TEST_F(AvatarServerTest, AClientThatDoesNotReadIsNotReadEither) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_service.DirectoryPath().c_str(), &db), SQLITE_OK);
    StoreAvatar(db, kAlice, 1, std::vector<std::uint8_t>(1024, 7), 1700000000);
    sqlite3_close(db);
  }
  // The client asks for the picture again and again and never reads. The server answers until
  // its output bound and then leaves the requests unread, so that the client's sends block
  // long before it sent 4 MiB of requests (each answered with a kilobyte).
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int small = 65536;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const sockaddr_in address = LoopbackAddress(m_port);
  ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::string pending = "sevo_login bob@demo.pelquardo " + PasswordCredential("demo1234") + "\r\n";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::size_t sent = 0;
  bool blocked = false;
  while (!blocked && sent < (std::size_t{4} << 20) && std::chrono::steady_clock::now() < deadline) {
    pollfd writable{fd, POLLOUT, 0};
    blocked = poll(&writable, 1, 1000) == 0;
    if (blocked || (writable.revents & POLLOUT) == 0) continue;
    while (pending.size() < 16384)
      pending += "avatar getbig 1001\r\n";
    const ssize_t n = send(fd, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ASSERT_TRUE(n > 0 || errno == EAGAIN || errno == EWOULDBLOCK);
    if (n <= 0) continue;
    sent += static_cast<std::size_t>(n);
    pending.erase(0, static_cast<std::size_t>(n));
  }
  close(fd);
  EXPECT_TRUE(blocked) << sent << " bytes sent";
}

}  // namespace
