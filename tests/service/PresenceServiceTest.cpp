// The organisation, presence, restriction, terminal and password families of the stand-in
// service, driven in-process by raw signed-in sessions.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <map>
#include <thread>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "Directory.h"
#include "GeneratedOrganisation.h"
#include "RawSession.h"
#include "SendRestrictions.h"
#include "ServiceTestClient.h"
#include "StandinService.h"

namespace {

const std::string kAlice = "alice@demo.pelquardo";
const std::string kBob = "bob@demo.pelquardo";
const std::string kErin = "erin@demo.pelquardo";

using Bytes = std::vector<std::uint8_t>;

Bytes U32s(std::initializer_list<std::uint32_t> values) {
  Bytes bytes;
  for (std::uint32_t value : values) {
    bytes.resize(bytes.size() + 4);
    StoreU32BE(bytes.data() + bytes.size() - 4, value);
  }
  return bytes;
}

// Every whole u32 of a message's body.
std::vector<std::uint32_t> BodyU32s(const InboundPacket& message) {
  std::vector<std::uint32_t> values;
  for (std::size_t at = 0; at + 4 <= message.BodySize(); at += 4)
    values.push_back(LoadU32BE(message.Body() + at));
  return values;
}

// Reads the rows of answer 10 (or 125 with parent and type); answer 10 ends with the asking
// user's bound login e-mail and mobile number.
struct Row {
  std::uint32_t id, parent, type;
  std::string account, nickname, name, signature, email, mobile, tel;
  std::uint32_t avatar = 0;
  std::uint16_t sex = 0;
};
std::vector<Row> Rows(const InboundPacket& message, bool withParentAndType,
                      std::pair<std::string, std::string>* loginNames = nullptr) {
  const std::uint8_t* p = message.Body();
  const std::uint8_t* end = p + message.BodySize();
  auto u32 = [&] {
    const std::uint32_t v = LoadU32BE(p);
    p += 4;
    return v;
  };
  auto text = [&] {
    const std::uint32_t length = u32();
    std::string t(reinterpret_cast<const char*>(p), length);
    p += length;
    return t;
  };
  std::vector<Row> rows(u32());
  for (Row& row : rows) {
    row.id = u32();
    row.parent = withParentAndType ? u32() : 0;
    row.type = withParentAndType ? u32() : 0;
    row.account = text();
    row.nickname = text();
    row.name = text();
    row.signature = text();
    row.avatar = u32();
    row.sex = LoadU16BE(p);
    p += 2;
    row.email = text();
    row.mobile = text();
    row.tel = text();
    p += 4;  // update time
  }
  if (!withParentAndType) {
    std::string email = text();
    std::string mobile = text();
    if (loginNames) *loginNames = {std::move(email), std::move(mobile)};
  }
  EXPECT_EQ(p, end);
  return rows;
}

class FamiliesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ServiceOptions options;
    options.resendMs = 150;
    options.dbPath = m_dir.filePath("directory.db").toStdString();
    m_service = std::make_unique<StandinService>(options);
    m_service->Open();
    m_thread = std::thread([this] { m_service->Run(); });
  }
  void TearDown() override {
    m_service->Stop();
    m_thread.join();
  }
  std::uint16_t Port() const { return m_service->Ports().login; }
  std::string Hook(const std::string& line) const {
    return HookCommand(m_service->Ports().phone, line);
  }
  // The login result code of a password sign-in.
  std::uint32_t LoginResult(const std::string& account, const std::string& password) const {
    UdpTestClient client;
    client.Send(Port(), LoginRequest(account, PasswordCredential(password)));
    const auto reply = client.Receive();
    return reply ? LoadU32BE(reply->data() + 12) : 999;
  }

  QTemporaryDir m_dir;
  std::unique_ptr<StandinService> m_service;
  std::thread m_thread;
};

}  // namespace

