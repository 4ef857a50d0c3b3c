// The stand-in's web interfaces and visitor desk, in-process over loopback.

#include <gtest/gtest.h>

#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "AvatarTable.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "Directory.h"
#include "HttpServer.h"
#include "RawSession.h"
#include "ServiceTestClient.h"
#include "SocketIo.h"
#include "StandinService.h"

namespace {

std::string Md5(const std::string& text) {
  return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5)
      .toHex()
      .toStdString();
}

// The status stays 0 when the connection fails or ends without a status line; the test of an
// oversized body expects just that.
struct Reply {
  int status = 0;
  std::string body;
};

// One request over a plain socket; the whole answer (the server closes after it).
Reply Request(std::uint16_t port, const std::string& request) {
  Reply reply;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return reply;
  }
  // Without MSG_NOSIGNAL, writing to a connection the server has already closed would raise
  // SIGPIPE and end the whole test program.
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[4096];
  // There is no look at Content-Length: the loop ends when the server closes the connection or
  // recv fails.
  for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  std::istringstream line(answer);
  std::string version;
  // From "HTTP/1.1 200 OK" the first word goes to version and the second, 200, to the status.
  line >> version >> reply.status;
  const std::size_t end = answer.find("\r\n\r\n");
  // The body starts after the four bytes of the blank line; without one it stays empty.
  if (end != std::string::npos) reply.body = answer.substr(end + 4);
  return reply;
}

Reply Get(std::uint16_t port, const std::string& path) {
  return Request(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
}

Reply Post(std::uint16_t port, const std::string& path, const std::string& body) {
  // The length counts bytes, so a body with UTF-8 text is measured correctly.
  return Request(port, "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body);
}

// Joins the values as big-endian words: {31, 0} becomes 00 00 00 1F 00 00 00 00. Bodies with text
// are completed by the caller.
std::vector<std::uint8_t> U32s(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t value : values) {
    bytes.resize(bytes.size() + 4);
    StoreU32BE(bytes.data() + bytes.size() - 4, value);
  }
  return bytes;
}

// A fresh service with an empty temporary directory for every test. Derived fixtures change
// m_options in their constructors, which run before SetUp copies it; a change made in a test body
// would come too late.
class WebSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ServiceOptions options = m_options;
    options.dbPath = m_dir.filePath("directory.db").toStdString();
    m_service = std::make_unique<StandinService>(options);
    // Open runs on the test's own thread before Run is started on the other, since the tests ask
    // for the ports as soon as SetUp is over.
    m_service->Open();
    m_thread = std::thread([this] { m_service->Run(); });
  }
  void TearDown() override {
    // The order is fixed: Stop lets Run return, join waits for that, and only then may the service
    // the thread was using be destroyed.
    m_service->Stop();
    m_thread.join();
    m_service.reset();
  }
  std::uint16_t Http() const { return m_service->HttpPort(); }
  std::string Hook(const std::string& line) const {
    // Hook lines go to the phone port, not to the HTTP port.
    return HookCommand(m_service->Ports().phone, line);
  }

  ServiceOptions m_options;
  // Declared before the service, so the directory is removed only after the service that keeps its
  // database there.
  QTemporaryDir m_dir;
  std::unique_ptr<StandinService> m_service;
  std::thread m_thread;
};

// A connection to the port that sends the text given and then nothing.
int IdleConnection(std::uint16_t port, const std::string& text) {
  // The caller owns the descriptor and has to close it. A failed connect is reported but the
  // descriptor is still returned.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = LoopbackAddress(port);
  EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  if (!text.empty()) send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  return fd;
}

