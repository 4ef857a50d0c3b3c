// The built program: port lines, an answer on the printed route port, exit 0 on SIGTERM.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <string>

#include "ByteOrder.h"
#include "Directory.h"
#include "MessageStore.h"
#include "ServiceTestClient.h"
#include "StandinProcess.h"
#include "TestSupport.h"

TEST(StandinProcessTest, PrintsPortsAnswersAndStopsOnSigterm) {
  QTemporaryDir dir;
  StandinProcess process(dir.filePath("directory.db").toStdString());
  ASSERT_TRUE(process.Started()) << StandinProcess::ProgramPath();

  UdpTestClient client;
  client.Send(process.LoginPort(),
              LoginRequest("carol@demo.pelquardo", PasswordCredential("demo1234")));
  const auto reply = client.Receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(LoadU32BE(reply->data() + 12), 1u);
  EXPECT_EQ(HookCommand(process.PhonePort(), "session carol@demo.pelquardo").substr(0, 6),
            "ok udp");

  const int status = process.Stop();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

namespace {

constexpr std::uint32_t kAlice = 1001;

// Starts the service on the file, signs carol in when asked, and stops it with exit 0.
void RunOnce(const std::string& path, const std::vector<std::string>& extra, bool signIn) {
  StandinProcess process(path, extra);
  ASSERT_TRUE(process.Started());
  if (signIn) {
    UdpTestClient client;
    client.Send(process.LoginPort(),
                LoginRequest("carol@demo.pelquardo", PasswordCredential("demo1234")));
    const auto reply = client.Receive();
    ASSERT_TRUE(reply);
    ASSERT_EQ(LoadU32BE(reply->data() + 12), 1u);
  }
  const int status = process.Stop();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

std::unique_ptr<Directory> OpenDirectory(const QTemporaryDir& dir, const char* name) {
  return Directory::Open(dir.filePath(QString::fromLatin1(name)).toStdString(), "");
}

// The demo organisation followed by one more person with this account.
std::string WriteFixture(const QTemporaryDir& dir, const char* account) {
  QFile demo(SourcePath(QStringLiteral("service/fixtures/demo-org.sql")));
  QFile fixture(dir.filePath(QStringLiteral("fixture.sql")));
  if (!demo.open(QIODevice::ReadOnly) || !fixture.open(QIODevice::WriteOnly)) return {};
  fixture.write(demo.readAll());
  fixture.write(QStringLiteral("INSERT INTO person(id,org_id,department_id,account,name,salt,"
                               "verifier) VALUES(1900,1,1,'%1','Extra','s','v');\n")
                    .arg(QString::fromLatin1(account))
                    .toUtf8());
  return fixture.fileName().toStdString();
}

}  // namespace

// What one start writes into its directory (a sign-in, the demo's kept messages) never reaches
// a later start on a new file in the same process.
TEST(StandinProcessTest, EachStartOnANewFileHasADirectoryOfItsOwn) {
  QTemporaryDir dir;
  RunOnce(dir.filePath("first.db").toStdString(), {"--demo-messages", "1"}, true);
  RunOnce(dir.filePath("second.db").toStdString(), {}, false);

  const auto first = OpenDirectory(dir, "first.db");
  ASSERT_TRUE(first->FindAccount("carol@demo.pelquardo"));
  EXPECT_NE(first->FindAccount("carol@demo.pelquardo")->last.time, 0u);
  EXPECT_EQ(MessageStore(*first).Since(kAlice, 0).size(), 3u);

  const auto second = OpenDirectory(dir, "second.db");
  ASSERT_TRUE(second->FindAccount("carol@demo.pelquardo"));
  EXPECT_EQ(second->FindAccount("carol@demo.pelquardo")->last.time, 0u);
  EXPECT_TRUE(MessageStore(*second).Since(kAlice, 0).empty());
}

// A start with a fixture has that fixture's people, read from the file's contents at each start
// (the same file name with other contents is another organisation); a start without one has
// the demo organisation alone.
TEST(StandinProcessTest, AStartWithAFixtureHasThePeopleOfThatFixture) {
  QTemporaryDir dir;
  struct Case {
    const char* extraAccount;  // the fixture's added person, none for the demo organisation
    const char* db;
  };
  const Case cases[] = {{"zed@demo.pelquardo", "zed.db"},
                        {nullptr, "demo.db"},
                        {"yan@demo.pelquardo", "yan.db"},
                        {"zed@demo.pelquardo", "zed-again.db"}};
  for (const Case& c : cases) {
    std::vector<std::string> extra;
    if (c.extraAccount) {
      const std::string fixture = WriteFixture(dir, c.extraAccount);
      ASSERT_FALSE(fixture.empty());
      extra = {"--fixture", fixture};
    }
    RunOnce(dir.filePath(c.db).toStdString(), extra, false);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    const auto directory = OpenDirectory(dir, c.db);
    EXPECT_TRUE(directory->FindAccount("alice@demo.pelquardo"));
    for (const char* extra : {"zed@demo.pelquardo", "yan@demo.pelquardo"}) {
      const bool expected = c.extraAccount != nullptr && std::string(extra) == c.extraAccount;
      EXPECT_EQ(directory->FindAccount(extra).has_value(), expected) << extra;
    }
  }
}