TEST_F(FamiliesTest, PresenceReachesTheOrganisationWithTheTrueSender) {
  RawSession alice(Port(), kAlice);
  ASSERT_TRUE(alice.SignedIn());
  {
    RawSession bob(Port(), kBob);
    ASSERT_TRUE(bob.SignedIn());
    auto online = alice.Receive(CMDG_PRESENCE);
    ASSERT_TRUE(online);
    EXPECT_EQ(BodyU32s(*online), (std::vector<std::uint32_t>{1002, 2}));

    bob.Send(CMDG_PRESENCE, U32s({1005, 1}));  // claims to be erin
    auto away = alice.Receive(CMDG_PRESENCE);
    ASSERT_TRUE(away);
    EXPECT_EQ(BodyU32s(*away), (std::vector<std::uint32_t>{1002, 1}));
    EXPECT_TRUE(bob.Silent(CMDG_PRESENCE));  // no echo to the sender

    bob.Send(CMDG_PRESENCE, U32s({1002, 7}));  // not a presence
    EXPECT_TRUE(alice.Silent(CMDG_PRESENCE));

    alice.Send(CMDG_PRESENCE_LIST_REQUEST, {});
    auto list = alice.Receive(CMDG_PRESENCE_LIST);
    ASSERT_TRUE(list);
    const auto pairs = BodyU32s(*list);
    ASSERT_EQ(pairs.size(), 20u);  // every person of the organisation
    EXPECT_EQ(pairs[0], 1001u);
    EXPECT_EQ(pairs[1], 2u);
    EXPECT_EQ(pairs[3], 1u);  // bob away
    EXPECT_EQ(pairs[5], 0u);  // carol offline
    bob.Logoff();
  }
  auto offline = alice.Receive(CMDG_PRESENCE);
  ASSERT_TRUE(offline);
  EXPECT_EQ(BodyU32s(*offline), (std::vector<std::uint32_t>{1002, 0}));
}

TEST_F(FamiliesTest, ContactListIdsAndOrganisationRows) {
  RawSession alice(Port(), kAlice);
  ASSERT_TRUE(alice.SignedIn());
  alice.Send(CMDG_CONTACT_LIST_REQUEST, U32s({0}));
  auto list = alice.Receive(CMDG_CONTACT_LIST);
  ASSERT_TRUE(list);
  std::pair<std::string, std::string> loginNames{"-", "-"};
  const auto people = Rows(*list, false, &loginNames);
  ASSERT_EQ(people.size(), 10u);
  EXPECT_EQ(loginNames, (std::pair<std::string, std::string>{}));  // nothing bound
  EXPECT_EQ(people[0].id, 1001u);
  EXPECT_EQ(people[0].account, kAlice);
  EXPECT_EQ(people[9].name, "李静");

  auto tree = alice.Receive(CMDG_ORGANISATION_ROWS);
  ASSERT_TRUE(tree);
  const auto rows = Rows(*tree, true);
  ASSERT_EQ(rows.size(), 15u);
  // Departments first, every parent before its children; then the people in them.
  const std::vector<std::uint32_t> departments = {rows[0].id, rows[1].id, rows[2].id, rows[3].id,
                                                  rows[4].id};
  EXPECT_EQ(departments, (std::vector<std::uint32_t>{1, 2, 4, 5, 3}));
  EXPECT_EQ(rows[4].parent, 2u);
  EXPECT_EQ(rows[4].type, 1u);
  EXPECT_EQ(rows[4].name, "Platform");
  EXPECT_EQ(rows[7].id, 1003u);
  EXPECT_EQ(rows[7].parent, 3u);
  EXPECT_EQ(rows[7].type, 2u);

  alice.Send(CMDG_CONTACT_LIST_REQUEST, U32s({1700000000}));  // nothing changed since
  auto none = alice.Receive(CMDG_CONTACT_LIST);
  ASSERT_TRUE(none);
  EXPECT_TRUE(Rows(*none, false).empty());

  alice.Send(CMDG_CONTACT_IDS_REQUEST, U32s({0}));
  auto ids = alice.Receive(CMDG_CONTACT_IDS);
  ASSERT_TRUE(ids);
  auto values = BodyU32s(*ids);
  ASSERT_EQ(values.size(), 16u);
  EXPECT_GE(values[0], 1700000000u);  // the time stamp
  values.erase(values.begin());
  EXPECT_EQ(values, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 1001, 1002, 1003, 1004, 1005, 1006,
                                                1007, 1008, 1009, 1010}));

  // A body whose fields run past its end is refused.
  alice.Send(CMDG_CONTACT_UPDATE, Bytes(100, 7));
  auto saved = alice.Receive(CMDG_CONTACT_UPDATE_ANSWER);
  ASSERT_TRUE(saved);
  EXPECT_EQ(BodyU32s(*saved), (std::vector<std::uint32_t>{0, 1}));
  alice.Send(CMDG_MAIL_DOMAINS_REQUEST, U32s({0}));
  auto domains = alice.Receive(CMDG_MAIL_DOMAINS);
  ASSERT_TRUE(domains);
  // The organisation's group: its id, name, an empty remark, one domain shown by its name.
  const std::string group = std::string("Demo Organisation") + '\0' + '\0';
  const std::string domain = std::string("demo.pelquardo") + '\0' + "Demo Organisation" + '\0';
  ASSERT_EQ(domains->BodySize(), 4 + group.size() + 4 + domain.size());
  EXPECT_EQ(LoadU32BE(domains->Body()), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(domains->Body()) + 4, group.size()), group);
  EXPECT_EQ(LoadU32BE(domains->Body() + 4 + group.size()), 1u);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(domains->Body()) + 8 + group.size(), domain.size()),
      domain);
}