// True while the server keeps the connection open (nothing to read, no end of stream).
bool StillOpen(int fd) {
  char byte = 0;
  // A closed connection makes recv return 0 and pending data makes it return 1; only "nothing to
  // read yet" counts as open.
  return recv(fd, &byte, 1, MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// Idle connections with a request time far above any test's run time.
class WebSiteIdleTest : public WebSiteTest {
 protected:
  // Ten minutes, so a connection found closed in this test was not closed by the time limit.
  WebSiteIdleTest() { m_options.httpRequestTimeoutMs = 600000; }
};

TEST_F(WebSiteIdleTest, IdleConnectionsHoldNoRequestUp) {
  // The content is given in hex: 68 69 is "hi".
  ASSERT_EQ(Hook("web publish /v/a.txt text/plain 6869"), "ok");
  std::vector<int> idle;
  // Two connections send nothing, one stops inside a header line, and one ends its line but never
  // sends the blank line that completes the headers.
  for (const char* text : {"", "", "GET /v/a.txt HTTP/1.1\r\nHost", "POST /x HTTP/1.1\r\n"})
    idle.push_back(IdleConnection(Http(), text));
  // Answered while every idle connection is still waiting for the rest of its request.
  EXPECT_EQ(Get(Http(), "/v/a.txt").body, "hi");
  for (const int fd : idle) {
    EXPECT_TRUE(StillOpen(fd));
    close(fd);
  }
}

// A short request time.
class WebSiteShortRequestTimeTest : public WebSiteTest {
 protected:
  WebSiteShortRequestTimeTest() { m_options.httpRequestTimeoutMs = 200; }
};

TEST_F(WebSiteShortRequestTimeTest, AConnectionWithoutAWholeRequestIsClosed) {
  // The request line is whole, but the blank line after the headers is missing, so the request
  // never becomes complete.
  const int fd = IdleConnection(Http(), "GET /v/a.txt HTTP/1.1\r\n");
  pollfd closed{fd, POLLIN, 0};
  // POLLIN reports the end of the stream as well as data, so the recv below has to tell them
  // apart. The 30 seconds only bound a failure; the limit set for the server is 200 ms.
  ASSERT_EQ(poll(&closed, 1, 30000), 1);
  char byte = 0;
  EXPECT_EQ(recv(fd, &byte, 1, 0), 0);  // closed without an answer
  close(fd);
  EXPECT_EQ(Get(Http(), "/v/none.txt").status, 404);  // and the server serves on
}

TEST_F(WebSiteTest, EveryMapRequestGetsTheFixedPictureWithItsMarkerInTheCentre) {
  // The second query has no parameters at all and must give the same picture, so size, centre and
  // markers have no influence.
  for (const char* query : {"/api?size=300*200&center=116.397128,39.916527&zoom=15&"
                            "markers=116.397128,39.916527",
                            "/api"}) {
    SCOPED_TRACE(query);
    const auto answer = Get(Http(), query);
    ASSERT_EQ(answer.status, 200);
    const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(answer.body.data()),
                                            static_cast<int>(answer.body.size()), "PNG");
    ASSERT_EQ(picture.size(), QSize(300, 200));
    // (150, 100) is the middle of 300 by 200, where the marker's red must be; the other two points
    // lie off the marker.
    EXPECT_EQ(picture.pixelColor(150, 100), QColor(0xE0, 0x30, 0x30));
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(0xE9, 0xE5, 0xDC));
    EXPECT_EQ(picture.pixelColor(0, 10), QColor(Qt::white));
  }
}

// The IP location service: a fixed place in the form the client reads for any request that
// names a key, status 1 for one without.
TEST_F(WebSiteTest, TheIpLocatorAnswersAFixedPlaceToRequestsWithAKey) {
  // A key that is present but empty is treated like a missing one.
  const struct {
    const char* query;
    const char* status;
  } cases[] = {
      {"/location/ip?ak=k3y&coor=bd09ll", "0"},
      {"/location/ip?ak=k3y&ip=10.1.2.3&coor=bd09ll", "0"},
      {"/location/ip?coor=bd09ll", "1"},
      {"/location/ip?ak=&coor=bd09ll", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const auto answer = Get(Http(), c.query);
    ASSERT_EQ(answer.status, 200);
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).object();
    // toString gives an empty string for a JSON number, so this also checks that the status is
    // sent as a string; the same holds for the coordinates below.
    EXPECT_EQ(root.value(u"status").toString(), QString::fromLatin1(c.status));
    // An answer with status 1 is checked no further.
    if (std::string_view(c.status) != "0") continue;
    const QJsonObject content = root.value(u"content").toObject();
    EXPECT_EQ(content.value(u"address_detail").toObject().value(u"city").toString(),
              QStringLiteral("北京市"));
    EXPECT_EQ(content.value(u"point").toObject().value(u"x").toString(),
              QStringLiteral("116.40387397"));
    EXPECT_EQ(content.value(u"point").toObject().value(u"y").toString(),
              QStringLiteral("39.91488908"));
  }
}

