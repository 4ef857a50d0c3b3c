// The avatar thread against a scripted avatar server: what it asks, what it stores, and where
// it stops.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <QDir>
#include <QFile>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AvatarThread.h"
#include "LoopbackServer.h"
#include "ConnectionMessages.h"
#include "ProfileIni.h"
#include "RecordingWindow.h"
#include "SessionPaths.h"
#include "TestSupport.h"

namespace {

// Serves one connection: greets, then answers each line it knows from the script (an unknown
// line, or an answer of "", ends the connection) and records every line received.
class ScriptedServer {
 public:
  // Script keys are whole lines without their CRLF. The map is not used up as lines arrive, so a
  // line asked twice gets the same answer twice, as "avatar search other.org 0" does in the first
  // test.
  explicit ScriptedServer(std::map<std::string, std::string> script) : m_script(std::move(script)) {}
  const sockaddr_in& Address() const { return m_server.Address(); }
  // Returns a copy made under the lock, because Serve may append to the list while a test reads
  // it.
  std::vector<std::string> Lines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }

 private:
  void Serve(int fd) {
    Send(fd, "connect success\r\n");
    std::string input;
    char buffer[512];
    for (;;) {
      // One recv may bring half a line or several lines. The socket is read just when the input
      // holds no complete line, so lines that came together are answered one by one.
      const auto end = input.find("\r\n");
      if (end == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        input.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      const std::string line = input.substr(0, end);
      input.erase(0, end + 2);
      {
        std::lock_guard lock(m_mutex);
        // Recorded before the lookup, so a line that ends the connection still shows up in
        // Lines().
        m_lines.push_back(line);
      }
      const auto answer = m_script.find(line);
      if (answer == m_script.end() || answer->second.empty()) break;
      Send(fd, answer->second);
    }
  }
  static void Send(int fd, const std::string& text) {
    // MSG_NOSIGNAL keeps a send to a closed connection from raising SIGPIPE. The next recv then
    // ends the loop, so the result is not looked at.
    [[maybe_unused]] const auto sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  }

  std::map<std::string, std::string> m_script;
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
  // Declared last, so the script, mutex and list exist before the callback can run, and destroyed
  // first, before they go.
  LoopbackServer m_server{[this](int fd) { Serve(fd); }, 1};
};

class AvatarThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_account = SessionPaths::Account();
    SessionPaths::SetAccount(QStringLiteral("alice@x.org"));
    // Made after the account is set, since the path comes from SessionPaths::UserFolder().
    QDir().mkpath(UserFile(QStringLiteral("avatar")));
    main.window().Accept(kMsgAvatarChanged,
                         [](RecordedMessage& r, WPARAM, LPARAM l) { r.value = l; });
  }
  void TearDown() override { SessionPaths::SetAccount(m_account); }

  // Runs the thread once against the server and returns when it has stopped. An ASSERT here leaves
  // this helper but not the calling test, which goes on to its own checks.
  void Sync(ScriptedServer& server, const QStringList& domains) {
    CAvatarThread thread;
    thread.SetLogin(QStringLiteral("alice@x.org"), QStringLiteral("d"));
    for (const QString& domain : domains)
      thread.AddDomain(domain);
    thread.SetServer(server.Address());
    thread.SetTimeouts(2000, 10);
    // Index 5 is the own picture and 6 is another entry. In the tests 6 counts for the stored time
    // but is not fetched.
    thread.m_avatarIndexes = {{5, CAvatarThread::kOwnPicture}, {6, 3}};
    thread.Start();
    ASSERT_TRUE(WaitUntil([&] { return !thread.m_bRunning; }, 10000));
    // Notices are posted, so they must be delivered before a test counts them in the window.
    EXPECT_TRUE(DrainPostQueue());
  }
  QString UserFile(const QString& name) const { return SessionPaths::UserFolder() + "/" + name; }
  // Gives -1 for an entry that is absent, which the tests use to show that no time was stored.
  int Setting(const char* section, const char* key) const {
    return ProfileIni::GetInt(UserFile(QStringLiteral("setup.ini")), QString::fromLatin1(section),
                              QString::fromLatin1(key), -1);
  }

  ScopedDataFolder data;
  ScopedMainWindow main;
  QString m_account;
};

const std::string kLogin = "sevo_login alice@x.org d";
const std::string kLoggedIn = "* login success\r\n";
const std::string kNoDatabase = "* avatar db file not exists\r\n";

