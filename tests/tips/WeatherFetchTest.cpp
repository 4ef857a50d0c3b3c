// Weather fetches against the stand-in service, directly and through real SOCKS5 and HTTP
// proxies, and against a server whose answer is far too long.

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <QTemporaryDir>

#include <memory>

#include "HttpHelpers.h"
#include "LoopbackServer.h"
#include "ProxyProcess.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "WeatherFetch.h"

namespace {

// The stand-in service's weather account.
const QString kAppId = QStringLiteral("5c1e0a9d47b3f286");
const QString kKey = QStringLiteral("Tq4wZr8mLx2cVb7nHs1dKf6gPj3yUe");

class WeatherFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_temp.isValid());
    m_service =
        std::make_unique<StandinProcess>(m_temp.filePath(QStringLiteral("dir.db")).toStdString());
    ASSERT_TRUE(m_service->Started());
  }

  WeatherFetchInput Input(const QString& key = kKey) const {
    WeatherFetchInput input;
    input.account = {QStringLiteral("127.0.0.1:%1").arg(m_service->HttpPort()), kAppId, key};
    input.cities = std::make_shared<const std::vector<WeatherCity>>();
    return input;
  }

  QTemporaryDir m_temp;
  std::unique_ptr<StandinProcess> m_service;
};

// The stand-in's answer for 101010100: 00/01 25/15, 07/07 12/20, 01/02 18/10.
void ExpectBeijing(const WeatherFetchResult& result, const QDateTime& now) {
  ASSERT_TRUE(result.reply.complete);
  EXPECT_EQ(result.city.cityId, QStringLiteral("101010100"));
  ASSERT_EQ(result.reply.days.size(), 3u);
  const bool night = now.time().hour() >= 18;
  EXPECT_EQ(result.reply.days[0], (WeatherDay{night ? 1 : 0, "晴转多云", "15℃~25℃"}));
  EXPECT_EQ(result.reply.days[1], (WeatherDay{7, "小雨", "12℃~20℃"}));
  EXPECT_EQ(result.reply.days[2], (WeatherDay{night ? 2 : 1, "多云转阴", "10℃~18℃"}));
}

}  // namespace

TEST_F(WeatherFetch, TheServiceAnswersASignedRequest) {
  const QDateTime now = QDateTime::currentDateTime();
  ExpectBeijing(FetchWeather(Input(), now), now);
}

// The service answers "data error" to a request it cannot check, and the fetch fails.
TEST_F(WeatherFetch, ARequestTheServiceRefusesFails) {
  struct Case {
    const char* what;
    WeatherFetchInput input;
    QDateTime now;
  };
  WeatherFetchInput otherAccount = Input();
  otherAccount.account.appId = QStringLiteral("5c1e0b9d47b3f286");
  const QDateTime now = QDateTime::currentDateTime();
  const Case cases[] = {
      {"another private key", Input(QStringLiteral("Tq4wZr8mLx2cVb7nHs1dKf6gPj3yUf")), now},
      {"another app id", otherAccount, now},
      {"a date two days old", Input(), now.addDays(-2)},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(FetchWeather(c.input, c.now).reply.complete) << c.what;
}

// The program's proxy carries the request: the proxy's log names the service's port.
TEST_F(WeatherFetch, TheRequestGoesThroughTheProgramsProxy) {
  for (const auto kind : {ProxyProcess::kSocks5, ProxyProcess::kHttp}) {
    if (!ProxyProcess::Installed(kind))
      GTEST_SKIP() << ProxyProcess::Binary(kind) << " is not installed";
    ProxyProcess proxy(kind, m_temp.path().toStdString());
    ASSERT_TRUE(proxy.Started()) << ProxyProcess::Binary(kind);
    WeatherFetchInput input = Input();
    input.proxy.kind =
        kind == ProxyProcess::kSocks5 ? ProxySettings::kSocks5 : ProxySettings::kHttp;
    input.proxy.host = QStringLiteral("127.0.0.1");
    input.proxy.port = proxy.Port();
    const QDateTime now = QDateTime::currentDateTime();
    ExpectBeijing(FetchWeather(input, now), now);
    EXPECT_NE(proxy.Log().find(std::to_string(m_service->HttpPort())), std::string::npos)
        << ProxyProcess::Binary(kind) << ":\n"
        << proxy.Log();
  }
}

// A proxy that is not there fails the fetch instead of going around it.
TEST_F(WeatherFetch, AProxyThatIsNotThereFailsTheFetch) {
  WeatherFetchInput input = Input();
  input.proxy.kind = ProxySettings::kSocks5;
  input.proxy.host = QStringLiteral("127.0.0.1");
  input.proxy.port = FreePort();
  EXPECT_FALSE(FetchWeather(input, QDateTime::currentDateTime()).reply.complete);
}

// A 10 MB answer is cut off as it arrives: the body never holds more than the cap and the fetch
// fails.
TEST(WeatherFetchLimits, ATenMegabyteAnswerIsRefusedWithBoundedMemory) {
  constexpr std::size_t kAnswerBytes = 10 * 1024 * 1024;
  LoopbackServer server(
      [](int connection) {
        char request[4096];
        (void)recv(connection, request, sizeof request, 0);
        const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n{\"f\":";
        (void)send(connection, head.data(), head.size(), MSG_NOSIGNAL);
        const std::string chunk(64 * 1024, ' ');
        for (std::size_t total = 0; total < kAnswerBytes; total += chunk.size()) {
          if (send(connection, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) return;
        }
      },
      2);
  WeatherFetchInput input;
  input.account = {QStringLiteral("127.0.0.1:%1").arg(server.Port()), kAppId, kKey};
  EXPECT_FALSE(FetchWeather(input, QDateTime::currentDateTime()).reply.complete);

  HttpGetOptions options;
  options.maxBytes = kMaxWeatherReplyBytes;
  QByteArray body;
  EXPECT_FALSE(
      HttpGetBody(QStringLiteral("http://127.0.0.1:%1/data/").arg(server.Port()), body, options));
  EXPECT_LE(static_cast<std::size_t>(body.size()), kMaxWeatherReplyBytes);
  server.Join();
}
