// Contacts, presence, restrictions, terminals, password answers and location messages: the
// request bytes and what the handlers make of crafted (also cut) packets.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>

#include "ByteOrder.h"
#include "CommandDispatch.h"
#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactIdSet.h"
#include "ContactRecords.h"
#include "ContactRequests.h"
#include "ContactRowReading.h"
#include "ContactRowStream.h"
#include "InboundPacket.h"
#include "LocationMessage.h"
#include "LoginManageDialogCalls.h"
#include "MessagePacket.h"
#include "PacketBuilder.h"
#include "PartAssembler.h"
#include "ReceivedMessage.h"
#include "RecordingWindow.h"
#include "RestrictionState.h"
#include "TerminalMainWindowCalls.h"
#include "TerminalRecords.h"
#include "TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the numbers big-endian and without gaps, the order the packets use: U32s({1001}) gives 00
// 00 03 E9. The vector grows by four first, and the number is then stored into its last four
// bytes.
Bytes U32s(std::initializer_list<std::uint32_t> values) {
  Bytes bytes;
  for (std::uint32_t value : values) {
    bytes.resize(bytes.size() + 4);
    StoreU32BE(bytes.data() + bytes.size() - 4, value);
  }
  return bytes;
}
void Append(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
}
// The length is in bytes, not characters, and no terminator follows. "bob" becomes 00 00 00 03 and
// three letters, while a Chinese text counts three for each of its characters in UTF-8.
Bytes Counted(const std::string& text) {
  Bytes bytes = U32s({static_cast<std::uint32_t>(text.size())});
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

// Builds a whole packet with its header and parses it back, so the handler gets what a real single
// packet would give it. The result is dereferenced at once, so the body must be one that makes a
// packet the parser accepts.
InboundPacket Single(std::uint16_t command, const Bytes& body) {
  const PacketBytes packet = BuildPacket(command, 1, 0, body);
  return *InboundPacket::FromPacket(packet.data(), packet.size());
}
// Skips the packet header and hands the body over as a finished message.
InboundPacket Message(std::uint16_t command, const Bytes& body) {
  return InboundPacket::FromMessage(command, body);
}

// A contact row; with a parent and type for the organisation rows.
Bytes ContactRow(std::uint32_t id, const std::string& account, const std::string& nickname,
                 std::optional<std::pair<std::uint32_t, std::uint32_t>> parentAndType = {}) {
  // Without a parent and type, a row for "bob@x" and "bob" is 68 bytes: the id 4, the four texts
  // 36, the avatar 4, the sex 2, three more texts 18 and the time 4. The parent and type add 8
  // bytes right after the id. Nothing in the row says which form it has, so the reader has to be
  // told.
  Bytes row = U32s({id});
  if (parentAndType) Append(row, U32s({parentAndType->first, parentAndType->second}));
  for (const std::string& text : {account, nickname, std::string("Full Name"), std::string("sig")})
    Append(row, Counted(text));
  Append(row, U32s({7}));  // avatar
  row.push_back(0);
  row.push_back(2);  // sex
  for (const std::string& text : {std::string("a@b"), std::string("138"), std::string()})
    Append(row, Counted(text));
  Append(row, U32s({1700000123}));
  return row;
}

// Feeds crafted packets to the command dispatcher and checks both ends: the messages that reach
// the fake main window and the packets left in SendQueue. The queue, the own user id and the
// geocoder are global, so the constructor and destructor put them in a known state around each
// test.
class ContactCommands : public ::testing::Test {
 protected:
  ContactCommands() {
    SendQueue.Clear();
    OwnUserId = 1001;
    window().AcceptRecord(kMsgContactRows);
    window().AcceptRecord(kMsgOwnLoginNames);
    window().AcceptRecord(kMsgOrganisationRows);
    window().AcceptRecord(kMsgPresenceList);
    window().AcceptRecord(kMsgPresenceChanged);
    window().AcceptRecord(kMsgDomainRecord);
    window().AcceptRecord(kMsgDomainGroupRecord);
    window().AcceptRecord(kMsgReceivedMessage);
    window().AcceptRecord(kMsgTerminalEvent);
    window().AcceptRecord(kMsgShownDepartmentsNotice);
    // These messages carry bare numbers in both parameters, so they are kept as they come and
    // there is no payload to take over.
    for (UINT plain : {kMsgContactListDone, kMsgPresenceListDone, kMsgMarkedChanged, kMsgContactIds,
                       kMsgDomainListDone, kMsgDomainListEmpty}) {
      window().Accept(plain, [](RecordedMessage& record, WPARAM w, LPARAM l) {
        record.wParam = w;
        record.value = l;
      });
    }
  }
  ~ContactCommands() override {
    SendQueue.Clear();
    // Some tests install a geocoder that refers to their own local variables; it must not stay
    // behind for the next test.
    SetReverseGeocoder({});
  }
  CRecordingWindow& window() { return m_main.window(); }
  void Run(const InboundPacket& message) {
    // Handlers post their results. Draining the queue after the dispatch puts those posts into the
    // window before Run returns, so most tests can check at once. Location messages come from a
    // worker thread and need a wait instead.
    DispatchCommand(message, 1);
    EXPECT_TRUE(DrainPostQueue());
  }
  // The queued packets' commands and bodies.
  std::vector<std::pair<std::uint16_t, Bytes>> Queued() {
    std::vector<std::pair<std::uint16_t, Bytes>> packets;
    // TakeAll empties the queue, so each call returns only what was sent since the one before.
    for (const PacketBytes& packet : SendQueue.TakeAll()) {
      // The header is 12 bytes: the total length in the first two, the command in the next two,
      // and the body from offset 12. The length counts the header too.
      EXPECT_EQ(LoadU16BE(packet.data()), packet.size());
      packets.emplace_back(LoadU16BE(packet.data() + 2), Bytes(packet.begin() + 12, packet.end()));
    }
    return packets;
  }

  ScopedMainWindow m_main;
};

}  // namespace