TEST_F(AvatarThreadTest, TwoPassesOverTheOwnAndFurtherDomains) {
  // Old big files are put in place for both ids, so that their absence at the end shows a removal.
  ASSERT_TRUE(WriteFileBytes(UserFile(QStringLiteral("avatar/avatar_5_big")), "old"));
  ASSERT_TRUE(WriteFileBytes(UserFile(QStringLiteral("avatar/avatar_6_big")), "old"));
  ScriptedServer server({
      {kLogin, kLoggedIn},
      {"avatar search 0",
       "*avatar list\r\n* id:5 time:10\r\n* id:6 time:11\r\n* id:0 time:99\r\n"
       "*ok avatar search done\r\n"},
      // The picture is followed at once by the ok line, and holds text that looks like it.
      {"avatar get 5", "* avatar get 20\r\nab* avatar get ok\r\n\x01* avatar get ok\r\n"},
      {"avatar search other.org 0", kNoDatabase},
      {"avatar search x.org 0", "*avatar list\r\n* id:5 time:20\r\n*ok avatar search done\r\n"},
      {"avatar getbig 5", "* avatar get 0\r\n* avatar get ok\r\n"},
  });
  Sync(server, {QStringLiteral("other.org")});

  // The first pass asks with an empty domain and then for other.org. The second asks for big
  // pictures, starting with the account's own domain x.org.
  EXPECT_EQ(server.Lines(),
            (std::vector<std::string>{kLogin, "avatar search 0", "avatar get 5",
                                      "avatar search other.org 0", "avatar search x.org 0",
                                      "avatar getbig 5", "avatar search other.org 0"}));
  // The announced 20 bytes are 2 for "ab", 15 for "* avatar get ok", 2 for CRLF and 1 for \x01.
  // Reading by count keeps the false ok line inside the picture.
  EXPECT_EQ(ReadFileBytes(UserFile(QStringLiteral("avatar/avatar_5"))),
            QByteArray("ab* avatar get ok\r\n\x01"));
  EXPECT_FALSE(QFile::exists(UserFile(QStringLiteral("avatar/avatar_5_big"))));  // size 0
  EXPECT_FALSE(QFile::exists(UserFile(QStringLiteral("avatar/avatar_6_big"))));  // skipped
  EXPECT_FALSE(QFile::exists(UserFile(QStringLiteral("avatar/avatar_6"))));
  // The time comes from id 6, although that picture was not fetched. The 99 of id 0 does not
  // count.
  EXPECT_EQ(Setting("avatar", "time"), 11);
  EXPECT_EQ(Setting("avatar", "big_time"), 20);
  EXPECT_EQ(Setting("avatartime", "other.org"), -1);
  ASSERT_EQ(main.window().Count(kMsgAvatarChanged), 1u);
  const auto changed = main.window().Find(kMsgAvatarChanged);
  EXPECT_EQ(changed->wParam, 0u);
  EXPECT_EQ(changed->value, 5);
}

TEST_F(AvatarThreadTest, AFetchCutShortStopsThatDomainsList) {
  // The stored 7 is what the thread sends back in "avatar search other.org 7".
  ProfileIni::WriteString(UserFile(QStringLiteral("setup.ini")), QStringLiteral("avatartime"),
                          QStringLiteral("other.org"), QStringLiteral("7"));
  ScriptedServer server({
      {kLogin, kLoggedIn},
      {"avatar search 0", kNoDatabase},
      {"avatar search other.org 7",
       "*avatar list\r\n* id:6 time:8\r\n* id:5 time:9\r\n* id:6 time:12\r\n"
       "*ok avatar search done\r\n"},
      {"avatar get 5", "* avatar get 10\r\nabc"},
      {"avatar search x.org 0", ""},  // the connection ends here
  });
  Sync(server, {QStringLiteral("other.org")});

  // The search for x.org after the broken fetch shows that just the list of other.org was given
  // up, not the whole run. Ids after the failed one in that list are not handled.
  EXPECT_EQ(server.Lines(),
            (std::vector<std::string>{kLogin, "avatar search 0", "avatar search other.org 7",
                                      "avatar get 5", "avatar search x.org 0"}));
  EXPECT_EQ(Setting("avatartime", "other.org"), 8);  // the entry before the failed one
  EXPECT_EQ(Setting("avatar", "time"), -1);
  EXPECT_FALSE(QFile::exists(UserFile(QStringLiteral("avatar/avatar_5"))));
  // The 3 of 10 bytes that came stay under the bak_ name, so a partial picture does not appear
  // under the final one.
  EXPECT_EQ(ReadFileBytes(UserFile(QStringLiteral("avatar/bak_avatar_5"))), QByteArray("abc"));
  EXPECT_EQ(main.window().Count(kMsgAvatarChanged), 0u);
}

TEST_F(AvatarThreadTest, NothingHappensWithoutTheLogin) {
  ScriptedServer server({{kLogin, "* login failed\r\n"}});
  Sync(server, {});
  EXPECT_EQ(server.Lines(), (std::vector<std::string>{kLogin}));
  // Without a login success line the thread asks nothing more and writes no settings.
  EXPECT_FALSE(QFile::exists(UserFile(QStringLiteral("setup.ini"))));
}

}  // namespace
