#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <thread>

#include "AppPaths.h"
#include "ByteOrder.h"
#include "Communicate.h"
#include "FakeClock.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RouteAnswers.h"
#include "RouteDomainRule.h"
#include "SessionReady.h"
#include "SignInPackets.h"
#include "SignInValues.h"
#include "TestSupport.h"
#include "UdpPeer.h"

// Three route servers, the third of which answers (after a forged answer from elsewhere): the
// query staggers the servers, takes only the queried server's answer, rewrites the account from
// the trailer, writes the update host and moves the answering server to the front.
TEST(RouteQuery, StaggeredServersForgedAnswersAndPromotion) {
  ScopedDataFolder data;
  QDir().mkpath(AppPaths::DataPath(QStringLiteral("conf")));
  GetProxySettings() = ProxySettings{};
  UdpPeer silent0, silent1, answering, forger;
  const QString ini = ServerSettingsFile();
  const QString kiv = QStringLiteral("kiv");
  auto write = [&](const char* key, const QString& value) {
    ProfileIni::WriteString(ini, kiv, QString::fromLatin1(key), value);
  };
  write("Host0", QStringLiteral("127.0.0.1"));
  write("Port0", QString::number(silent0.port()));
  write("Host", QStringLiteral("127.0.0.1"));
  write("Port", QString::number(silent1.port()));
  write("Host1", QStringLiteral("127.0.0.1"));
  write("Port1", QString::number(answering.port()));
  ProfileIni::WriteString(AppPaths::MapPath(QStringLiteral("fordebug.ini")),
                          QStringLiteral("debug"), QStringLiteral("resetserver"),
                          QStringLiteral("1"));

  std::thread server([&] {
    const auto query = answering.Receive(10000);
    if (!query || query->size() != kRouteRequestSize) return;
    const sockaddr_in client = answering.lastSender();
    forger.SendTo(RouteAnswerBytesFor(1111, 999), client);  // not a queried server: ignored
    answering.SendTo(RouteAnswerBytesFor(2222, 12345), client);
    if (const auto version = answering.Receive(3000)) answering.SendTo(LastVersionPart(), client);
  });

  CCommunicate communicate;
  communicate.LoadServerList();
  ASSERT_EQ(communicate.RouteServers().size(), 3u);
  EXPECT_TRUE(communicate.HasHostZero());
  communicate.SetAccount(QStringLiteral("someone@example.org"));
  const bool routed = communicate.QueryRoute(0);
  server.join();
  ASSERT_TRUE(routed) << communicate.GetErrorText().toStdString();
  EXPECT_EQ(communicate.Servers().login.port, 2222);
  EXPECT_EQ(communicate.GetAccount(), QStringLiteral("12345@045"));
  EXPECT_FALSE(AccountIsMailAddress);
  AccountIsMailAddress = true;
  EXPECT_EQ(ProfileIni::GetString(ini, QStringLiteral("update"), QStringLiteral("UpdateHost")),
            QStringLiteral("10.0.0.7:80/pelquardoupdate"));
  // The answering server (list index 2, numbered key 1) changed places with "Host".
  EXPECT_EQ(ProfileIni::GetString(ini, kiv, QStringLiteral("Port")),
            QString::number(answering.port()));
  EXPECT_EQ(ProfileIni::GetString(ini, kiv, QStringLiteral("Port1")),
            QString::number(silent1.port()));
  // The silent servers were queried: server 0 at once and repeatedly, server 1 from 2 s on.
  int first = 0;
  while (silent0.Receive(0))
    ++first;
  int second = 0;
  while (silent1.Receive(0))
    ++second;
  EXPECT_GE(first, 4);
  EXPECT_LE(first, 5);
  EXPECT_GE(second, 1);
  EXPECT_LT(second, first);
}