// A personal details body (11): transaction id, a contact id, nickname, full name, signature,
// avatar, sex, e-mail, mobile, telephone.
Bytes ProfileBody(std::uint32_t namedId, const std::string& signature, std::uint16_t sex = 2) {
  Bytes body = U32s({7, namedId});
  const auto text = [&](const std::string& value) {
    const Bytes length = U32s({static_cast<std::uint32_t>(value.size())});
    body.insert(body.end(), length.begin(), length.end());
    body.insert(body.end(), value.begin(), value.end());
  };
  text("Ally");
  text("Alice Wang");
  text(signature);
  const Bytes avatar = U32s({12});
  body.insert(body.end(), avatar.begin(), avatar.end());
  body.push_back(static_cast<std::uint8_t>(sex >> 8));
  body.push_back(static_cast<std::uint8_t>(sex));
  text("ally@demo.pelquardo");
  text("13900002222");
  text("010-12345678");
  return body;
}

// The record changes the sender's own row only, whatever id the body names; the colleagues'
// next contact list since any time they hold brings it, signature and telephone too. A sex
// outside 0 to 2 refuses the record.
TEST_F(FamiliesTest, AProfileChangesOnlyTheSendersRowAndReachesColleagues) {
  RawSession alice(Port(), kAlice);
  RawSession bob(Port(), "bob@demo.pelquardo");
  ASSERT_TRUE(alice.SignedIn());
  ASSERT_TRUE(bob.SignedIn());
  bob.Send(CMDG_CONTACT_LIST_REQUEST, U32s({0}));
  auto before = bob.Receive(CMDG_CONTACT_LIST);
  ASSERT_TRUE(before);
  const std::vector<Row> old = Rows(*before, false);
  ASSERT_GE(old.size(), 2u);
  ASSERT_EQ(old[1].id, 1002u);

  alice.Send(CMDG_CONTACT_UPDATE, ProfileBody(1002, "new words"));
  auto saved = alice.Receive(CMDG_CONTACT_UPDATE_ANSWER);
  ASSERT_TRUE(saved);
  EXPECT_EQ(BodyU32s(*saved), (std::vector<std::uint32_t>{0, 0}));
  alice.Send(CMDG_CONTACT_UPDATE, ProfileBody(1001, "refused", 3));
  auto refused = alice.Receive(CMDG_CONTACT_UPDATE_ANSWER);
  ASSERT_TRUE(refused);
  EXPECT_EQ(BodyU32s(*refused), (std::vector<std::uint32_t>{0, 1}));

  bob.Send(CMDG_CONTACT_LIST_REQUEST, U32s({1700000000}));
  auto after = bob.Receive(CMDG_CONTACT_LIST);
  ASSERT_TRUE(after);
  const std::vector<Row> changed = Rows(*after, false);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].id, 1001u);
  EXPECT_EQ(changed[0].nickname, "Ally");
  EXPECT_EQ(changed[0].name, "Alice Wang");
  EXPECT_EQ(changed[0].signature, "new words");
  EXPECT_EQ(changed[0].avatar, 12u);
  EXPECT_EQ(changed[0].sex, 2u);
  EXPECT_EQ(changed[0].email, "ally@demo.pelquardo");
  EXPECT_EQ(changed[0].mobile, "13900002222");
  EXPECT_EQ(changed[0].tel, "010-12345678");
  bob.Send(CMDG_CONTACT_LIST_REQUEST, U32s({0}));
  auto all = bob.Receive(CMDG_CONTACT_LIST);
  ASSERT_TRUE(all);
  const std::vector<Row> now = Rows(*all, false);
  ASSERT_GE(now.size(), 2u);
  EXPECT_EQ(now[1].id, 1002u);
  EXPECT_EQ(now[1].name, old[1].name);
  EXPECT_EQ(now[1].signature, old[1].signature);
}