TEST_F(ContactCommands, RequestsCarryTheirBodies) {
  RequestContactList(0x01020304);
  RequestContactIds(5);
  RequestPresenceList();
  SendPresence(1001, 1);
  RequestSendRestrictions();
  RequestTimeWindow();
  RequestFlaggedIds();
  RequestCmd63();
  RequestMailDomains(9);
  RequestLoginTerminals();
  // Pairs of command number and body, in the order of the calls above. The 1001 given to
  // SendPresence is 0x03E9, hence the bytes 0, 0, 3, 0xE9 ahead of the state 1.
  const std::vector<std::pair<std::uint16_t, Bytes>> expected = {
      {9, {1, 2, 3, 4}},  {67, {0, 0, 0, 5}},
      {13, {}},           {15, {0, 0, 0x03, 0xE9, 0, 0, 0, 1}},
      {57, {}},           {61, {}},
      {59, {}},           {63, {}},
      {78, {0, 0, 0, 9}}, {94, {}}};
  EXPECT_EQ(Queued(), expected);

  SendLoginManageRequest(5001);
  auto manage = Queued();
  ASSERT_EQ(manage.size(), 1u);
  EXPECT_EQ(manage[0].first, 96);
  ASSERT_EQ(manage[0].second.size(), 8u);
  // The login id is the second number of the body; the first is not checked here.
  EXPECT_EQ(LoadU32BE(manage[0].second.data() + 4), 5001u);

  SendPersonalInfo(Bytes(8193, 1));  // too large: refused
  EXPECT_TRUE(Queued().empty());
  // 1,500 bytes do not go out as one packet but are split into two, both queued by the one call.
  SendPersonalInfo(Bytes(1500, 1));
  auto parts = Queued();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].first, 11);
}

TEST_F(ContactCommands, PasswordRequestFieldsAreCutToTheirWidth) {
  const QString oldDigest(32, u'a');
  const QString newDigest(32, u'b');
  ChangePassword(newDigest, oldDigest, QByteArray(300, 'p'));
  auto packets = Queued();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].first, 278);
  const Bytes& body = packets[0].second;
  // The request has a fixed size whatever the texts are: 4 bytes, two digests of 32 and a zero
  // each, 256 bytes of text with a zero, and one more zero make 328, and the header brings it to
  // 340.
  ASSERT_EQ(body.size() + 12, 340u);
  // The old digest comes first in the packet, although ChangePassword takes the new one first.
  // Swapping them would compile and still give the right size, which is why the two are filled
  // with different letters.
  EXPECT_EQ(std::string(body.begin() + 4, body.begin() + 36), std::string(32, 'a'));
  EXPECT_EQ(body[36], 0);
  EXPECT_EQ(std::string(body.begin() + 37, body.begin() + 69), std::string(32, 'b'));
  EXPECT_EQ(body[69], 0);
  // 300 letters were given and 256 fit. The zero at 326 shows that the text is cut before its
  // terminator, not over it.
  EXPECT_EQ(std::string(body.begin() + 70, body.begin() + 326), std::string(256, 'p'));
  EXPECT_EQ(body[326], 0);
  EXPECT_EQ(body[327], 0);
}

TEST_F(ContactCommands, PasswordAnswerSucceedsOnlyWithTheSuccessCode) {
  struct Case {
    std::uint32_t result;
    bool changed;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{7, false}}) {
    window().Clear();
    // The second number is the result. With 0 the window gets the forced-offline message and no
    // tip; with 1 or 7 it gets the failure tip and stays signed in.
    Run(Single(CMDG_CHANGE_PASSWORD_ANSWER, U32s({3, c.result})));
    EXPECT_EQ(window().Count(kMsgForcedOffline), c.changed ? 1u : 0u) << c.result;
    const auto tip = window().Find(kMsgShowTip);
    EXPECT_EQ(tip.has_value(), !c.changed) << c.result;
    if (tip) {
      EXPECT_EQ(tip->text, QStringLiteral("密码修改失败！"));
    }
  }
}

TEST_F(ContactCommands, ContactListPostsAllRowsOrNothing) {
  Bytes two = U32s({2});
  Append(two, ContactRow(1002, "bob@x", "bob"));
  Append(two, ContactRow(1003, "carol@x", "卡罗尔"));
  Run(Message(CMDG_CONTACT_LIST, two));
  const auto rows = window().Find(kMsgContactRows);
  ASSERT_TRUE(rows);
  const auto& list = std::any_cast<const ContactUpdateRows&>(rows->payload);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].nId, 1003);
  EXPECT_EQ(list[1].strName, QStringLiteral("卡罗尔"));
  EXPECT_EQ(list[1].strFullName, QStringLiteral("Full Name"));
  EXPECT_EQ(list[1].nSex, 2);
  EXPECT_EQ(list[1].nAvatar, 7);
  EXPECT_EQ(list[1].nUpdateTime, 1700000123);
  EXPECT_EQ(list[1].nParentId, 0);
  EXPECT_EQ(list[1].nType, ContactUpdateRecord::kNoType);  // not carried: left alone
  EXPECT_EQ(window().Find(kMsgContactListDone)->value, 2);

  window().Clear();
  Run(Message(CMDG_CONTACT_LIST, U32s({0})));
  // An empty list is still an answer: the window gets a batch with no rows and a count of 0, so it
  // can tell "no contacts" from "no valid answer", where nothing is posted.
  EXPECT_TRUE(
      std::any_cast<const ContactUpdateRows&>(window().Find(kMsgContactRows)->payload).empty());
  EXPECT_EQ(window().Find(kMsgContactListDone)->value, 0);

  window().Clear();
  // After the text "sig" a row has 28 more bytes: avatar 4, sex 2, texts 7, 7 and 4, time 4.
  // Cutting 30 therefore leaves one letter of "sig" where its length promises three. The first row
  // is intact, yet it must not be posted either.
  Bytes cut(two.begin(), two.end() - 30);  // the second row ends inside a text
  Run(Message(CMDG_CONTACT_LIST, cut));
  Bytes huge = U32s({1, 1002, 0x7FFFFFFF});  // a text longer than the body
  Run(Message(CMDG_CONTACT_LIST, huge));
  // A count far beyond what arrived: the two rows are read, the rest is missing, nothing is
  // posted (and no room is made for four billion rows).
  Bytes claimed = two;
  claimed[0] = claimed[1] = claimed[2] = claimed[3] = 0xFF;
  Run(Message(CMDG_CONTACT_LIST, claimed));
  // Checked once for the three bad bodies together: neither the rows nor the closing count was
  // posted for one of them.
  EXPECT_TRUE(window().Messages().empty());
}