TEST_F(WebSiteTest, OrganisationNameChecksTheChecksum) {
  const std::string salt = ServiceOptions().webSalt;
  const std::string otime = "2024-01-02 03:04:05";
  // The form carries the time percent-encoded while the checksum is taken over the decoded text
  // with its space and colons, so the service has to decode before it checks.
  const auto query = [&](const std::string& domain, const std::string& checksum) {
    return Post(Http(), "/api/post/getVantorixQName",
                "&domainname=" + domain + "&id=zq&ochecksum=" + checksum +
                    "&otime=2024-01-02%2003%3A04%3A05")
        .body;
  };
  // The checksum covers the salt and then the fields in the order of their names, without
  // ochecksum itself. The domain goes in as it was typed, capitals included, though the lookup
  // ignores case.
  const std::string good = Md5(salt + "&domainname=DEMO.pelquardo&id=zq&otime=" + otime);
  EXPECT_EQ(query("DEMO.pelquardo", good),
            R"({"ret":0,"msg":"","data":{"name":"Demo Organisation"}})");
  EXPECT_NE(query("DEMO.pelquardo", Md5("wrong")).find(R"("ret":3)"), std::string::npos);
  // The checksum is right for this domain, so the answer 1 is about the unknown organisation and
  // not about the signature, which would give 3.
  const std::string other = Md5(salt + "&domainname=nowhere.cn&id=zq&otime=" + otime);
  EXPECT_NE(query("nowhere.cn", other).find(R"("ret":1)"), std::string::npos);
}

TEST_F(WebSiteTest, PicturesFilesAndBadRequests) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_dir.filePath("directory.db").toUtf8().constData(), &db), SQLITE_OK);
    CreateAvatarTable(db);
    // The zero byte in the middle shows that the picture is kept and sent by length and not as a C
    // string; the expected string below needs its explicit 5 for the same reason.
    const std::vector<std::uint8_t> small = {1, 2, 3, 0, 4};
    StoreAvatar(db, 1001, 0, small, 1700000000);
    sqlite3_close(db);
  }
  EXPECT_EQ(Get(Http(), "/avatar/1001").body, std::string("\x01\x02\x03\x00\x04", 5));
  // Only the small picture was stored, and it is not offered in place of the big one.
  EXPECT_EQ(Get(Http(), "/avatar/1001/big").status, 404);
  // An id followed by other characters is not read as 1001.
  EXPECT_EQ(Get(Http(), "/avatar/1001x").status, 404);
  ASSERT_EQ(Hook("web publish /v/a.txt text/plain 6869"), "ok");
  EXPECT_EQ(Get(Http(), "/v/a.txt").body, "hi");
  EXPECT_EQ(Get(Http(), "/v/b.txt").status, 404);
  EXPECT_EQ(Hook("web publish v/a.txt text/plain 6869"), "error path must begin with /");
  // The file exists, so 405 is about the method and not the path.
  EXPECT_EQ(Request(Http(), "DELETE /v/a.txt HTTP/1.1\r\n\r\n").status, 405);
  // A body above the limit is not read at all.
  EXPECT_EQ(
      Request(Http(), "POST /api/openkey/get HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n").status,
      0);
  // With true a plus becomes a space. "%zz" is no hex and "%4" is cut short, so both stay as they
  // are.
  EXPECT_EQ(HttpServer::Decode("a%20b+c%zz%4", true), "a b c%zz%4");
  // Of a repeated name the last value counts, and the leading "&" adds no field that gets in the
  // way.
  EXPECT_EQ(HttpServer::FormFields("&x=1&y=%E4%BD%A0&x=2&z")["x"], "2");
  // The client's line break after the body is not part of the last value.
  EXPECT_EQ(HttpServer::FormFields("&a=1&otime=2026-12-14%2001%3A30%3A00\r\n")["otime"],
            "2026-12-14 01:30:00");
}