TEST_F(FamiliesTest, RestrictionListsMarksAndWindowAreSent) {
  RawSession alice(Port(), kAlice);
  ASSERT_TRUE(alice.SignedIn());
  EXPECT_EQ(Hook("restrict " + kAlice + " 2 2,4"), "ok 1");
  auto pushed = alice.Receive(CMDG_SEND_RESTRICTIONS);
  ASSERT_TRUE(pushed);
  EXPECT_EQ(BodyU32s(*pushed), (std::vector<std::uint32_t>{2, 2, 4}));
  EXPECT_EQ(Hook("restrict " + kAlice + " 5 1"), "error bad kind or ids");
  EXPECT_EQ(Hook("restrict nobody@demo.pelquardo 1 1"), "error no such account");

  alice.Send(CMDG_SEND_RESTRICTIONS_REQUEST, {});
  for (std::uint32_t kind = 1; kind <= 4; ++kind) {
    auto set = alice.Receive(CMDG_SEND_RESTRICTIONS);
    ASSERT_TRUE(set);
    auto expected = kind == 2 ? std::vector<std::uint32_t>{2, 2, 4} : std::vector{kind};
    EXPECT_EQ(BodyU32s(*set), expected);
  }

  EXPECT_EQ(Hook("mark " + kAlice + " 1003"), "ok 1");
  auto marked = alice.Receive(CMDG_FLAGGED_ID);
  ASSERT_TRUE(marked);
  EXPECT_EQ(BodyU32s(*marked), (std::vector<std::uint32_t>{1003}));
  alice.Send(CMDG_FLAGGED_IDS_REQUEST, {});
  auto all = alice.Receive(CMDG_FLAGGED_IDS);
  ASSERT_TRUE(all);
  EXPECT_EQ(BodyU32s(*all), (std::vector<std::uint32_t>{1003}));

  EXPECT_EQ(Hook("signin-window " + kAlice + " 1,8,0,0"), "error bad window");
  EXPECT_EQ(Hook("signin-window " + kAlice + " 1,5,28800,64800"), "ok 1");
  alice.Receive(CMDG_TIME_WINDOW);
  alice.Send(CMDG_TIME_WINDOW_REQUEST, {});
  auto window = alice.Receive(CMDG_TIME_WINDOW);
  ASSERT_TRUE(window);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(window->Body()), window->BodySize()),
            std::string("1,5,28800,64800", 16));
  alice.Send(CMDG_SIGNAL_REQUEST, {});
  EXPECT_TRUE(alice.Receive(CMDG_SIGNAL));
}

TEST_F(FamiliesTest, SignInWindowIsEnforcedAtLogin) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int today = local.tm_wday == 0 ? 7 : local.tm_wday;
  const int otherDay = today % 7 + 1;
  const std::string other = std::to_string(otherDay) + "," + std::to_string(otherDay);
  ASSERT_EQ(Hook("signin-window " + kErin + " " + other + ",0,86399"), "ok 0");
  EXPECT_EQ(LoginResult(kErin, "demo1234"), 6u);
  const std::string day = std::to_string(today) + "," + std::to_string(today);
  ASSERT_EQ(Hook("signin-window " + kErin + " " + day + ",0,86399"), "ok 0");
  EXPECT_EQ(LoginResult(kErin, "demo1234"), 1u);
  ASSERT_EQ(Hook("signin-window " + kErin + " " + other + ",0,86399"), "ok 1");
  ASSERT_EQ(Hook("signin-window " + kErin + " -"), "ok 1");
  EXPECT_EQ(LoginResult(kErin, "demo1234"), 1u);
}

namespace {

// The transport form of "n3w-secret" as the client builds it (shift 13, url-encoding, Base64,
// url-encoding).
const std::string kNewSecretScrambled = "JTdCJTQwJUMyJTg0JTNBJUMyJTgwcnAlN0ZyJUMyJTgx";

// Request 278: transaction id, old and new digest (33 bytes each), the transport form of the
// new password (256 bytes), 2 reserved.
Bytes PasswordRequest(std::uint32_t transaction, const std::string& oldDigest,
                      const std::string& newDigest, const std::string& scrambled) {
  Bytes body(328, 0);
  StoreU32BE(body.data(), transaction);
  std::copy(oldDigest.begin(), oldDigest.end(), body.begin() + 4);
  std::copy(newDigest.begin(), newDigest.end(), body.begin() + 37);
  std::copy(scrambled.begin(), scrambled.begin() + std::min<std::size_t>(scrambled.size(), 256),
            body.begin() + 70);
  return body;
}

}  // namespace