TEST_F(ContactCommands, TheContactListsEndCarriesTheBoundLoginNames) {
  Bytes list = U32s({1});
  Append(list, ContactRow(1002, "bob@x", "bob"));
  const auto counted = [](const std::string& text) {
    Bytes bytes = U32s({static_cast<std::uint32_t>(text.size())});
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes end;
    std::optional<std::pair<QString, QString>> names;
  };
  Bytes both = counted("ann@mail.cn");
  Append(both, counted("13812345678"));
  Bytes cut = counted("ann@mail.cn");
  // The second name promises 11 bytes and the body ends there. Half an answer is not used: the
  // first name is whole but is not posted alone.
  Append(cut, U32s({11}));
  // Two lengths of zero and no names at all are different answers. The first posts a pair of empty
  // names, which says that nothing is bound; the second posts nothing, so the window is not told
  // to change anything.
  const Case cases[] = {
      {"both", both, std::make_pair(QStringLiteral("ann@mail.cn"), QStringLiteral("13812345678"))},
      {"none bound", U32s({0, 0}), std::make_pair(QString(), QString())},
      {"a list without them", {}, std::nullopt},
      {"cut off", cut, std::nullopt},
  };
  for (const Case& c : cases) {
    window().Clear();
    Bytes body = list;
    Append(body, c.end);
    Run(Message(CMDG_CONTACT_LIST, body));
    EXPECT_TRUE(window().Find(kMsgContactRows)) << c.name;  // the rows come whatever follows
    const auto names = window().Find(kMsgOwnLoginNames);
    // This has to stop the test on a mismatch, because c.names is dereferenced below whenever a
    // message was found.
    ASSERT_EQ(names.has_value(), c.names.has_value()) << c.name;
    if (names) {
      const auto& posted = std::any_cast<const OwnLoginNames&>(names->payload);
      EXPECT_EQ(std::make_pair(posted.email, posted.mobile), *c.names) << c.name;
    }
  }
}

TEST_F(ContactCommands, OrganisationRowsArriveAsOneBatch) {
  Bytes rows = U32s({2});
  Append(rows, ContactRow(3, "", "Platform", std::make_pair(2u, 1u)));
  Append(rows, ContactRow(1003, "carol@x", "carol", std::make_pair(3u, 2u)));
  Run(Message(CMDG_ORGANISATION_ROWS, rows));
  ASSERT_EQ(window().Count(kMsgOrganisationRows), 1u);
  // The batch is copied here because Find returns its record by value; a reference into that
  // temporary would dangle after this statement. The two references below point into the copy.
  const auto batch =
      std::any_cast<ContactUpdateRows>(window().Find(kMsgOrganisationRows)->payload);
  ASSERT_EQ(batch.size(), 2u);
  const ContactUpdateRecord& department = batch[0];
  const ContactUpdateRecord& person = batch[1];
  EXPECT_EQ(department.nId, 3);
  EXPECT_EQ(department.nParentId, 2);
  EXPECT_EQ(department.nType, 1);
  EXPECT_EQ(person.nParentId, 3);
  EXPECT_EQ(person.nType, 2);
  EXPECT_EQ(person.strAccount, QStringLiteral("carol@x"));
}

namespace {

// Three tree rows: a department, a person with Chinese texts, one with every text empty.
Bytes ThreeTreeRows() {
  // Chosen for the cuts made later: characters of several bytes can be split in the middle, and
  // empty texts put several length fields directly next to each other.
  Bytes body = U32s({3});
  Append(body, ContactRow(3, "", "Platform", std::make_pair(2u, 1u)));
  Append(body, ContactRow(1003, "carol@x", "卡罗尔·张", std::make_pair(3u, 2u)));
  Append(body, ContactRow(1004, "", "", std::make_pair(3u, 2u)));
  return body;
}

// What a reading gives: the rows' ids and texts, or "refused".
std::string Described(const ContactUpdateRows* rows) {
  if (rows == nullptr) return "refused";
  std::string text;
  for (const ContactUpdateRecord& row : *rows) {
    text += std::to_string(row.nId) + "/" + std::to_string(row.nParentId) + "/" +
            std::to_string(row.nType) + "/" + row.strAccount.toStdString() + "/" +
            row.strName.toStdString() + "/" + row.strFullName.toStdString() + "/" +
            row.strDescription.toStdString() + "/" + std::to_string(row.nAvatar) + "/" +
            std::to_string(row.nSex) + "/" + row.strEmail.toStdString() + "/" +
            row.strMobile.toStdString() + "/" + row.strTel.toStdString() + "/" +
            std::to_string(row.nUpdateTime) + ";";
  }
  return text;
}

// The body read part by part, cut before each of the given offsets.
std::string ReadInParts(const Bytes& body, const std::vector<std::size_t>& cuts) {
  CContactRowStream stream(true);
  stream.Start();
  ContactUpdateRows rows;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const std::size_t to = i < cuts.size() ? cuts[i] : body.size();
    const bool last = i == cuts.size();
    switch (stream.Add(body.data() + from, to - from, last, rows)) {
      case CContactRowStream::Status::kRefused:
        return "refused";
      case CContactRowStream::Status::kComplete:
        return last ? Described(&rows) : "complete before the last part";
      case CContactRowStream::Status::kMore:
        if (last) return "more after the last part";
        break;
    }
    from = to;
  }
  return "no last part";
}

}  // namespace