TEST_F(WebSiteTest, OnlyTheVisitorsMemberReadsAndWritesItsConversation) {
  RawSession alice(m_service->Ports().login, "alice@demo.pelquardo");
  RawSession bob(m_service->Ports().login, "bob@demo.pelquardo");
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn());
  // The hook answers "ok" and the new visitor's id, which the rest of the test uses.
  std::istringstream arrived(Hook("visitor arrive alice@demo.pelquardo 2 web"));
  std::string ok;
  std::uint32_t visitor = 0;
  arrived >> ok >> visitor;
  ASSERT_EQ(ok, "ok");
  ASSERT_TRUE(alice.Receive(CMDG_VISITOR_LIST));
  ASSERT_EQ(Hook("visitor say " + std::to_string(visitor) + " hello there"), "ok");
  const auto said = alice.Receive(CMDG_WEB_VISITOR_MESSAGE);
  ASSERT_TRUE(said);
  EXPECT_EQ(LoadU32BE(said->Body() + 12), visitor) << "the sender after the 8-byte id";

  // Bob pages alice's visitor: an empty page. Alice gets the message.
  const auto page = U32s({5, visitor, 0, 0, 0, 100});
  bob.Send(CMDG_VISITOR_MESSAGES_REQUEST, page);
  auto answer = bob.Receive(CMDG_VISITOR_MESSAGES);
  ASSERT_TRUE(answer);
  // A stranger to the conversation gets a normal answer with zero messages rather than an error.
  EXPECT_EQ(LoadU32BE(answer->Body() + 8), 0u);
  EXPECT_EQ(LoadU32BE(answer->Body() + 16), 0u);
  alice.Send(CMDG_VISITOR_MESSAGES_REQUEST, page);
  answer = alice.Receive(CMDG_VISITOR_MESSAGES);
  ASSERT_TRUE(answer);
  EXPECT_EQ(LoadU32BE(answer->Body() + 8), 1u);
  EXPECT_EQ(LoadU32BE(answer->Body() + 16), 1u);

  // Bob may neither write to, transfer nor remark on alice's visitor.
  std::vector<std::uint8_t> chat = U32s({1, 1002, 1, visitor, 0, 0, 2});
  chat.insert(chat.end(), {'h', 'i'});
  chat.resize(chat.size() + 4, 0);
  bob.Send(CMDG_VISITOR_CHAT, chat);
  const auto refused = bob.Receive(CMDG_VISITOR_SEND_RESULT);
  ASSERT_TRUE(refused);
  // The code 3 refuses the message; the description further down confirms that it was not kept.
  EXPECT_EQ(LoadU32BE(refused->Body() + 4), 3u);
  bob.Send(CMDG_VISITOR_TRANSFER, U32s({7, 1002, visitor, 1}));
  const auto transfer = bob.Receive(CMDG_VISITOR_TRANSFER_ANSWER);
  ASSERT_TRUE(transfer);
  EXPECT_EQ(LoadU32BE(transfer->Body() + 4), 1u);
  std::vector<std::uint8_t> remark = U32s({8, visitor, 3});
  remark.insert(remark.end(), {'b', 'a', 'd'});
  bob.Send(CMDG_VISITOR_REMARK, remark);
  const auto remarked = bob.Receive(CMDG_VISITOR_REMARK_ANSWER);
  ASSERT_TRUE(remarked);
  EXPECT_EQ(LoadU32BE(remarked->Body() + 4), 1u);

  // Alice writes: the message is kept and its id reported.
  // The body still names bob as its sender: the session's user counts.
  alice.Send(CMDG_VISITOR_CHAT, chat);
  const auto sent = alice.Receive(CMDG_VISITOR_SEND_RESULT);
  ASSERT_TRUE(sent);
  EXPECT_EQ(LoadU32BE(sent->Body() + 4), 0u);
  // The message id takes two 32-bit words; joined by OR they are zero only if both halves are.
  EXPECT_NE(LoadU32BE(sent->Body() + 16) | LoadU32BE(sent->Body() + 20), 0u);
  // Two messages are the visitor's greeting and Alice's reply. Bob's message is not counted, his
  // remark was not stored and the visitor is still Alice's.
  EXPECT_EQ(Hook("visitor describe " + std::to_string(visitor)),
            "ok staff=1001 remark= messages=2");
  // A transfer to a disabled member is refused; to bob it works.
  alice.Send(CMDG_VISITOR_TRANSFER, U32s({9, 1004, visitor, 1}));
  const auto disabled = alice.Receive(CMDG_VISITOR_TRANSFER_ANSWER);
  ASSERT_TRUE(disabled);
  // A disabled target gives 2, where a transfer by someone not serving the visitor gave 1. The
  // visitor stays with Alice, so her next transfer can succeed.
  EXPECT_EQ(LoadU32BE(disabled->Body() + 4), 2u);
  alice.Send(CMDG_VISITOR_TRANSFER, U32s({10, 1002, visitor, 1}));
  const auto moved = alice.Receive(CMDG_VISITOR_TRANSFER_ANSWER);
  ASSERT_TRUE(moved);
  EXPECT_EQ(LoadU32BE(moved->Body() + 4), 0u);
  const auto event = bob.Receive(CMDG_VISITOR_SESSION_EVENT);
  ASSERT_TRUE(event);
  EXPECT_EQ(LoadU16BE(event->Body() + 10), 1);
  EXPECT_EQ(Hook("visitor end " + std::to_string(visitor)), "ok");
  // The end is told to Bob because the transfer made him the visitor's member.
  EXPECT_TRUE(bob.Receive(CMDG_VISITOR_SESSION_EVENT));
  EXPECT_EQ(Hook("visitor describe " + std::to_string(visitor)), "error no such visitor");
}