TEST_F(FamiliesTest, PasswordChangeChecksTheOldCredential) {
  RawSession alice(Port(), kAlice);
  RawSession phone(Port(), kAlice, "demo1234", RawSession::Terminal::kPhone);
  ASSERT_TRUE(alice.SignedIn() && phone.SignedIn());
  const std::string newDigest = PasswordCredential("n3w-secret");
  struct Case {
    std::string oldDigest, newDigest;
    std::uint32_t result;
  };
  const Case cases[] = {
      {PasswordCredential("wrong"), newDigest, 1},          // old password wrong
      {PasswordCredential("demo1234"), "not-a-digest", 1},  // new credential malformed
      {PasswordCredential("demo1234"), newDigest, 0},       // changed
      {PasswordCredential("demo1234"), newDigest, 1},       // the old one is gone
  };
  std::uint32_t transaction = 40;
  for (const Case& c : cases) {
    alice.Send(CMDG_CHANGE_PASSWORD,
               PasswordRequest(++transaction, c.oldDigest, c.newDigest, kNewSecretScrambled));
    auto answer = alice.Receive(CMDG_CHANGE_PASSWORD_ANSWER);
    ASSERT_TRUE(answer);
    EXPECT_EQ(BodyU32s(*answer), (std::vector<std::uint32_t>{transaction, c.result}));
    // Only a change sends the account's other terminal off, with reason 5; the terminal that
    // changed it stays (the last case is answered).
    const auto logoff = phone.Receive(CMDG_LOGOFF, c.result == 0 ? 3000 : 100);
    ASSERT_EQ(logoff.has_value(), c.result == 0);
    if (logoff) {
      EXPECT_EQ(BodyU32s(*logoff), (std::vector<std::uint32_t>{5}));
    }
  }
  EXPECT_EQ(LoginResult(kBob, "demo1234"), 1u);
  EXPECT_EQ(LoginResult(kAlice, "demo1234"), 0u);
  EXPECT_EQ(LoginResult(kAlice, "n3w-secret"), 1u);
}

TEST_F(FamiliesTest, PasswordChangeDecodesTheNewPasswordAndComparesItsDigest) {
  RawSession alice(Port(), kAlice);
  ASSERT_TRUE(alice.SignedIn());
  // The transport forms were made apart from the service, each of the password beside it.
  struct Case {
    const char* name;
    std::string password;   // what the digest names
    std::string scrambled;  // what the request carries
    std::uint32_t result;
  };
  const Case cases[] = {
      {"another password's form", "Other-pass9", kNewSecretScrambled, 1},
      {"no form", "n3w-secret", "", 1},
      {"not Base64", "n3w-secret", "JTdCJTQw%3D", 1},
      {"a character above U+00FF", "n3w-secret", "5a+G", 1},
      {"symbols, the longest allowed", "~!@#$%^&*()_+-={}|[]\\:\";'",
       "JUMyJThCLk0wMTJrMzc1Nmw4JTNBSiVDMiU4OCVDMiU4QSVDMiU4OWhqaUclMkZINA%3D%3D", 0},
      {"Chinese characters", "密码Ab1!改",
       "JUMzJUIyJUMyJUJDJUMyJTkzJUMzJUI0JUMyJUFEJUMyJThFTm8lM0UuJUMzJUIzJUMyJUExJUMzJTg2", 0},
      {"25 characters, form over 100 bytes", "Zz9~Zz9~Zz9~Zz9~Zz9~Zz9~Z",
       "ZyVDMiU4N0YlQzIlOEJnJUMyJTg3RiVDMiU4QmclQzIlODdGJUMyJThCZyVDMiU4N0YlQzIlOEJnJUMyJTg3RiVDMi"
       "U4QmclQzIlODdGJUMyJThCZw%3D%3D",
       0},
  };
  std::string current = "demo1234";
  std::uint32_t transaction = 60;
  for (const Case& c : cases) {
    alice.Send(CMDG_CHANGE_PASSWORD, PasswordRequest(++transaction, PasswordCredential(current),
                                                     PasswordCredential(c.password), c.scrambled));
    auto answer = alice.Receive(CMDG_CHANGE_PASSWORD_ANSWER);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(BodyU32s(*answer), (std::vector<std::uint32_t>{transaction, c.result})) << c.name;
    if (c.result == 0) current = c.password;
  }
  // A sign-in ends the session above (one computer per account): checked once at the end.
  // Result 1 signs in, 0 is a wrong credential.
  EXPECT_EQ(LoginResult(kAlice, current), 1u);
  for (const char* former : {"demo1234", "密码Ab1!改", "n3w-secret", "Other-pass9"})
    EXPECT_EQ(LoginResult(kAlice, former), 0u) << former;
}