// The tree read as its parts come gives what the reading of the whole answer gives, wherever
// the parts are cut (inside the count, a number, a text's length or its bytes, a UTF-8
// character, or between rows), and refuses what that reading refuses.
TEST_F(ContactCommands, TheTreeReadInPartsGivesTheWholeReadingsRows) {
  const Bytes good = ThreeTreeRows();
  // Gives a changed copy, so each case starts from the intact body. The offset 16 used below is
  // the count, the id, the parent and the type, 4 bytes each.
  const auto with = [&](auto change) {
    Bytes body = good;
    change(body);
    return body;
  };
  // Offsets in the good body: the first row starts at 4; its account length at 16.
  const struct {
    const char* what;
    Bytes body;
    bool refused;
  } cases[] = {
      {"three rows", good, false},
      {"bytes after the last row", with([](Bytes& b) { Append(b, U32s({9, 9, 9})); }), false},
      {"no rows", U32s({0}), false},
      {"no rows and more bytes", U32s({0, 77}), false},
      {"the last row cut inside a text", with([](Bytes& b) { b.resize(b.size() - 20); }), true},
      {"the last row cut between its fields", with([](Bytes& b) { b.resize(b.size() - 4); }),
       true},
      {"a row missing", with([](Bytes& b) { b[3] = 4; }), true},
      {"a count of four billion", with([](Bytes& b) { b[0] = b[1] = b[2] = b[3] = 0xFF; }), true},
      {"a text longer than the answer",
       with([](Bytes& b) { StoreU32BE(b.data() + 16, 0x7FFFFFFF); }), true},
      {"a text that is no UTF-8",
       with([](Bytes& b) {
         // The account is found by its bytes and its fifth letter replaced by 0xFF, which cannot
         // occur in UTF-8. The length stays right, so only the check of the encoding can refuse
         // the row.
         const Bytes account = Counted("carol@x");
         const auto at = std::search(b.begin(), b.end(), account.begin(), account.end());
         *(at + 4) = 0xFF;
       }),
       true},
      {"no count", U32s({}), true},
      {"part of a count", Bytes{0, 0, 1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The reading of the whole body is the yardstick: the streamed reading is compared with its
    // result and not with rows written out by hand.
    const std::unique_ptr<ContactUpdateRows> whole =
        ReadContactRows(c.body.data(), c.body.size(), true);
    ASSERT_EQ(whole == nullptr, c.refused);
    const std::string expected = Described(whole.get());
    EXPECT_EQ(ReadInParts(c.body, {}), expected);
    // Two parts, cut at each possible place in turn. Offset 0 and the end are left out, as they
    // would make an empty part.
    for (std::size_t cut = 1; cut < c.body.size(); ++cut) {
      SCOPED_TRACE(cut);
      ASSERT_EQ(ReadInParts(c.body, {cut}), expected);
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t at = 1; at < c.body.size(); ++at) everyByte.push_back(at);
    // The hardest case: parts of a single byte, so no number or text longer than that ever arrives
    // in one piece.
    EXPECT_EQ(ReadInParts(c.body, everyByte), expected);
  }
}

// An answer read part by part is held to the caps of a reassembled message, and takes parts
// only while it is open.
TEST_F(ContactCommands, TheTreeReadInPartsKeepsTheCapsOfAWholeMessage) {
  CContactRowStream stream(true);
  ContactUpdateRows rows;
  const Bytes count = U32s({1});
  EXPECT_EQ(stream.Add(count.data(), count.size(), false, rows),
            CContactRowStream::Status::kRefused);  // not started
  stream.Start();
  // One row whose account claims far more bytes than will come. The stream cannot finish the row
  // and cannot refuse it yet, so it has to keep what arrives, and that is what the cap must limit.
  const Bytes header = U32s({1, 1002, 0, 2, 0x7FFFFFFF});  // a text claimed at 2 GB
  ASSERT_EQ(stream.Add(header.data(), header.size(), false, rows),
            CContactRowStream::Status::kMore);
  const Bytes part(1024, 'x');
  // Starts at 1 for the header part already taken. With 16 MB as the cap, 16,383 parts of 1 KB
  // still fit beside its 20 bytes; the 16,384th goes over, which makes 16,385 parts in all.
  std::size_t parts = 1;
  CContactRowStream::Status status = CContactRowStream::Status::kMore;
  // The comma makes both the call and the count the body of the loop. The limit on parts ends the
  // loop even if the stream were to accept everything.
  while (status == CContactRowStream::Status::kMore && parts <= CPartAssembler::kMaxParts)
    status = stream.Add(part.data(), part.size(), false, rows), ++parts;
  EXPECT_EQ(status, CContactRowStream::Status::kRefused);
  // The bytes cap (16 MB) is reached first with parts of 1 KB.
  EXPECT_EQ(parts, CPartAssembler::kMaxMessageBytes / part.size() + 1);
  // A refusal closes the stream, and the unfinished row has left nothing in rows.
  EXPECT_FALSE(stream.Open());
  EXPECT_TRUE(rows.empty());
}

// The tree's parts reach the window as their rows complete: the first rows start the answer,
// the last rows end it, an answer that fails or is followed by a new first part is void, and a
// part without a first part is dropped.
TEST_F(ContactCommands, TheTreeInPartsIsPostedAsItsRowsCome) {
  const Bytes body = ThreeTreeRows();
  const auto part = [&](std::size_t from, std::size_t to, std::uint16_t flags) {
    return InboundPacket::FromPart(CMDG_ORGANISATION_ROWS, flags,
                                   std::span<const std::uint8_t>(body).subspan(from, to - from));
  };
  // The offset just behind the first row: the count's 4 bytes and that row's own size. It lets the
  // parts below be cut exactly at a row's end or a few bytes beyond it.
  const std::size_t oneRow = 4 + ContactRowSize(body.data() + 4, body.size() - 4, true).value();
  // Reduces the window's messages to pairs of stage (in wParam) and number of rows, then clears
  // the window, so each check sees only the messages of its own answer.
  const auto kinds = [&] {
    std::vector<std::pair<WPARAM, std::size_t>> seen;
    for (const RecordedMessage& m : window().Messages())
      seen.emplace_back(m.wParam, std::any_cast<const ContactUpdateRows&>(m.payload).size());
    window().Clear();
    return seen;
  };
  using Seen = std::vector<std::pair<WPARAM, std::size_t>>;

  // One part: the whole answer.
  Run(part(0, body.size(), kPartFirst | kPartLast));
  EXPECT_EQ(kinds(), (Seen{{kTreeWhole, 3}}));
  // Rows are posted in batches; a tree of fewer rows than a batch comes with its last part.
  Run(part(0, oneRow + 3, kPartFirst));
  // This part starts 3 bytes into the second row and stops 5 bytes before the end, so rows two and
  // three are each put together from two parts.
  Run(part(oneRow + 3, body.size() - 5, kPartMore));
  Run(part(body.size() - 5, body.size(), kPartLast));
  EXPECT_EQ(kinds(), (Seen{{kTreeWhole, 3}}));
  // A last part that leaves a row cut off: nothing posted.
  Run(part(0, oneRow, kPartFirst));
  // One byte is missing from the third row. The window has seen no rows of this answer yet, so
  // there is nothing to declare void and it is told nothing.
  Run(part(oneRow, body.size() - 1, kPartLast));
  EXPECT_EQ(kinds(), Seen{});
  // A part without its first part.
  Run(part(oneRow, body.size(), kPartLast));
  EXPECT_EQ(kinds(), Seen{});

  // A large tree in parts of 8,000 bytes: its rows in batches, first, more, last, in order.
  constexpr std::uint32_t kRows = 9000;
  // Each of these rows is 72 bytes, so the body is 648,004 bytes and goes out in 82 parts. The
  // last part holds just 4 bytes, the time of row 9,000, so the answer's final row is completed by
  // its final part.
  Bytes large = U32s({kRows});
  for (std::uint32_t id = 1; id <= kRows; ++id)
    Append(large, ContactRow(id, "u@x", "n", std::make_pair(1u, 2u)));
  const auto send = [&](std::size_t upTo, bool last) {
    for (std::size_t from = 0; from < upTo; from += 8000) {
      const std::size_t to = std::min(upTo, from + 8000);
      // The opening part of a longer answer carries first and more together, and the closing one
      // carries last alone. With last false the final piece is marked as more, which leaves the
      // answer open for the next packet.
      const std::uint16_t flags = (from == 0 ? kPartFirst : 0) |
                                  (last && to == upTo ? kPartLast : 0) |
                                  (to < upTo || !last ? kPartMore : 0);
      Run(InboundPacket::FromPart(CMDG_ORGANISATION_ROWS, flags,
                                  std::span<const std::uint8_t>(large).subspan(from, to - from)));
    }
  };
  send(large.size(), true);
  std::vector<std::int32_t> ids;
  std::vector<WPARAM> order;
  for (const RecordedMessage& m : window().Messages()) {
    order.push_back(m.wParam);
    for (const ContactUpdateRecord& row : std::any_cast<const ContactUpdateRows&>(m.payload))
      ids.push_back(row.nId);
  }
  window().Clear();
  // At least three messages, so that the loop over the middle ones has something to check.
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order.front(), kTreeFirstRows);
  EXPECT_EQ(order.back(), kTreeLastRows);
  for (std::size_t i = 1; i + 1 < order.size(); ++i) EXPECT_EQ(order[i], kTreeMoreRows);
  ASSERT_EQ(ids.size(), kRows);
  // The ids run from 1 to 9,000 without a gap, which shows that no row was lost, doubled or moved
  // where batches or parts meet.
  for (std::uint32_t i = 0; i < kRows; ++i) ASSERT_EQ(ids[i], static_cast<std::int32_t>(i + 1));

  // Cut off after rows were posted: the window is told the answer is void, and a new first
  // part after posted rows voids the old answer before its own rows come.
  for (const bool newFirstPart : {false, true}) {
    SCOPED_TRACE(newFirstPart);
    // Half the body is 324,002 bytes: the count, 4,499 whole rows and 70 of the 72 bytes of the
    // next. Batches have been posted by then, but the answer is still open.
    send(large.size() / 2, false);
    if (newFirstPart)
      Run(part(0, body.size(), kPartFirst | kPartLast));
    else
      Run(part(0, 3, kPartLast));  // ends the answer inside a row
    const Seen seen = kinds();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().first, kTreeFirstRows);
    // Only the end is compared, since the number of batches before it depends on the batch size. A
    // new first part adds two messages, the void one and then the new tree; a cut answer adds just
    // the void one. The size check above keeps this range inside the list.
    const Seen end(seen.end() - (newFirstPart ? 2 : 1), seen.end());
    EXPECT_EQ(end, newFirstPart ? (Seen{{kTreeCut, 0}, {kTreeWhole, 3}}) : (Seen{{kTreeCut, 0}}));
  }
}