TEST_F(WebSiteTest, TheDeskAnswersTheSynchronisationFromTheMembersPointOfView) {
  RawSession alice(m_service->Ports().login, "alice@demo.pelquardo");
  RawSession bob(m_service->Ports().login, "bob@demo.pelquardo");
  ASSERT_TRUE(alice.SignedIn() && bob.SignedIn());
  std::istringstream arrived(Hook("visitor arrive alice@demo.pelquardo 1 王 http://a/b.png"));
  std::string ok;
  std::uint32_t visitor = 0;
  arrived >> ok >> visitor;
  ASSERT_EQ(ok, "ok");
  const auto pushed = alice.Receive(CMDG_VISITOR_LIST);
  ASSERT_TRUE(pushed);
  // The time in the pushed entry is kept for the details request below, which must find nothing
  // newer than it.
  const std::uint32_t updated = LoadU32BE(pushed->Body() + 12);

  // 256 listing nothing: alice's session comes back, open, as the desk keeps it; bob's is empty.
  alice.Send(CMDG_VISITOR_SESSION_LIST, U32s({31, 0}));
  auto states = alice.Receive(CMDG_VISITOR_STATES);
  ASSERT_TRUE(states);
  // Request number and count take 8 bytes, and one entry takes six words: visitor, time of change
  // and four more.
  ASSERT_EQ(states->BodySize(), 8u + 24u);
  EXPECT_EQ(LoadU32BE(states->Body()), 31u);
  EXPECT_EQ(LoadU32BE(states->Body() + 4), 1u);
  EXPECT_EQ(LoadU32BE(states->Body() + 8), visitor);
  const std::uint32_t changed = LoadU32BE(states->Body() + 12);
  // The four words after the time: the first and third are 1 while the visitor is there and turn
  // to 0 on leaving, and the last is the serving member.
  EXPECT_EQ(std::vector<std::uint8_t>(states->Body() + 16, states->Body() + 32),
            U32s({1, 2, 1, 1001}));
  // One pair of visitor and time. Time 0 would bring any state back, so the empty answer is due to
  // Bob not being the visitor's member.
  bob.Send(CMDG_VISITOR_SESSION_LIST, U32s({32, 1, visitor, 0}));
  states = bob.Receive(CMDG_VISITOR_STATES);
  ASSERT_TRUE(states);
  EXPECT_EQ(LoadU32BE(states->Body() + 4), 0u) << "bob never served the visitor";
  // Listed with the time it changed: nothing newer.
  alice.Send(CMDG_VISITOR_SESSION_LIST, U32s({33, 1, visitor, changed}));
  states = alice.Receive(CMDG_VISITOR_STATES);
  ASSERT_TRUE(states);
  EXPECT_EQ(LoadU32BE(states->Body() + 4), 0u);

  // 244: details only when newer than the time given (0 always), only for its members.
  alice.Send(CMDG_VISITOR_DETAILS_REQUEST, U32s({34, 2, visitor, 0, 999999, 0}));
  auto details = alice.Receive(CMDG_VISITOR_LIST);
  ASSERT_TRUE(details);
  EXPECT_EQ(LoadU32BE(details->Body()), 34u);
  EXPECT_EQ(LoadU32BE(details->Body() + 4), 1u);
  EXPECT_EQ(LoadU32BE(details->Body() + 8), visitor);
  alice.Send(CMDG_VISITOR_DETAILS_REQUEST, U32s({35, 1, visitor, updated}));
  details = alice.Receive(CMDG_VISITOR_LIST);
  ASSERT_TRUE(details);
  EXPECT_EQ(LoadU32BE(details->Body() + 4), 0u);
  bob.Send(CMDG_VISITOR_DETAILS_REQUEST, U32s({36, 1, visitor, 0}));
  details = bob.Receive(CMDG_VISITOR_LIST);
  ASSERT_TRUE(details);
  EXPECT_EQ(LoadU32BE(details->Body() + 4), 0u);
  // A count beyond the body is refused without an answer.
  alice.Send(CMDG_VISITOR_DETAILS_REQUEST, U32s({37, 3, visitor, 0}));
  EXPECT_TRUE(alice.Silent(CMDG_VISITOR_LIST));
  // 0x20000000 pairs of 8 bytes make 0x100000000, which is 0 in 32 bits: a size check done in
  // 32-bit arithmetic would accept this count.
  alice.Send(CMDG_VISITOR_SESSION_LIST, U32s({38, 0x20000000}));
  EXPECT_TRUE(alice.Silent(CMDG_VISITOR_STATES));

  // The visitor leaves: 290 with the code; later states show it closed.
  EXPECT_EQ(Hook("visitor leave " + std::to_string(visitor) + " 3"), "error bad code");
  ASSERT_EQ(Hook("visitor leave " + std::to_string(visitor) + " 4"), "ok");
  const auto left = alice.Receive(CMDG_APP_VISITOR_SEND_RESULT);
  ASSERT_TRUE(left);
  // The whole body is compared; its fourth word is the code given to the hook.
  EXPECT_EQ(std::vector<std::uint8_t>(left->Body(), left->Body() + left->BodySize()),
            U32s({1001, visitor, 0, 4, 0, 0}));
  alice.Send(CMDG_VISITOR_SESSION_LIST, U32s({39, 1, visitor, 0}));
  states = alice.Receive(CMDG_VISITOR_STATES);
  ASSERT_TRUE(states);
  // Asserted, because the lines below read an entry that exists only when the count is 1.
  ASSERT_EQ(LoadU32BE(states->Body() + 4), 1u);
  EXPECT_EQ(std::vector<std::uint8_t>(states->Body() + 16, states->Body() + 32),
            U32s({0, 2, 0, 1001}));
}

}  // namespace