namespace {

// A round trip (63 → 64): what the service sent the session before is read and kept by then.
void Settle(RawSession& session) {
  session.Send(CMDG_SIGNAL_REQUEST, {});
  ASSERT_TRUE(session.Receive(CMDG_SIGNAL));
}

// The terminals {kind, login id} of answer 95, each entry checked for its signed-in state.
std::vector<std::pair<std::uint16_t, std::uint32_t>> Terminals(RawSession& session) {
  session.Send(CMDG_TERMINALS_REQUEST, {});
  const auto answer = session.Receive(CMDG_TERMINALS);
  std::vector<std::pair<std::uint16_t, std::uint32_t>> terminals;
  if (!answer) return terminals;
  const std::uint32_t count = LoadU32BE(answer->Body());
  EXPECT_EQ(answer->BodySize(), 4 + 20 * count);
  for (std::uint32_t i = 0; i < count && 4 + 20 * (i + 1) <= answer->BodySize(); ++i) {
    const std::uint8_t* entry = answer->Body() + 4 + 20 * i;
    EXPECT_EQ(LoadU16BE(entry + 18), 1u);
    EXPECT_EQ(LoadU32BE(entry + 6), 0x7F000001u);  // the peer's address
    terminals.emplace_back(LoadU16BE(entry), LoadU32BE(entry + 2));
  }
  return terminals;
}

}  // namespace

TEST_F(FamiliesTest, AnswersReachOnlyTheTerminalThatAsked) {
  RawSession computer(Port(), kAlice);
  RawSession phone(Port(), kAlice, "demo1234", RawSession::Terminal::kPhone);
  ASSERT_TRUE(computer.SignedIn() && phone.SignedIn());
  struct Case {
    std::uint16_t request;
    Bytes body;
    std::uint16_t answer;
  };
  const Case cases[] = {
      {9, U32s({0}), 10},       {13, {}, 14},          {57, {}, 58},          {61, {}, 62},
      {67, U32s({0}), 68},      {78, U32s({0}), 79},   {94, {}, 95},          {104, U32s({0}), 105},
      {131, U32s({0, 0}), 132}, {168, U32s({0}), 169}, {172, U32s({0}), 173}, {176, U32s({0}), 177},
      {186, U32s({0}), 187},    {202, U32s({0}), 203}, {264, U32s({0}), 265},
  };
  for (const Case& c : cases) {
    phone.Send(c.request, c.body);
    EXPECT_TRUE(phone.Receive(c.answer)) << c.request;
    // The service sends in order: once the computer has the answer to a request of its own,
    // an answer sent to it before would have been read (and kept) already.
    Settle(computer);
    EXPECT_TRUE(computer.Silent(c.answer, 0)) << c.request;
  }
}