// The shown departments reach the main window as server notice 23 with their map; a body whose
// length is not that of its count is dropped whole.
TEST_F(ContactCommands, ShownDepartmentsArriveWhenTheirCountMatchesTheBody) {
  struct Case {
    const char* what;
    Bytes body;
    std::optional<ShownDepartmentMap> shown;
  };
  Bytes extra = U32s({1, 7, 100});
  extra.push_back(0);
  // The count must fit the body exactly, at 8 bytes a pair. 0x20000001 pairs would need
  // 0x100000008 bytes, which in 32 bits is 8, just the size of the one pair sent, so the check
  // must not be made by a 32-bit product. The id 0x80000005 shows that large ids arrive as
  // negative numbers: -2147483643.
  const Case cases[] = {
      {"two departments", U32s({2, 7, 100, 0x80000005, 200}),
       ShownDepartmentMap{{7, 100}, {static_cast<std::int32_t>(0x80000005), 200}}},
      {"none", U32s({0}), ShownDepartmentMap{}},
      {"a count above the pairs", U32s({3, 7, 100, 8, 200}), std::nullopt},
      {"a count below the pairs", U32s({1, 7, 100, 8, 200}), std::nullopt},
      {"a byte beyond the last pair", extra, std::nullopt},
      {"a count the body could never hold", U32s({0x20000001, 7, 100}), std::nullopt},
      {"no count", Bytes{0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window().Clear();
    Run(Message(CMDG_SHOWN_DEPARTMENTS, c.body));
    const auto notice = window().Find(kMsgServerNotice);
    // A count of zero gives a notice with an empty map, while a bad body gives no notice at all.
    ASSERT_EQ(notice.has_value(), c.shown.has_value());
    if (!c.shown) continue;
    EXPECT_EQ(notice->wParam, kNoticeShownDepartments);
    EXPECT_EQ(std::any_cast<const ShownDepartmentMap&>(notice->payload), *c.shown);
  }
}

TEST_F(ContactCommands, ContactIdsAndPresence) {
  // The first number is a time stamp and the rest are ids. The stamp goes to the window in wParam
  // and must not end up in the set; the ids replace the whole set kept before.
  Run(Message(CMDG_CONTACT_IDS, U32s({1700000500, 1001, 1002, 3})));
  EXPECT_EQ(ContactIdSet::Current(), (std::set<std::uint32_t>{3, 1001, 1002}));
  EXPECT_EQ(window().Find(kMsgContactIds)->wParam, 1700000500u);
  Run(Message(CMDG_CONTACT_IDS,
              U32s({1700000600})));  // only the time stamp: nothing exists any more
  EXPECT_TRUE(ContactIdSet::Current().empty());

  // This list has no count: pairs of id and presence are read while 8 bytes are left. The lone
  // 1004 at the end is ignored and the whole pairs before it still count.
  Bytes pairs = U32s({1002, 2, 1003, 1, 1004});  // 4 bytes after the last whole pair
  Run(Message(CMDG_PRESENCE_LIST, pairs));
  const auto presence = window().Find(kMsgPresenceList);
  ASSERT_TRUE(presence);
  EXPECT_EQ(std::any_cast<const PresenceMap&>(presence->payload),
            (PresenceMap{{1002, 2}, {1003, 1}}));
  EXPECT_EQ(window().Count(kMsgPresenceListDone), 1u);

  Run(Single(CMDG_PRESENCE, U32s({1005, 1})));
  const auto changed = window().Find(kMsgPresenceChanged);
  ASSERT_TRUE(changed);
  EXPECT_EQ(std::any_cast<const PresenceRecord&>(changed->payload).contactId, 1005u);
  EXPECT_EQ(std::any_cast<const PresenceRecord&>(changed->payload).presence, 1u);
  Run(Single(CMDG_PRESENCE, U32s({1005})));  // short: dropped
  // The window was not cleared, so the count stays at the one message of the full packet.
  EXPECT_EQ(window().Count(kMsgPresenceChanged), 1u);
}

TEST_F(ContactCommands, RestrictionsMarksAndTimeWindow) {
  Run(Message(CMDG_SEND_RESTRICTIONS, U32s({2, 7, 8})));
  Run(Message(CMDG_SEND_RESTRICTIONS, U32s({5, 9})));  // no such kind
  EXPECT_EQ(RestrictionState::Set(2), (std::set<std::uint32_t>{7, 8}));
  // The first number is the kind and the ids follow. Each answer replaces the set of its kind, so
  // one without ids empties it.
  Run(Message(CMDG_SEND_RESTRICTIONS, U32s({2})));
  EXPECT_TRUE(RestrictionState::Set(2).empty());

  Run(Message(CMDG_FLAGGED_IDS, U32s({1003, 1004})));
  EXPECT_EQ(RestrictionState::Marked(), (std::map<std::uint32_t, int>{{1003, 1}, {1004, 1}}));
  EXPECT_EQ(window().Count(kMsgMarkedChanged), 1u);
  EXPECT_TRUE(window().Find(kMsgServerNotice, kNoticeRepaintHeader));
  // A single id is added to the marks, while the list command above replaces them all. Both tell
  // the window.
  Run(Single(CMDG_FLAGGED_ID, U32s({1005})));
  EXPECT_EQ(RestrictionState::Marked().at(1005), 1);
  EXPECT_EQ(window().Count(kMsgMarkedChanged), 2u);
  // A mark the contact model cleared (flag 0) no longer counts.
  EXPECT_TRUE(RestrictionState::IsMarked(1003));
  // The entry stays in the map with flag 0, so the flag has to be looked at and not just the
  // presence of the id. This call posts nothing: the count below goes from 2 to 3 by the empty
  // list alone.
  RestrictionState::SetMarked(1003, 0);
  EXPECT_FALSE(RestrictionState::IsMarked(1003));
  EXPECT_FALSE(RestrictionState::IsMarked(1006));
  Run(Message(CMDG_FLAGGED_IDS, {}));
  EXPECT_TRUE(RestrictionState::Marked().empty());
  EXPECT_EQ(window().Count(kMsgMarkedChanged), 3u);

  struct Case {
    std::string text;
    bool valid;
    std::uint32_t d1, d2, s1, s2;
  };
  // Valid and the numbers are separate: "1,8,0,100" is refused for its day 8, yet the four numbers
  // are kept as read. A single number leaves all at zero, and two days without seconds are enough
  // for a valid window.
  const Case cases[] = {{"1,5,28800,64800", true, 1, 5, 28800, 64800},
                        {"1,8,0,100", false, 1, 8, 0, 100},
                        {"3", false, 0, 0, 0, 0},
                        {"", false, 0, 0, 0, 0},
                        {"2,6", true, 2, 6, 0, 0}};
  for (const Case& c : cases) {
    Bytes text(c.text.begin(), c.text.end());
    text.push_back(0);
    Run(Single(CMDG_TIME_WINDOW, text));
    // This local hides the fixture's window() inside the loop.
    const SignInTimeWindow window = RestrictionState::TimeWindow();
    EXPECT_EQ(window.valid, c.valid) << c.text;
    EXPECT_EQ(window.firstDay, c.d1) << c.text;
    EXPECT_EQ(window.lastDay, c.d2) << c.text;
    EXPECT_EQ(window.firstSecond, c.s1) << c.text;
    EXPECT_EQ(window.lastSecond, c.s2) << c.text;
  }
  Run(Single(CMDG_TIME_WINDOW,
             {'1', ',', '5'}));  // no terminator inside the packet: read to its end
  EXPECT_TRUE(RestrictionState::TimeWindow().valid);
  RestrictionState::ClearAtLogoff();
  EXPECT_FALSE(RestrictionState::TimeWindow().valid);
}

TEST_F(ContactCommands, MailDomains) {
  // A first number of 0 means that there is no list: the window gets the "empty" message alone and
  // no closing count.
  Run(Message(CMDG_MAIL_DOMAINS, U32s({0})));
  EXPECT_EQ(window().Messages().size(), 1u);
  EXPECT_EQ(window().Count(kMsgDomainListEmpty), 1u);

  window().Clear();
  // The length is given because the text holds zeros, at which a plain C string would end: 5 + 1 +
  // 6 + 1 = 13 here, and 16 for the two domains below.
  const std::string texts = std::string("Group\0Remark\0", 13);
  Bytes body = U32s({4});
  body.insert(body.end(), texts.begin(), texts.end());
  Append(body, U32s({2}));
  const std::string domains = std::string("a.com\0A\0b.com\0B\0", 16);
  body.insert(body.end(), domains.begin(), domains.end());
  Run(Message(CMDG_MAIL_DOMAINS, body));
  EXPECT_EQ(window().Count(kMsgDomainGroupRecord), 1u);
  EXPECT_EQ(window().Count(kMsgDomainRecord), 2u);
  EXPECT_EQ(window().Find(kMsgDomainListDone)->value, 2);
  const auto messages = window().Messages();
  // The group record is posted before the domains, so index 2 is the second domain.
  EXPECT_EQ(std::any_cast<const MultiDomainRecord&>(messages[2].payload).first,
            QStringLiteral("b.com"));

  window().Clear();
  body.pop_back();  // the last text no longer ends inside the body
  Run(Message(CMDG_MAIL_DOMAINS, body));
  // Unlike the contact list, domains are posted as they are read. The first one has already gone
  // out when the second turns out to be cut, and the missing closing message is the sign that the
  // list is incomplete.
  EXPECT_EQ(window().Count(kMsgDomainRecord), 1u);
  EXPECT_EQ(window().Count(kMsgDomainListDone), 0u);
}

namespace {

// Counts the refreshes the main window and the login-management dialog are asked for (on the
// process thread, here the test's); registered for its lifetime.
class TerminalRefreshes : public TerminalMainWindowCalls, public LoginManageDialogCalls {
 public:
  // Both interfaces hold a bare pointer to this object, so the destructor has to clear them before
  // it goes away.
  TerminalRefreshes() {
    TerminalMainWindowCalls::Register(this);
    LoginManageDialogCalls::Register(this);
  }
  ~TerminalRefreshes() override {
    TerminalMainWindowCalls::Register(nullptr);
    LoginManageDialogCalls::Register(nullptr);
  }
  void UpdateLoginPlaces() override { ++places; }
  void FillLogins() override { ++dialogFills; }
  int places = 0;
  int dialogFills = 0;
};

}  // namespace

TEST_F(ContactCommands, TerminalsAreKeptPerLoginId) {
  TerminalRefreshes refreshes;
  // An entry is 20 bytes with no padding: the kind at 0, the login id at 2, the location at 10 and
  // a last number at 18. The bytes between stay zero.
  auto entry = [](std::uint16_t kind, std::uint32_t loginId, std::uint32_t location) {
    Bytes bytes(20, 0);
    StoreU16BE(bytes.data(), kind);
    StoreU32BE(bytes.data() + 2, loginId);
    StoreU32BE(bytes.data() + 10, location);
    StoreU16BE(bytes.data() + 18, 1);
    return bytes;
  };
  Bytes body = U32s({4});
  Append(body, entry(4, 5001, 11));
  Append(body, entry(0, 1001, 12));
  Append(body, entry(2, 5002, 13));
  Run(Message(CMDG_TERMINALS, body));  // four announced, three there
  // The entry of kind 0 with login id 1001 becomes the own terminal, its location number turned
  // into text. It is left out of the others, which keep the order of the body.
  EXPECT_EQ(SignInValues::OwnLoginTerminal().locationText, QStringLiteral("12"));
  auto others = LoginTerminals::Others();
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(others[0].loginId, 5001u);
  EXPECT_EQ(others[1].loginId, 5002u);
  EXPECT_EQ(others[1].terminalKind, 2);

  auto notice = [](std::uint32_t user, std::uint32_t state, std::uint32_t loginId,
                   std::uint16_t kind) {
    // Seven numbers, 28 bytes. The kind takes only the first two bytes of the fourth number, at
    // offset 12, and the location 77 is the sixth.
    Bytes bytes = U32s({user, state, loginId, 0, 0, 77, 0});
    StoreU16BE(bytes.data() + 12, kind);
    return bytes;
  };
  Run(Single(CMDG_TERMINAL_EVENT, notice(1001, 0, 5003, 1)));  // a computer: listed, nothing posted
  EXPECT_EQ(LoginTerminals::Others().size(), 3u);
  EXPECT_EQ(window().Count(kMsgTerminalEvent), 0u);
  // Login 5001 is already listed, so its entry is updated in place: there are still three, and the
  // first now has state 2.
  Run(Single(CMDG_TERMINAL_EVENT, notice(1001, 2, 5001, 4)));  // a phone of the own account
  others = LoginTerminals::Others();
  ASSERT_EQ(others.size(), 3u);
  EXPECT_EQ(others[0].state, 2);
  EXPECT_EQ(LoginTerminals::OtherTerminalState(), 2);
  const auto event = window().Find(kMsgTerminalEvent);
  ASSERT_TRUE(event);
  EXPECT_EQ(std::any_cast<const TerminalNotice&>(event->payload).location, 77u);
  Run(Single(CMDG_TERMINAL_EVENT, Bytes(24, 0)));  // short: dropped
  // One refresh for the list and one for each of the two full events. The short packet causes
  // none.
  EXPECT_EQ(refreshes.places, 3);
  EXPECT_EQ(refreshes.dialogFills, 3);
}

TEST_F(ContactCommands, LocationMessages) {
  // Atomic because the lookups run on the worker thread while the test reads the count.
  std::atomic<int> lookups{0};
  SetReverseGeocoder([&lookups](const QString& c1, const QString& c2, QString& address) {
    ++lookups;
    // For other coordinates the address stays empty although 0 is returned, which is how the third
    // message below gets the "unknown" text.
    if (c1 == u"39.9") address = QStringLiteral("北京") + c2;
    return 0;
  });
  auto body = [](std::uint32_t type, const Bytes& ids, const std::vector<std::string>& texts) {
    Bytes bytes = {1, 2, 3, 4, 5, 6, 7, 8};  // message id, little-endian
    Append(bytes, U32s({1700000000, 1002, type}));
    Append(bytes, ids);
    for (const std::string& text : texts)
      Append(bytes, Counted(text));
    return bytes;
  };
  // The message is posted by a worker, so it has to be waited for. If none comes, an empty record
  // is returned and the comparisons fail without touching a missing payload.
  auto received = [this] {
    const auto record = window().WaitFor(kMsgReceivedMessage);
    return record ? std::any_cast<ReceivedMessage>(record->payload) : ReceivedMessage{};
  };

  Run(Message(CMDG_LOCATION_MESSAGE, body(1, U32s({1001}), {"39.9", "116.4", "", ""})));
  ReceivedMessage one = received();
  // Two of the four texts were empty: the zoom falls back to 14, and the address is looked up from
  // the coordinates.
  EXPECT_EQ(one.content, QStringLiteral("39.9,116.4,14,北京116.4"));
  EXPECT_EQ(one.kind, 1);
  EXPECT_EQ(one.subKind, 1);
  EXPECT_EQ(one.contentType, 2);
  EXPECT_EQ(one.sender, QStringLiteral("1002"));
  EXPECT_EQ(one.receivers, QStringLiteral("1001"));
  EXPECT_EQ(one.messageId, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  const auto seen = window().Find(kMsgServerNotice, kNoticeMessageId);
  ASSERT_TRUE(seen);

  window().Clear();
  Run(Message(CMDG_LOCATION_MESSAGE,
              body(2, U32s({1001, 77, 2, 1003, 1004}), {"1", "2", "15", "Here"})));
  ReceivedMessage group = received();
  EXPECT_EQ(group.content, QStringLiteral("1,2,15,Here"));
  EXPECT_EQ(group.kind, 2);
  EXPECT_EQ(group.receivers, QStringLiteral("1001,77,1003,1004"));
  EXPECT_EQ(lookups.load(), 1);  // the address was given

  window().Clear();
  Run(Message(CMDG_LOCATION_MESSAGE, body(5, U32s({1001}), {"0", "0", "", ""})));
  ReceivedMessage other = received();
  EXPECT_EQ(other.content, QStringLiteral("0,0,14,未知"));
  EXPECT_EQ(other.kind, 0);
  window().Clear();
  Run(Message(CMDG_LOCATION_MESSAGE, body(104, U32s({1001}), {"1", "2", "3", "x"})));
  EXPECT_EQ(received().subKind, 11);

  window().Clear();
  Bytes cut = body(1, U32s({1001}), {"1", "2", "zoom", "addr"});
  // "addr" with its length takes 8 bytes, so cutting 10 also takes the last two letters of "zoom".
  cut.resize(cut.size() - 10);  // ends inside text 3
  Run(Message(CMDG_LOCATION_MESSAGE, cut));
  // 0x40000000 ids of 4 bytes would need 0x100000000 bytes, which in 32 bits is 0, so the count
  // must be held against the body without such a product.
  Run(Message(CMDG_LOCATION_MESSAGE,
              body(2, U32s({1001, 77, 0x40000000}), {})));  // a count beyond the body
  // Nothing at once would prove little, as these messages arrive late; the test gives the worker
  // 300 ms.
  EXPECT_FALSE(window().WaitFor(kMsgReceivedMessage, {}, 300));
}

namespace {

// The threads of this process now.
int ThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// A map service that answers only when the test lets it.
class HeldGeocoder {
 public:
  int LookUp(QString& address) {
    std::unique_lock lock(m_mutex);
    ++m_entered;
    m_changed.notify_all();
    // The wait gives up the mutex, so the test can still call the other methods meanwhile.
    // m_released stays true once set, and later lookups pass without stopping.
    m_changed.wait(lock, [this] { return m_released; });
    address = QStringLiteral("looked up");
    return 0;
  }
  bool WaitEntered(int count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_entered >= count; });
  }
  void Release() {
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }
  int Entered() {
    std::lock_guard lock(m_mutex);
    return m_entered;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_entered = 0;
  bool m_released = false;
};

}  // namespace

TEST_F(ContactCommands, AFloodOfLocationsWithoutAddressUsesOneBoundedWorker) {
  HeldGeocoder geocoder;
  SetReverseGeocoder([&geocoder](const QString&, const QString&, QString& address) {
    return geocoder.LookUp(address);
  });
  Bytes body = {1, 2, 3, 4, 5, 6, 7, 8};
  Append(body, U32s({1700000000, 1002, 1, 1001}));
  for (const char* text : {"39.9", "116.4", "", ""})
    Append(body, Counted(text));
  const InboundPacket location = Message(280, body);

  DispatchCommand(location, 1);
  // Waiting for this first lookup makes the numbers below exact: the worker has taken its message
  // out of the queue, so all 32 waiting places are free when the flood begins.
  ASSERT_TRUE(geocoder.WaitEntered(1));  // the worker is in its first lookup
  const int threads = ThreadCount();
  constexpr int kFlood = 100;
  for (int i = 0; i < kFlood; ++i)
    DispatchCommand(location, 1);
  // The worker is already in the count taken before the flood, so 100 messages may hardly change
  // it. The small margin allows for threads that have nothing to do with the messages.
  EXPECT_LT(ThreadCount(), threads + 3);  // no thread per message
  EXPECT_EQ(geocoder.Entered(), 1);
  // 32 wait for the worker; the others are posted at once without an address.
  constexpr int kWaiting = 32;
  // 100 - 32 = 68 messages must arrive while the lookup is still held, which shows that a full
  // queue does not block the dispatcher.
  ASSERT_TRUE(WaitUntil(
      [&] { return window().Count(kMsgReceivedMessage) == std::size_t{kFlood - kWaiting}; }));

  geocoder.Release();
  // All 101 messages: the 68 from before, the one held in its lookup and the 32 that waited.
  ASSERT_TRUE(
      WaitUntil([&] { return window().Count(kMsgReceivedMessage) == std::size_t{kFlood + 1}; }));
  int lookedUp = 0;
  int unknown = 0;
  for (const RecordedMessage& record : window().Messages()) {
    if (record.message != kMsgReceivedMessage) continue;
    const QString content = std::any_cast<const ReceivedMessage&>(record.payload).content;
    if (content == u"39.9,116.4,14,looked up") ++lookedUp;
    if (content == u"39.9,116.4,14,未知") ++unknown;
  }
  EXPECT_EQ(lookedUp, kWaiting + 1);  // every accepted lookup completed
  EXPECT_EQ(unknown, kFlood - kWaiting);
  // 33 lookups in all: the messages that found no place never reached the geocoder.
  EXPECT_EQ(geocoder.Entered(), kWaiting + 1);
}