namespace {

// The ret of one account-binding call of alice with her current password, the form signed as
// the client signs it; extra fields are the call's own.
class AccountBindingTest : public WebSiteTest {
 protected:
  int Ret(const std::string& call, std::map<std::string, std::string> fields,
          const std::string& password = "demo1234", const std::string& salt = {}) {
    // emplace keeps a value that is already there, so a call can pass its own id, user_id, org_id
    // or pcode.
    fields.emplace("id", "qor");
    fields.emplace("user_id", "alice");
    fields.emplace("org_id", "demo.pelquardo");
    // The password itself is not sent: the MD5 texts of user name and password are joined and
    // hashed again.
    fields.emplace("pcode", Md5(Md5("alice") + Md5(password)));
    std::string checked = salt.empty() ? ServiceOptions().webSalt : salt;
    // The map iterates in key order, which gives the order the checksum needs: for bindEmail the
    // salt, then email, id, org_id, pcode and user_id, with unencoded values.
    for (const auto& [key, value] : fields)
      checked += "&" + key + "=" + value;
    // Added only now, as the checksum cannot cover itself.
    fields.emplace("ochecksum", Md5(checked));
    std::string body;
    // Values are percent-encoded here, after signing; an "&" in a value becomes %26 and does not
    // start a new field.
    for (const auto& [key, value] : fields)
      body +=
          "&" + key + "=" + QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
    const Reply reply = Post(Http(), "/api/account/" + call, body);
    EXPECT_EQ(reply.status, 200) << call;
    const std::size_t at = reply.body.find("\"ret\":");
    // The number starts 6 characters on, after "ret": with its quotes and colon. Without that text
    // the result is -1, which no call is expected to give.
    return at == std::string::npos ? -1 : std::atoi(reply.body.c_str() + at + 6);
  }
  // The SMS code last sent to alice, from the test hook.
  std::string Code() {
    const std::string answer = Hook("bind code alice@demo.pelquardo");
    // An answer other than "ok" is returned whole, so that a failed comparison shows the error
    // text.
    return answer.starts_with("ok ") ? answer.substr(3) : answer;
  }
};

}  // namespace