TEST_F(FamiliesTest, TerminalsAreTheSignedInSessionsOfTheAccount) {
  RawSession computer(Port(), kAlice);
  RawSession bob(Port(), kBob);
  ASSERT_TRUE(computer.SignedIn() && bob.SignedIn());
  using Terminal = std::pair<std::uint16_t, std::uint32_t>;
  EXPECT_EQ(Terminals(computer), (std::vector<Terminal>{{1, 1001}}));

  auto phone =
      std::make_unique<RawSession>(Port(), kAlice, "demo1234", RawSession::Terminal::kPhone);
  ASSERT_TRUE(phone->SignedIn());
  // The computer hears of the phone (state 2, the phone's login id, kind 4); bob does not.
  auto notice = computer.Receive(CMDG_TERMINAL_EVENT);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->Size(), 40u);
  const std::uint32_t phoneId = BodyU32s(*notice)[2];
  EXPECT_EQ(BodyU32s(*notice)[0], 1001u);
  EXPECT_EQ(BodyU32s(*notice)[1], 2u);
  EXPECT_NE(phoneId, 1001u);
  EXPECT_EQ(LoadU16BE(notice->Body() + 12), 4u);
  EXPECT_EQ(BodyU32s(*notice)[6], 0u);  // flag: shown

  // Each terminal lists itself with the user id and the other with its login id.
  const auto seenByComputer = Terminals(computer);
  const auto seenByPhone = Terminals(*phone);
  EXPECT_EQ(seenByComputer, (std::vector<Terminal>{{1, 1001}, {4, phoneId}}));
  ASSERT_EQ(seenByPhone.size(), 2u);
  EXPECT_EQ(seenByPhone[1], (Terminal{4, 1001}));
  const std::uint32_t computerId = seenByPhone[0].second;
  EXPECT_NE(computerId, 1001u);
  EXPECT_NE(computerId, phoneId);
  EXPECT_TRUE(phone->Silent(CMDG_TERMINAL_EVENT, 0));

  // Only a terminal of the same account, and not the asking one, can be taken offline.
  bob.Send(CMDG_TERMINAL_LOGOFF, U32s({1, phoneId}));
  phone->Send(CMDG_TERMINAL_LOGOFF, U32s({2, 1001}));
  computer.Send(CMDG_TERMINAL_LOGOFF, U32s({3, computerId}));
  Settle(bob);
  Settle(*phone);
  EXPECT_EQ(Terminals(computer).size(), 2u);
  EXPECT_TRUE(phone->Silent(CMDG_LOGOFF, 0));
  EXPECT_TRUE(computer.Silent(CMDG_LOGOFF, 0));

  computer.Send(CMDG_TERMINAL_LOGOFF, U32s({4, phoneId}));
  const auto logoff = phone->Receive(CMDG_LOGOFF);
  ASSERT_TRUE(logoff);
  EXPECT_EQ(BodyU32s(*logoff), (std::vector<std::uint32_t>{6}));
  auto gone = computer.Receive(CMDG_TERMINAL_EVENT);
  ASSERT_TRUE(gone);
  EXPECT_EQ(BodyU32s(*gone)[1], 0u);
  EXPECT_EQ(BodyU32s(*gone)[2], phoneId);
  EXPECT_EQ(Terminals(computer), (std::vector<Terminal>{{1, 1001}}));

  // A phone that signs out by itself is announced alike.
  phone = std::make_unique<RawSession>(Port(), kAlice, "demo1234", RawSession::Terminal::kPhone);
  ASSERT_TRUE(phone->SignedIn());
  ASSERT_TRUE(computer.Receive(CMDG_TERMINAL_EVENT));
  phone->Logoff();
  gone = computer.Receive(CMDG_TERMINAL_EVENT);
  ASSERT_TRUE(gone);
  EXPECT_EQ(BodyU32s(*gone)[1], 0u);
  Settle(bob);
  EXPECT_TRUE(bob.Silent(CMDG_TERMINAL_EVENT, 0));
}

TEST(SendRestrictions, MessagesAndFilesFollowPersonsAndDepartments) {
  QTemporaryDir dir;
  auto directory = Directory::Open(dir.filePath("d.db").toStdString(), "");
  // alice may not message the Engineering department (2, with Platform 3 below it) nor frank;
  // she may not send files to heidi.
  SetRestrictionSet(*directory, 1001, 1, {1006});
  SetRestrictionSet(*directory, 1001, 2, {2});
  SetRestrictionSet(*directory, 1001, 3, {1008});
  struct Case {
    std::uint32_t receiver;
    bool message, file;
  };
  const Case cases[] = {
      {1002, false, true},  // bob in Engineering
      {1003, false, true},  // carol in Platform, below Engineering
      {1006, false, true},  // frank by name
      {1008, true, false},  // heidi: files only
      {1010, true, true},   // judy in Management
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaySend(*directory, 1001, c.receiver), c.message) << c.receiver;
    EXPECT_EQ(MaySendFile(*directory, 1001, c.receiver), c.file) << c.receiver;
  }
  EXPECT_TRUE(MaySend(*directory, 1002, 1001));  // restrictions are the sender's own
  SetRestrictionSet(*directory, 1002, 1, {0});   // bob: everyone
  EXPECT_FALSE(MaySend(*directory, 1002, 1001));
  EXPECT_TRUE(MaySendFile(*directory, 1002, 1001));
}