// Route servers that never answer, on a clock the test moves a second at a time: the first
// server is asked at once, then every server i from 2000 × i ms on at most once a second,
// each at most five times, and the query gives up right after the last server's fifth query.
TEST(RouteQuery, SilentServersAreAskedFiveTimesEachAndTheQueryGivesUpAfterTheLastFifth) {
  struct Case {
    std::size_t servers;
    // Queries each server has had after each second (index 0: at once); the query gives up
    // after the last second of the list.
    std::vector<std::vector<int>> counts;
  };
  const Case cases[] = {
      {1, {{1}, {2}, {3}, {4}, {5}}},
      {3,
       {{1, 0, 0},
        {2, 0, 0},
        {3, 1, 0},
        {4, 2, 0},
        {5, 3, 1},
        {5, 4, 2},
        {5, 5, 3},
        {5, 5, 4},
        {5, 5, 5}}},
  };
  GetProxySettings() = ProxySettings{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.servers);
    CFakeClock clock;
    std::vector<std::unique_ptr<UdpPeer>> servers;
    std::vector<RouteServer> list;
    for (std::size_t i = 0; i < c.servers; ++i) {
      servers.push_back(std::make_unique<UdpPeer>());
      RouteServer server;
      server.endpoint = ServerEndpoint{INADDR_LOOPBACK, servers.back()->port()};
      list.push_back(server);
    }
    UdpPeer stranger;  // its datagrams are dropped, and wake the query
    CCommunicate communicate;
    communicate.SetRouteServers(list, false);
    communicate.SetAccount(QStringLiteral("a@b"));
    std::atomic<bool> done{false};
    bool result = true;
    std::thread query([&] {
      result = communicate.QueryRoute(0);
      done = true;
    });
    std::vector<int> counts(c.servers, 0);
    auto drain = [&] {
      for (std::size_t i = 0; i < c.servers; ++i)
        while (servers[i]->Receive(0))
          ++counts[i];
    };
    ASSERT_TRUE(servers[0]->Receive());  // the first query goes out at once
    counts[0] = 1;
    const sockaddr_in client = servers[0]->lastSender();
    // One loop pass of the query after now, or its end.
    auto pass = [&] {
      const int readings = clock.Readings();
      stranger.SendTo(BuildRouteRequest("x", 0), client);
      return WaitUntil([&] { return done || clock.Readings() > readings; });
    };
    for (std::size_t second = 0; second < c.counts.size(); ++second) {
      if (second > 0) clock.Advance(1000);
      // Two passes: everything the first one sent has arrived when the second one starts.
      ASSERT_TRUE(pass());
      if (!done) {
        ASSERT_TRUE(pass());
      }
      drain();
      EXPECT_EQ(counts, c.counts[second]) << "after " << second << " s";
      EXPECT_EQ(done.load(), second + 1 == c.counts.size()) << "after " << second << " s";
    }
    if (!done) communicate.Abort();
    query.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(communicate.GetErrorText(), QStringLiteral("获取服务器失败！"));
  }
}

// The domain rule: the provider's own domains always use route host A; anybody else
// configured with host A is sent to host B; every other host stays.
TEST(RouteQuery, TheDomainRuleSendsProviderAccountsToHostA) {
  const QString a = QString::fromLatin1(kRouteHostA);
  const QString b = QString::fromLatin1(kRouteHostB);
  const struct {
    QString host;
    QString domain;
    QString expected;
  } cases[] = {
      {u"10.0.0.1"_qs, QString::fromLatin1(kProviderDomains[0]), a},
      {u"10.0.0.1"_qs, QString::fromLatin1(kProviderDomains[1]), a},
      {a, QString::fromLatin1(kProviderDomains[1]), a},
      {a, u"example.org"_qs, b},
      {b, u"example.org"_qs, b},
      {u"10.0.0.1"_qs, u"example.org"_qs, u"10.0.0.1"_qs},
      {u"10.0.0.1"_qs, QString::fromLatin1(kProviderDomains[0]) + u".example.org"_qs,
       u"10.0.0.1"_qs},
      {u"10.0.0.1"_qs, QString(), u"10.0.0.1"_qs},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ApplyDomainRule(c.host, c.domain), c.expected)
        << c.host.toStdString() << " " << c.domain.toStdString();
}

TEST(RouteQuery, AnEmptyServerListFails) {
  ScopedDataFolder data;
  QDir().mkpath(AppPaths::DataPath(QStringLiteral("conf")));
  GetProxySettings() = ProxySettings{};
  CCommunicate communicate;
  communicate.LoadServerList();
  communicate.SetAccount(QStringLiteral("a@b"));
  EXPECT_FALSE(communicate.QueryRoute(0));
  EXPECT_EQ(communicate.GetErrorText(), QStringLiteral("获取服务器失败！"));
}

// The offline-file server is entry 2 of the route answer; the session is ready for files when
// the main connection holds both its address and its port.
TEST(SessionReady, FollowsTheOfflineFileServerOfTheMainConnection) {
  const std::shared_ptr<CCommunicate> previous = CCommunicate::Main();
  CCommunicate::SetMain(nullptr);
  EXPECT_FALSE(IsSessionReady());

  struct Case {
    std::uint32_t address;
    std::uint16_t port;
    bool ready;
  };
  const Case cases[] = {
      {0x0A000002, 12002, true},
      {0, 12002, false},
      {0x0A000002, 0, false},
      {0, 0, false},
  };
  auto main = std::make_shared<CCommunicate>();
  CCommunicate::SetMain(main);
  EXPECT_FALSE(IsSessionReady());  // before any route answer
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = RouteAnswerBytesFor(2222, 1);
    StoreU32BE(bytes.data() + 12 + 6 * 2, c.address);
    StoreU16BE(bytes.data() + 12 + 6 * 2 + 4, c.port);
    const RouteReply reply = ParseRouteReply(bytes.data(), bytes.size());
    ASSERT_EQ(reply.kind, RouteReply::kAnswer);
    ServerTable table;
    FillServerTable(reply.answer, table);
    main->SetServers(table);
    EXPECT_EQ(IsSessionReady(), c.ready) << std::hex << c.address << " port " << std::dec << c.port;
  }
  CCommunicate::SetMain(previous);
}