TEST_F(AccountBindingTest, FormsAreCheckedAgainstTheLastSignIn) {
  // Before alice signed in the service knows no code of hers.
  EXPECT_EQ(Ret("bindEmail", {{"email", "a@mail.cn"}}), 4);
  RawSession alice(m_service->Ports().login, "alice@demo.pelquardo");
  ASSERT_TRUE(alice.SignedIn());
  EXPECT_EQ(Ret("bindEmail", {{"email", "a@mail.cn"}}, "wrong"), 4);
  // The password is right but the signature is not, which gives 3 instead of 4.
  EXPECT_EQ(Ret("bindEmail", {{"email", "a@mail.cn"}}, "demo1234", "another salt"), 3);
  EXPECT_EQ(Post(Http(), "/api/account/bindNothing", "&id=qor").status, 404);
  // An "&" inside a value stays inside it.
  EXPECT_EQ(Ret("bindEmail", {{"email", "a&org_id=x@mail.cn"}}), 0);
}

TEST_F(AccountBindingTest, EmailBindsAfterItsMailAndUnbinds) {
  RawSession alice(m_service->Ports().login, "alice@demo.pelquardo");
  ASSERT_TRUE(alice.SignedIn());
  EXPECT_EQ(Hook("bind confirm alice@demo.pelquardo"), "error no mail waits");
  EXPECT_EQ(Ret("bindEmail", {{"email", "a@mail.cn"}}), 0);
  EXPECT_EQ(Ret("unbindEmail", {{"email", "a@mail.cn"}}), 2009);  // not bound before the mail
  EXPECT_EQ(Hook("bind confirm alice@demo.pelquardo"), "ok a@mail.cn");
  // The next contact list ends with the bound e-mail and the (empty) bound mobile number.
  alice.Send(CMDG_CONTACT_LIST_REQUEST, U32s({0}));
  const auto list = alice.Receive(CMDG_CONTACT_LIST);
  ASSERT_TRUE(list);
  const std::string body(reinterpret_cast<const char*>(list->Body()), list->BodySize());
  // The 17 bytes are a length of 9 in four bytes, the nine characters of the address and a zero
  // length for the mobile number. The literal is split after \x09 because the "a" would otherwise
  // be read as another hex digit, and the explicit size keeps the zero bytes.
  EXPECT_TRUE(
      body.ends_with(std::string("\0\0\0\x09"
                                 "a@mail.cn\0\0\0\0",
                                 17)));
  // Upper and lower case make no difference: this is the address already bound.
  EXPECT_EQ(Ret("bindEmail", {{"email", "A@mail.cn"}}), 2000);
  EXPECT_EQ(Ret("unbindEmail", {{"email", "b@mail.cn"}}), 2009);
  EXPECT_EQ(Ret("unbindEmail", {{"email", "a@mail.cn"}}), 0);
  EXPECT_EQ(Ret("unbindEmail", {{"email", "a@mail.cn"}}), 2009);
}

