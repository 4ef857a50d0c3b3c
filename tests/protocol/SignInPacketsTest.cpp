/*
 * Checks the byte layout of the sign-in packets in both directions. Requests are built and read
 * back at fixed big-endian offsets, while answers are assembled by hand and given to the parsers.
 * The parsers receive a pointer and the number of bytes that arrived, so many cases make a length
 * or count inside the packet disagree with that size. A parsed route answer is also carried on
 * into the server table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ByteOrder.h"
#include "SignInPackets.h"

namespace {

// A route answer written byte by byte: mLen/mCmd (not read), N, N entries, then the trailer.
std::vector<std::uint8_t> RouteAnswerBytes(std::uint32_t count, std::uint32_t trailerLength,
                                           std::uint32_t kind = 0, std::uint32_t b = 0,
                                           std::uint32_t c = 0) {
  // Twelve bytes of head, six per entry and sixteen of trailer: 14 entries give 12 + 84 + 16 = 112
  // bytes.
  std::vector<std::uint8_t> bytes(12 + 6 * count + 16, 0);
  StoreU16BE(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  StoreU16BE(bytes.data() + 2, 223);
  StoreU32BE(bytes.data() + 8, count);
  for (std::uint32_t k = 0; k < count; ++k) {
    // Address and port both follow the index, so a value in the table shows which entry it came
    // from.
    StoreU32BE(bytes.data() + 12 + 6 * k, 0x7F000000u + k + 1);  // 127.0.0.(k+1)
    StoreU16BE(bytes.data() + 16 + 6 * k, static_cast<std::uint16_t>(9000 + k));
  }
  std::uint8_t* trailer = bytes.data() + 12 + 6 * count;
  StoreU32BE(trailer, trailerLength);
  StoreU32BE(trailer + 4, kind);
  StoreU32BE(trailer + 8, b);
  StoreU32BE(trailer + 12, c);
  return bytes;
}

}  // namespace

TEST(RouteRequest, LayoutAndAccountCut) {
  const std::string longAccount(300, 'a');
  // The account field covers bytes 16 to 275. Of the 300 characters 259 are kept, which leaves the
  // last byte for the NUL and the next field at 276.
  const auto request = BuildRouteRequest(longAccount, 1);
  EXPECT_EQ(LoadU16BE(&request[0]), 280);
  EXPECT_EQ(LoadU16BE(&request[2]), 222);
  EXPECT_EQ(LoadU32BE(&request[4]), 0u);
  EXPECT_EQ(LoadU16BE(&request[8]), 14);
  EXPECT_EQ(LoadU16BE(&request[10]), 1);
  EXPECT_EQ(request[16 + 258], 'a');
  EXPECT_EQ(request[16 + 259], 0);  // byte 275 is always NUL
  EXPECT_EQ(LoadU16BE(&request[276]), 1);
}

TEST(RouteReply, FourteenEntriesFillTheTable) {
  const auto bytes = RouteAnswerBytes(14, 0);
  ASSERT_EQ(bytes.size(), 112u);
  const RouteReply reply = ParseRouteReply(bytes.data(), bytes.size());
  ASSERT_EQ(reply.kind, RouteReply::kAnswer);
  // The sixteen trailer bytes are present, but their length field is 0, and that field decides.
  EXPECT_FALSE(reply.answer.hasTrailer);
  ServerTable table;
  FillServerTable(reply.answer, table);
  // Entry k has address 127.0.0.(k+1) and port 9000 + k. The login server is thus entry 0, while
  // the relay takes its TCP port from entry 4 and its UDP port from entry 5.
  EXPECT_EQ(table.login, (ServerEndpoint{0x7F000001u, 9000}));
  EXPECT_EQ(table.locationCode, 0x7F000004u);
  EXPECT_EQ(table.relayTcpAddress, 0x7F000005u);
  EXPECT_EQ(table.relayTcpPort, 9004);
  EXPECT_EQ(table.relayUdpPort, 9005);
  EXPECT_EQ(table.tcpLogin, (ServerEndpoint{0x7F000007u, 9006}));
  EXPECT_EQ(table.attachment, (ServerEndpoint{0x7F00000Au, 9009}));
  EXPECT_EQ(table.remoteAssist, (ServerEndpoint{0x7F00000Eu, 9013}));
}

TEST(RouteReply, MalformedAnswersAreIgnored) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  auto thirteen = RouteAnswerBytes(13, 0);
  // Thirteen entries make only 106 bytes. Padding to 112 gets past the minimum size, so the count
  // alone must cause the refusal.
  thirteen.resize(112, 0);
  auto oversized = RouteAnswerBytes(14, 0);
  StoreU32BE(oversized.data() + 8, 1000);  // N far beyond the datagram
  auto huge = RouteAnswerBytes(14, 0);
  // In 32-bit arithmetic 12 + 6 * N would wrap round to 6 for this count and appear to fit, so the
  // bound has to hold without overflow.
  StoreU32BE(huge.data() + 8, 0xFFFFFFFFu);
  auto shortAnswer = RouteAnswerBytes(14, 0);
  shortAnswer.resize(111);
  auto cutTrailer = RouteAnswerBytes(16, 3, 2, 5, 6);
  // With 16 entries the cut datagram still has 116 bytes. It passes the minimum of 112 and can be
  // refused only by checking the trailer itself.
  cutTrailer.resize(12 + 6 * 16 + 8);  // kind present, B and C missing
  const Case cases[] = {{"N = 13", thirteen},
                        {"N beyond the datagram", oversized},
                        {"N = 2^32 - 1", huge},
                        {"shorter than 112 bytes", shortAnswer},
                        {"trailer cut before B and C", cutTrailer}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseRouteReply(c.bytes.data(), c.bytes.size()).kind, RouteReply::kIgnored) << c.name;
  }
}

TEST(RouteReply, TrailerAndErrorAnswers) {
  // For trailer kind 2 the next number is the account id and the last one the organisation id.
  const auto numeric = RouteAnswerBytes(14, 3, 2, 12345, 0);
  const RouteReply reply = ParseRouteReply(numeric.data(), numeric.size());
  ASSERT_EQ(reply.kind, RouteReply::kAnswer);
  EXPECT_TRUE(reply.answer.hasTrailer);
  EXPECT_EQ(reply.answer.trailerKind, 2u);
  EXPECT_EQ(reply.answer.accountId, 12345u);
  EXPECT_EQ(reply.answer.organisationId, 0u);

  // An error answer has the same command, 223, but is only 12 bytes long. Its 16-bit code sits at
  // offset 8, where a route answer has its count.
  std::uint8_t error[12] = {0, 12, 0, 223, 0, 0, 0, 0, 0, 4, 0, 0};
  const RouteReply refused = ParseRouteReply(error, sizeof error);
  EXPECT_EQ(refused.kind, RouteReply::kError);
  EXPECT_EQ(refused.errorCode, 4);
}

TEST(VersionAnswer, RecordsAreBoundedByTheDatagram) {
  std::vector<std::uint8_t> bytes(16, 0);
  StoreU16BE(bytes.data() + 2, 107);
  StoreU16BE(bytes.data() + 8, 2);
  StoreU16BE(bytes.data() + 12, 1);
  StoreU16BE(bytes.data() + 14, 50);  // claims 50 records, carries one and a cut one
  // Kind 3, extra 7, number 0x00000100 = 256, then a NUL-terminated name.
  const std::uint8_t record[] = {0, 3, 0, 7, 0, 0, 1, 0, 'P', 'C', 0};
  bytes.insert(bytes.end(), record, record + sizeof record);
  const std::uint8_t cut[] = {0, 4, 0, 0, 0, 0, 0, 9, 'x', 'y'};  // no NUL
  bytes.insert(bytes.end(), cut, cut + sizeof cut);
  // The length field is written last, once both records are appended, because it must equal the
  // datagram size.
  StoreU16BE(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  const auto answer = ParseVersionAnswer(bytes.data(), bytes.size());
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->lastPart);
  EXPECT_EQ(answer->partTotal, 1);
  // The announced 50 is only an upper limit: reading ends at the record without a NUL, and the
  // complete one before it is kept.
  ASSERT_EQ(answer->records.size(), 1u);
  EXPECT_EQ(answer->records[0].kind, 3);
  EXPECT_EQ(answer->records[0].extra, 7);
  EXPECT_EQ(answer->records[0].number, 256u);
  EXPECT_EQ(answer->records[0].name, QStringLiteral("PC"));

  // A length field one above the real size makes the whole answer invalid.
  StoreU16BE(bytes.data(), static_cast<std::uint16_t>(bytes.size() + 1));
  EXPECT_FALSE(ParseVersionAnswer(bytes.data(), bytes.size()));
}

TEST(LoginRequest, Layout) {
  LoginRequestFields fields;
  fields.command = 219;
  fields.status = 1;
  fields.accountUtf8 = std::string(300, 'x');
  fields.passwordUtf8 = "0123456789abcdef0123456789abcdef";
  fields.clientSource = 1;
  fields.locationCode = 0x01020304;
  fields.time = 1700000000;
  // The account is cut to 259 characters and a NUL, as in the route request. The 32 password
  // characters start at 276 and are followed by a NUL too.
  const auto request = BuildLoginRequest(fields);
  EXPECT_EQ(LoadU16BE(&request[0]), 432);
  EXPECT_EQ(LoadU16BE(&request[2]), 219);
  EXPECT_EQ(LoadU32BE(&request[12]), 1u);
  EXPECT_EQ(request[16 + 258], 'x');
  EXPECT_EQ(request[16 + 259], 0);
  EXPECT_EQ(std::memcmp(&request[276], fields.passwordUtf8.data(), 32), 0);
  EXPECT_EQ(request[276 + 32], 0);
  EXPECT_EQ(LoadU32BE(&request[312]), 18u);
  EXPECT_EQ(LoadU16BE(&request[316]), 296);
  EXPECT_EQ(LoadU16BE(&request[318]), 1);
  EXPECT_EQ(LoadU32BE(&request[320]), 0x01020304u);
  EXPECT_EQ(LoadU16BE(&request[422]), 0);
  EXPECT_EQ(LoadU32BE(&request[424]), 1700000000u);
}

TEST(LoginReply, FieldsAndTheLoginKeyBound) {
  std::uint8_t reply[56] = {};
  StoreU16BE(reply, 56);
  StoreU16BE(reply + 2, 4);
  StoreU32BE(reply + 8, 1001);
  StoreU32BE(reply + 12, 1);
  StoreU16BE(reply + 16, 2);
  StoreU32BE(reply + 24, 0x0A000001);
  // Six bytes copy the NUL as well. The key is decimal text in the last 18 bytes of the reply, 38
  // to 55.
  std::memcpy(reply + 38, "12345", 6);
  auto parsed = ParseLoginReply(reply, sizeof reply);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->userId, 1001u);
  EXPECT_EQ(parsed->result, 1u);
  EXPECT_EQ(parsed->lastLogin.terminalKind, 2);
  EXPECT_EQ(parsed->lastLogin.address, 0x0A000001u);
  EXPECT_EQ(parsed->loginKey, 12345u);

  // The field is full of digits with no NUL: only its 18 bytes count (too big: 0), and
  // nothing beyond it is read.
  std::memset(reply + 38, '9', 18);
  parsed = ParseLoginReply(reply, sizeof reply);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->loginKey, 0u);

  // Text that is not a number gives key 0, just like one that is too large, and the reply still
  // parses.
  std::memcpy(reply + 38, "abc", 4);
  EXPECT_EQ(ParseLoginReply(reply, sizeof reply)->loginKey, 0u);

  // One byte too few, or another command than 4, rejects the reply as a whole.
  EXPECT_FALSE(ParseLoginReply(reply, 55));
  StoreU16BE(reply + 2, 5);
  EXPECT_FALSE(ParseLoginReply(reply, sizeof reply));
}

TEST(LoginReply, RefusalTexts) {
  EXPECT_TRUE(IsLoginAccepted(1));
  EXPECT_TRUE(IsLoginAccepted(4));
  EXPECT_FALSE(IsLoginAccepted(0));
  EXPECT_EQ(LoginRefusalFor(2).text, QStringLiteral("对不起，您输入的帐号不存在。"));
  // Code 8 keeps its own number, whereas 5 has no entry of its own and falls back to 999 with the
  // general failure text.
  EXPECT_EQ(LoginRefusalFor(8).resultCode, 8);
  EXPECT_EQ(LoginRefusalFor(5).resultCode, 999);
  EXPECT_EQ(LoginRefusalFor(5).text, QStringLiteral("登录失败！"));
}