TEST(SendRestrictions, SignInWindowTexts) {
  struct Case {
    const char* text;
    bool valid;
    int weekday;
    std::uint32_t second;
    bool inside;
  };
  const Case cases[] = {
      {"1,5,28800,64800", true, 3, 36000, true},
      {"1,5,28800,64800", true, 6, 36000, false},
      {"1,5,28800,64800", true, 1, 64801, false},
      {"6,1,79200,21600", true, 7, 3600, true},  // Saturday to Monday, 22:00 to 06:00
      {"6,1,79200,21600", true, 3, 3600, false},
      {"6,1,79200,21600", true, 1, 43200, false},
      {"1,8,0,100", false, 0, 0, false},
      {"3", false, 0, 0, false},
      {"1,5,0,86400", false, 0, 0, false},
      {"1,5,x,9", false, 0, 0, false},
  };
  for (const Case& c : cases) {
    const auto window = ParseSignInWindow(c.text);
    ASSERT_EQ(window.has_value(), c.valid) << c.text;
    if (window) {
      EXPECT_EQ(InsideSignInWindow(*window, c.weekday, c.second), c.inside) << c.text;
    }
  }
}

// A generated organisation of the real shape (smaller) is served as generated: its departments
// parents first, then each person once per department he sits in, with the nickname, e-mail
// and mobile filled.
TEST(GeneratedOrganisationServed, EveryPersonComesOncePerDepartment) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  OrgShape shape = OrgShape::Real();
  shape.departments = 40;
  shape.depth = 6;
  shape.largestDepartment = 100;
  constexpr int kPeople = 400;
  ServiceOptions options;
  options.resendMs = 150;
  options.dbPath = dir.filePath("directory.db").toStdString();
  Directory::Generate(options.dbPath, kPeople, shape);
  const GeneratedOrganisation org = GenerateOrganisation(kPeople, shape);
  StandinService service(options);
  service.Open();
  std::thread thread([&] { service.Run(); });
  {
    RawSession user(service.Ports().login, "user00001@bench.pelquardo",
                    std::string(Directory::kGeneratedPassword));
    ASSERT_TRUE(user.SignedIn());
    user.Send(CMDG_CONTACT_LIST_REQUEST, U32s({0}));
    auto list = user.Receive(CMDG_CONTACT_LIST, 10000);
    ASSERT_TRUE(list);
    EXPECT_EQ(Rows(*list, false).size(), static_cast<std::size_t>(kPeople));
    auto tree = user.Receive(CMDG_ORGANISATION_ROWS, 10000);
    ASSERT_TRUE(tree);
    const std::vector<Row> rows = Rows(*tree, true);
    std::map<std::uint32_t, std::uint32_t> levels;       // department id to its depth
    std::multimap<std::uint32_t, std::uint32_t> served;  // person id to a parent
    for (const Row& row : rows) {
      if (row.type == 1) {
        ASSERT_TRUE(served.empty()) << "a department after the people";
        ASSERT_TRUE(row.parent == 0 || levels.count(row.parent)) << row.id;
        levels[row.id] = row.parent == 0 ? 1 : levels[row.parent] + 1;
      } else {
        EXPECT_EQ(row.type, 2u);
        served.emplace(row.id, row.parent);
      }
    }
    EXPECT_EQ(levels.size(), org.departments.size());
    std::uint32_t deepest = 0;
    for (const auto& [id, level] : levels)
      deepest = std::max(deepest, level);
    EXPECT_EQ(deepest, 6u);
    std::multimap<std::uint32_t, std::uint32_t> expected;
    for (const GeneratedPerson& person : org.people) {
      expected.emplace(person.id, person.departmentId);
      if (person.secondDepartmentId != 0) expected.emplace(person.id, person.secondDepartmentId);
    }
    EXPECT_GT(expected.size(), static_cast<std::size_t>(kPeople));
    auto sorted = [](const std::multimap<std::uint32_t, std::uint32_t>& pairs) {
      std::vector<std::pair<std::uint32_t, std::uint32_t>> all(pairs.begin(), pairs.end());
      std::sort(all.begin(), all.end());
      return all;
    };
    EXPECT_EQ(sorted(served), sorted(expected));
    const auto first =
        std::find_if(rows.begin(), rows.end(), [](const Row& row) { return row.id == 1001; });
    ASSERT_NE(first, rows.end());
    EXPECT_EQ(first->name, org.people.front().name);
    user.Logoff();
  }
  service.Stop();
  thread.join();
}