TEST_F(AccountBindingTest, MobileBindsWithItsCodeThreeCodesADay) {
  RawSession alice(m_service->Ports().login, "alice@demo.pelquardo");
  ASSERT_TRUE(alice.SignedIn());
  const std::map<std::string, std::string> number{{"mobile", "13812345678"}};
  EXPECT_EQ(Ret("checkSmsAuthCode", {{"mobile", "13812345678"}, {"auth_code", "123456"}}), 2008);
  EXPECT_EQ(Ret("bindMobile", number), 0);  // code 1 of today
  const std::string code = Code();
  ASSERT_EQ(code.size(), 6u);
  // Should the real code happen to be 111111, the other value is used, so this one is always
  // wrong.
  const std::string wrong = code == "111111" ? "222222" : "111111";
  EXPECT_EQ(Ret("checkSmsAuthCode", {{"mobile", "13812345678"}, {"auth_code", wrong}}), 2008);
  // A code is valid only for the number it was sent to. Neither wrong attempt uses it up, as the
  // next check succeeds.
  EXPECT_EQ(Ret("checkSmsAuthCode", {{"mobile", "13900000000"}, {"auth_code", code}}), 2008);
  EXPECT_EQ(Ret("checkSmsAuthCode", {{"mobile", "13812345678"}, {"auth_code", code}}), 0);
  // Used once only; the number is bound now.
  EXPECT_EQ(Ret("checkSmsAuthCode", {{"mobile", "13812345678"}, {"auth_code", code}}), 2008);
  // Refused without counting towards the three codes of the day: two more are still granted below.
  EXPECT_EQ(Ret("bindMobile", number), 2002);

  const std::map<std::string, std::string> other{{"mobile", "13900000000"}};
  EXPECT_EQ(Ret("bindMobile", other), 0);  // code 2
  EXPECT_EQ(Ret("bindMobile", other), 0);  // code 3
  const std::string third = Code();
  EXPECT_EQ(Ret("bindMobile", other), 2007);  // a fourth is refused
  // The refused request leaves the third code in place.
  EXPECT_EQ(Code(), third);
  EXPECT_EQ(Hook("bind expire alice@demo.pelquardo"), "ok");
  // An expired code is told apart from a wrong one, which gives 2008.
  EXPECT_EQ(Ret("checkSmsAuthCode", {{"mobile", "13900000000"}, {"auth_code", third}}), 2010);

  // The second number was never confirmed, so only the first is bound and can be unbound.
  EXPECT_EQ(Ret("unbindMobile", other), 2009);
  EXPECT_EQ(Ret("unbindMobile", number), 0);
}
