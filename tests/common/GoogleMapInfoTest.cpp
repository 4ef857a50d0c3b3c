/*
 * Checks reverse geocoding, location by IP address and static map pictures against a local HTTP
 * server. The fixture writes that server's host, port and the keys into the settings under a
 * temporary data folder; tests then set canned answers, make calls and compare both the outcome
 * and the query that the server received. Lookups return their outcome directly, while picture
 * requests report through a window message, so those tests wait until the window has collected its
 * results.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include "GoogleMapInfo.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "SessionPaths.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "Wnd.h"

namespace {

// Takes the picture messages as the chat window does.
class MapWindow : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  // The message carries a record that the receiver owns: Take puts it into a unique_ptr, which
  // frees it on return, and results keeps a copy. wParam is the outcome, 0 with a picture and 2
  // without one in the tests below.
  LRESULT OnMapPicture(WPARAM wParam, LPARAM lParam) {
    const std::unique_ptr<MapPictureRequest> record = kMapPictureMessage.Take(lParam);
    results.emplace_back(wParam, *record);
    return 0;
  }
  std::vector<std::pair<WPARAM, MapPictureRequest>> results;
};

BEGIN_MESSAGE_MAP(MapWindow, CWnd)
ON_MESSAGE(kMapPictureMessage, OnMapPicture)
END_MESSAGE_MAP()

class MapServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(m_data.file(QStringLiteral("conf")));
    const QString port = QString::number(m_server.port());
    // Builds key pairs such as StaticMapHost and StaticMapPort. All three services share the one
    // test server, which tells them apart by path.
    for (const char* service : {"StaticMap", "Geocoder", "IpLocator"}) {
      Set(QString::fromLatin1(service) + QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
      Set(QString::fromLatin1(service) + QStringLiteral("Port"), port);
    }
    Set(QStringLiteral("MapKey"), QStringLiteral("ABCDE-12345-FGHIJ-67890-KLMNO-PQRST"));
    Set(QStringLiteral("IpLocatorKey"), QStringLiteral("k3y"));
    // Kept so that TearDown can put back whatever account was set before the test.
    m_previousAccount = SessionPaths::Account();
    SessionPaths::SetAccount(QStringLiteral("mapuser"));
  }
  void TearDown() override { SessionPaths::SetAccount(m_previousAccount); }
  void Set(const QString& key, const QString& value) {
    ProfileIni::WriteString(ServerSettingsFile(), QStringLiteral("map"), key, value);
  }
  // Serving a path again replaces its former answer, which lets one test run through several
  // bodies in turn.
  void Answer(const char* path, const QByteArray& body, int status = 200) {
    m_server.Serve(path, CannedResponse{status, body, true, {}, 0, 0});
  }

  ScopedDataFolder m_data;
  TestHttpServer m_server;
  QString m_previousAccount;
};

TEST_F(MapServicesTest, ReverseGeocodeOutcomes) {
  // The service's status counts as success when it is 0, as a number or as text, even if no
  // address comes with it. Status 311 is an error told by the service, while a body that isn't
  // JSON, or HTTP status 404 around a good body, is a failed lookup.
  struct Case {
    const char* body;
    int status;
    int result;
    const char* address;
  } cases[] = {
      {R"({"status":0,"message":"query ok","result":{"address":"北京市海淀区"}})", 200,
       kMapLookupDone, "北京市海淀区"},
      {R"({"status":"0","result":{"location":{}}})", 200, kMapLookupDone, "unchanged"},
      {R"({"status":311,"message":"key error"})", 200, kMapLookupServiceError, "unchanged"},
      {"<html><body>502 Bad Gateway</body></html>", 200, kMapLookupFailed, "unchanged"},
      {R"({"status":0,"result":{"address":"x"}})", 404, kMapLookupFailed, "unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Answer("/ws/geocoder/v1/", c.body, c.status);
    // Preset so that a call which clears or overwrites the address without having found one is
    // noticed.
    QString address = QStringLiteral("unchanged");
    EXPECT_EQ(ReverseGeocode(QStringLiteral("39.984154"), QStringLiteral("116.307490"), address),
              c.result);
    EXPECT_EQ(address, QString::fromUtf8(c.address));
  }
  // The two coordinates are joined by a comma in the order they were passed, followed by the key
  // from the settings.
  EXPECT_EQ(
      m_server.Requests().at(0).target,
      "/ws/geocoder/v1/?location=39.984154,116.307490&key=ABCDE-12345-FGHIJ-67890-KLMNO-PQRST");
}

TEST_F(MapServicesTest, CoordinatesMustBeNumbers) {
  // Coordinates go into the query as they are, so only a sign, digits and a decimal point may
  // pass: "39.9&key=x" would add a parameter of its own. Exponents, "inf", a decimal comma and a
  // trailing blank are refused as well.
  for (const char* bad : {"", "39.9&key=x", "1e5", "abc", "12,5", "inf", "39.9 "}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(IsCoordinateText(QString::fromUtf8(bad)));
    QString address;
    EXPECT_EQ(ReverseGeocode(QString::fromUtf8(bad), QStringLiteral("116.3"), address),
              kMapLookupFailed);
  }
  for (const char* good : {"39.984154", "-0.5", "116", "-180.0"})
    EXPECT_TRUE(IsCoordinateText(QString::fromUtf8(good))) << good;
  // The good values were only checked, not looked up, so a single request here would mean that a
  // bad one got through.
  EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(MapServicesTest, LocateByIpJoinsThePartsThatArePresent) {
  // The district is empty and must not leave a doubled comma in the joined text. The ready-made
  // address beside the details is not used.
  Answer(
      "/location/ip",
      R"({"status":0,"content":{"address":"ignored","address_detail":{"province":"广东省","city":"深圳市","district":"","street":"科技路"},"point":{"x":"113.94","y":"22.54"}}})");
  IpLocation location;
  EXPECT_EQ(LocateByIp(QStringLiteral("203.0.113.5"), location), kMapLookupDone);
  EXPECT_EQ(location.address, QStringLiteral("广东省,深圳市,科技路"));
  EXPECT_EQ(location.x, QStringLiteral("113.94"));
  EXPECT_EQ(location.y, QStringLiteral("22.54"));
  EXPECT_EQ(m_server.Requests().back().target, "/location/ip?ak=k3y&ip=203.0.113.5&coor=bd09ll");

  // An empty IP address drops the ip parameter from the query altogether, and a city alone is
  // joined without stray commas.
  Answer("/location/ip", R"({"status":"0","content":{"address_detail":{"city":"北京市"}}})");
  IpLocation cityOnly;
  EXPECT_EQ(LocateByIp(QString(), cityOnly), kMapLookupDone);
  EXPECT_EQ(cityOnly.address, QStringLiteral("北京市"));
  EXPECT_EQ(m_server.Requests().back().target, "/location/ip?ak=k3y&coor=bd09ll");

  Answer("/location/ip", R"({"status":"1","content":{}})");
  EXPECT_EQ(LocateByIp(QString(), cityOnly), kMapLookupServiceError);
  Answer("/location/ip", "not json");
  EXPECT_EQ(LocateByIp(QString(), cityOnly), kMapLookupFailed);
  // Counted before the call, because earlier lookups in this test have already reached the server;
  // an unchanged count proves that the refused text was never sent.
  const std::size_t asked = m_server.Requests().size();
  EXPECT_EQ(LocateByIp(QStringLiteral("1.2.3.4&ak=other"), cityOnly), kMapLookupFailed);
  EXPECT_EQ(m_server.Requests().size(), asked);
}

TEST_F(MapServicesTest, UnconfiguredServiceIsNotAsked) {
  // An empty host turns the service off: the lookup fails without a request although both
  // coordinates are valid.
  Set(QStringLiteral("GeocoderHost"), QString());
  QString address;
  EXPECT_EQ(ReverseGeocode(QStringLiteral("1"), QStringLiteral("2"), address), kMapLookupFailed);
  EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(MapServicesTest, PicturesOfOneSecondGetNamesOfTheirOwn) {
  Answer("/api", QByteArray("\x89PNG\r\n\x1A\n fake picture", 22));
  MapWindow window;
  MapPictureRequest request;
  request.coord1 = QStringLiteral("39.98");
  request.coord2 = QStringLiteral("116.30");
  request.zoom = QStringLiteral("15");
  request.window = window.GetSafeHwnd();
  request.tag = QStringLiteral("first");
  // The return value only covers the start of the request; the picture comes later by message. The
  // second request follows at once, so both can fall within the same second and need file names
  // that differ.
  EXPECT_EQ(RequestStaticMapPicture(request), 0);
  request.tag = QStringLiteral("second");
  EXPECT_EQ(RequestStaticMapPicture(request), 0);
  ASSERT_TRUE(WaitUntil([&] { return window.results.size() == 2; }, 15000));

  QStringList paths;
  // The tag isn't looked at, so the two results may arrive in either order.
  for (const auto& [outcome, record] : window.results) {
    EXPECT_EQ(outcome, 0u);
    EXPECT_TRUE(record.picturePath.startsWith(SessionPaths::UserFolder() +
                                              QStringLiteral("/http/qq_map_")));
    QFile picture(record.picturePath);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_TRUE(picture.readAll().startsWith("\x89PNG"));
    paths << record.picturePath;
  }
  EXPECT_NE(paths[0], paths[1]);
  // The response files are gone; only the two pictures stay.
  EXPECT_EQ(
      QDir(SessionPaths::UserFolder() + QStringLiteral("/http")).entryList(QDir::Files).size(), 2);
  // The same point is used twice, as the centre of the map and as its marker.
  EXPECT_EQ(m_server.Requests().at(0).target,
            "/api?size=300*200&center=39.98,116.30&zoom=15&markers=39.98,116.30");
}

// No answer is set, so one request fails at the server and the other is refused before sending.
// Both must still produce a message, or a window would wait for its picture forever.
TEST_F(MapServicesTest, FailedPictureRequestsSayNoPicture) {
  MapWindow window;
  MapPictureRequest request;
  request.coord1 = QStringLiteral("39.98");
  request.coord2 = QStringLiteral("116.30");
  request.zoom = QStringLiteral("15");
  request.window = window.GetSafeHwnd();
  RequestStaticMapPicture(request);  // the service answers 404
  request.coord2 = QStringLiteral("116.30&evil=1");
  RequestStaticMapPicture(request);  // never sent
  ASSERT_TRUE(WaitUntil([&] { return window.results.size() == 2; }, 15000));
  for (const auto& [outcome, record] : window.results) {
    EXPECT_EQ(outcome, 2u);
    EXPECT_TRUE(record.picturePath.isEmpty());
  }
  // Only the request with clean coordinates reached the server.
  EXPECT_EQ(m_server.Requests().size(), 1u);
}

}  // namespace
