// The visitor sessions of a staff member: the details and state lists merged into the map and
// the visitor store (a state that came first wins, details never overwrite a known state), the
// session notices and the notices of a visitor who left, hand-overs and their answers, the
// remark, the synchronisation bodies, the stored messages logged once, and the records of the
// contact store and visitor pane brought up to date once per batch.

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QStringDecoder>
#include <QTextDocument>

#include "ByteOrder.h"
#include "ChatDlg.h"
#include "ChatWindowsForMainWindow.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactPaneCalls.h"
#include "ContactRecords.h"
#include "ContactStore.h"
#include "GeneratedSkin.h"
#include "HistoryCalls.h"
#include "Log.h"
#include "PendingNotices.h"
#include "QueuedRequests.h"
#include "RecordingIncomingHost.h"
#include "RecordingWindow.h"
#include "RichEditCtrlEx.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "Sqlite.h"
#include "TestSupport.h"
#include "TipMessage.h"
#include "UserFolders.h"
#include "VisitorContactRecord.h"
#include "VisitorHandOvers.h"
#include "VisitorOperations.h"
#include "VisitorRequests.h"
#include "VisitorSessions.h"
#include "contactviews/panes/ContactPaneHost.h"
#include "contactviews/panes/UserListDlg.h"
#include "contactviews/panes/VisitorList.h"
#include "contactviews/trees/TreeItems.h"

namespace {

// Signed-in user's id. Copy writes it into the packet header as four raw bytes, SetUp puts it in
// the own record, and the hand-over test expects it as the text "1000", so changing the number
// means changing that string as well.
constexpr std::int32_t kOwnId = 1000;
// The clock handed to the sessions. SessionNotice writes the same number as its time field, and
// the queued hand-over notice is expected to carry it.
constexpr std::int64_t kNow = 1700000000;

// Builds a visitor with no source details and leaves the session, reply and presence fields as
// VisitorInfo initialises them. In these tests type 1 is WeChat, 2 the mobile site, and 3 and 4
// the app; a test that needs other fields sets them on the result.
VisitorInfo Visitor(std::int32_t id, std::uint16_t type, QString remark = {}, QString province = {},
                    QString city = {}) {
  VisitorInfo visitor;
  visitor.id = id;
  visitor.type = type;
  visitor.remark = std::move(remark);
  visitor.last_login_province = std::move(province);
  visitor.last_login_city = std::move(city);
  return visitor;
}

// Type 1 with its details filled in. The name lives in the details and not in the visitor itself,
// so a type 1 visitor made by Visitor() has no name and is shown by place or number instead.
VisitorInfo WeChatVisitor(std::int32_t id, QString name, QString remark = {}, QString url = {}) {
  VisitorInfo visitor = Visitor(id, 1, std::move(remark));
  VisitorWeixinInfo details;
  details.id = id;
  details.name = std::move(name);
  details.avatar_url = std::move(url);
  visitor.details = details;
  return visitor;
}

// Argument order is id, update time, session state, presence state, reply state, last staff
// member. All six have the same type, so swapped arguments still compile: State(900001, 55, 1, 2,
// 1, 1002) is an open, answered session of an online visitor, last served by 1002 at time 55.
VisitorState State(std::uint32_t id, std::uint32_t time, std::uint32_t session, std::uint32_t state,
                   std::uint32_t reply, std::uint32_t staff) {
  return {id, time, session, state, reply, staff};
}

// A packet copy as the connection posts it: 12 bytes of header (user id at 8), then the fields.
std::unique_ptr<PacketCopy> Copy(std::uint16_t command, std::vector<std::uint32_t> fields) {
  auto copy = std::make_unique<PacketCopy>();
  copy->bytes.resize(12 + 4 * fields.size());
  // The total length comes first and the command second, both in the machine's own byte order,
  // unlike queued requests, which are read big-endian. Four fields give 12 + 16 = 28 bytes. Bytes
  // 4 to 7 are left unset here.
  const std::uint16_t head[2] = {static_cast<std::uint16_t>(copy->bytes.size()), command};
  std::memcpy(copy->bytes.data(), head, 4);
  std::memcpy(copy->bytes.data() + 8, &kOwnId, 4);
  std::memcpy(copy->bytes.data() + 12, fields.data(), 4 * fields.size());
  return copy;
}

// 259: former staff, visitor, then the u16 0 and the u16 sub-code, then the time.
std::unique_ptr<PacketCopy> SessionNotice(std::uint32_t former, std::uint32_t visitor,
                                          std::uint16_t subCode) {
  auto copy = Copy(CMDG_VISITOR_SESSION_EVENT, {former, visitor, 0, 1700000000});
  // The third field starts at 12 + 2 * 4 = 20 and is split into two 16-bit values: the zero stays
  // at 20 and the sub-code goes to 22. The time follows at 24.
  std::memcpy(copy->bytes.data() + 22, &subCode, 2);
  return copy;
}

// Stands in for the contact pane and counts how often the sessions ask for a refresh. That number
// is how the tests tell one refresh per batch from one refresh per visitor.
class CountingPanes final : public ContactPaneCalls {
 public:
  void RefreshVisitorList() override {
    ++refreshes;
    // Forwarding is needed by the test with a real pane; the others leave the pointer null and
    // look at the count alone.
    if (pane) pane->RefreshList();
  }
  int refreshes = 0;
  // Not owned. The test that sets it has to clear it before its local pane is destroyed.
  CUserListDlg* pane = nullptr;  // the visitor pane refilled, when a test shows one
};

// Fixture around one CVisitorSessions with a real contact store and database but recorded edges:
// downloads, queued messages, pane refreshes and window posts are collected instead of carried
// out. Tests feed in lists or packets and then compare the map, the database, the contact store
// and the queued requests, which have to agree.
class VisitorSessionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    m_store.OwnRecord().m_nId = kOwnId;
    m_store.OwnRecord().m_nState = 2;
    // Replaces the picture download with a recorder, so no network is touched and a test can count
    // fetches and see which address was used.
    m_visitors.SetDownload([this](std::uint32_t id, const QString& address, const QString&) {
      downloads.push_back({id, address});
    });
    // The registration keeps a pointer to a fixture member, which is why TearDown takes it back
    // before the members are destroyed.
    ContactPaneCalls::Register(&m_panes);
    // Tests count presence posts with Count(kMsgPresenceChanged) after draining the post queue, so
    // the recording window is told to take that message's record. The send queue is then emptied
    // so that requests queued earlier are not counted as the test's own.
    m_main.window().AcceptRecord(kMsgPresenceChanged);
    (void)SendQueue.TakeAll();
  }
  // The send queue is shared beyond this fixture, so leftovers are dropped here too and cannot
  // show up in the next test.
  void TearDown() override {
    ContactPaneCalls::Register(nullptr);
    (void)SendQueue.TakeAll();
  }

  // The callbacks capture only this and look members up when they run. That matters because
  // m_sessions is built from this result before downloads and queued are constructed.
  CVisitorSessions::Environment Environment() {
    CVisitorSessions::Environment environment;
    environment.visitors = [this] { return &m_visitors; };
    environment.queueIncoming = [this](std::unique_ptr<ReceivedMessage> record) {
      // The record is owned by the callback and freed when it returns, so its contents are copied
      // for later checks.
      queued.push_back(*record);
    };
    environment.now = [] { return kNow; };
    return environment;
  }

  // One call is one batch, applied in one go. The list is handed over with its ownership, so a
  // test that sends the same details twice has to build them twice.
  void Details(std::vector<VisitorInfo> visitors) {
    m_sessions.OnVisitorDetails(std::make_unique<VisitorInfoList>(std::move(visitors)));
  }
  void States(std::vector<VisitorState> states) {
    m_sessions.OnVisitorStates(std::make_unique<VisitorStateList>(std::move(states)));
  }
  // The command reaches OnVisitorPacket as an argument beside the one Copy wrote into the header.
  void Packet(std::uint16_t command, std::unique_ptr<PacketCopy> copy) {
    m_sessions.OnVisitorPacket(command, std::move(copy));
  }
  // The live map, not a copy: tests write to it to set up a session without any packet, which
  // leaves the database and the contact store untouched. References from at() stay valid while
  // other visitors are added, as std::map does not move its elements.
  std::map<std::int32_t, VisitorInfo>& Sessions() { return m_visitors.Sessions(); }
  // Reads from the main database on disk, so it shows what was really committed, whatever the map
  // says. The SQL needs exactly one placeholder, bound to the id.
  std::int64_t StoredInt(const QString& sql, std::int32_t id) {
    return SignedInAccount::QueryInt(UserFolders::MainDbPath(), sql, {id});
  }
  // The requests queued since the last call: command and joined body (parts put together).
  std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> Requests() {
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> requests;
    // Taking the packets empties the queue. Tests therefore also call Requests() and drop the
    // result, to clear away what their preparation queued.
    for (const PacketBytes& packet : TakeQueuedPackets()) {
      const std::uint16_t command = LoadU16BE(packet.data() + 2);
      // These three commands travel in parts with a header of their own, which JoinParts removes;
      // the body of the others starts right after the 12-byte packet header. Each packet is joined
      // alone, so a body spread over several packets would give several entries here. The test
      // with 7000 visitors joins the packets itself for that reason.
      const bool parts = command == CMDG_VISITOR_DETAILS_REQUEST ||
                         command == CMDG_VISITOR_SESSION_LIST || command == CMDG_VISITOR_REMARK;
      requests.emplace_back(command,
                            parts ? JoinParts({packet}).data
                                  : std::vector<std::uint8_t>(packet.begin() + 12, packet.end()));
    }
    return requests;
  }
  // Drains the queue like Requests(), so requests with other commands are lost and a second call
  // counts only what was queued in between.
  int Count(std::uint16_t command) {
    int count = 0;
    for (const auto& request : Requests())
      count += request.first == command ? 1 : 0;
    return count;
  }

  // Declaration order matters: the account comes first because the database and user folder belong
  // to it, and m_host, m_store and m_visitors come before m_sessions, which uses them. Destruction
  // runs the other way, so m_sessions goes before what it refers to.
  SignedInAccount m_account;
  GeneratedSkin m_skin;
  ChatWindowsForMainWindow m_chat;
  ScopedMainWindow m_main;
  PendingNotices m_pending;
  RecordingIncomingHost m_host{m_pending, kOwnId};
  CContactStore m_store;
  CountingPanes m_panes;
  VisitorOperations m_visitors;
  CVisitorSessions m_sessions{m_host, m_store, Environment()};
  std::vector<std::pair<std::uint32_t, QString>> downloads;
  std::vector<ReceivedMessage> queued;
};

// The name is chosen in steps: a remark that is not blank, then the WeChat name, then the place
// with the number, then the number alone. A blank remark counts as none, so "   " for visitor 11
// falls through to 访客11.
TEST(VisitorTransferLine, NamesTheVisitorByRemarkNameOrPlace) {
  const VisitorInfo withRemark = Visitor(7, 2, QStringLiteral("  老客户 "), QStringLiteral("广东"));
  const VisitorInfo weChat = WeChatVisitor(8, QStringLiteral("小王"));
  const VisitorInfo weChatRemark = WeChatVisitor(8, QStringLiteral("小王"), QStringLiteral("王总"));
  // Province and city differ only by a trailing space. They are compared trimmed, so the place is
  // written once, as 北京的访客9 and not 北京北京的访客9.
  const VisitorInfo samePlace = Visitor(9, 2, {}, QStringLiteral("北京"), QStringLiteral("北京 "));
  const VisitorInfo twoPlaces = Visitor(10, 3, {}, QStringLiteral("广东"), QStringLiteral("深圳"));
  const VisitorInfo cityOnly = Visitor(12, 2, {}, {}, QStringLiteral("深圳"));
  const VisitorInfo nothing = Visitor(11, 2, QStringLiteral("   "));
  const VisitorInfo weChatWithoutDetails = Visitor(13, 1, {}, QStringLiteral("上海"));
  const struct {
    // A pointer, so that the last case can pass null: a visitor who is not known is named by the
    // id given beside it, here 访客42.
    const VisitorInfo* visitor;
    std::int32_t id;
    const char16_t* line;
  } cases[] = {
      {&withRemark, 7, u"访客<老客户>转移成功！\r\n"},
      {&weChat, 8, u"访客<小王>转移成功！\r\n"},
      {&weChatRemark, 8, u"访客<王总>转移成功！\r\n"},
      {&samePlace, 9, u"访客<北京的访客9>转移成功！\r\n"},
      {&twoPlaces, 10, u"访客<广东深圳的访客10>转移成功！\r\n"},
      {&cityOnly, 12, u"访客<深圳的访客12>转移成功！\r\n"},
      {&nothing, 11, u"访客<访客11>转移成功！\r\n"},
      {&weChatWithoutDetails, 13, u"访客<上海的访客13>转移成功！\r\n"},
      {nullptr, 42, u"访客<访客42>转移成功！\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TransferSuccessLine(c.visitor, c.id), QString::fromUtf16(c.line)) << c.id;
}

TEST(VisitorContactRecordTest, SourceGivesGroupAvatarAndName) {
  // Type 4 with app details is the one case with avatar 70; type 3 without details gets 69. Both
  // go to the app group.
  VisitorInfo app = Visitor(5, 4);
  VisitorAppInfo where;
  where.last_login_address = QStringLiteral("某街");
  app.details = where;
  const struct {
    VisitorInfo visitor;
    std::int32_t group;
    std::int32_t avatar;
    const char16_t* name;
  } cases[] = {
      {WeChatVisitor(1, QStringLiteral("小王")), VisitorList::kWeChatGroup, 10000, u"小王"},
      {Visitor(2, 1), VisitorList::kWeChatGroup, 10000, u"访客2"},
      {Visitor(3, 2), VisitorList::kMobileSiteGroup, 68, u"访客3"},
      {Visitor(4, 3), VisitorList::kAppGroup, 69, u"访客4"},
      {app, VisitorList::kAppGroup, 70, u"访客5"},
  };
  for (const auto& c : cases) {
    // Null means there is no earlier record to keep values from, so everything comes from the
    // visitor. The 77 is passed only to find it again as the update time.
    const ContactInfo record = VisitorContact::Make(c.visitor, nullptr, 77);
    EXPECT_EQ(record.m_nParentId, c.group) << c.visitor.id;
    EXPECT_EQ(record.m_nAvatar, c.avatar) << c.visitor.id;
    EXPECT_EQ(record.m_strName, QString::fromUtf16(c.name)) << c.visitor.id;
    EXPECT_TRUE(record.m_bIsVisitor);
    EXPECT_EQ(record.m_nType, 2);
    EXPECT_EQ(record.m_nUpdateTime, 77);
  }
  EXPECT_EQ(VisitorContact::Make(app, nullptr, 0).Details().m_strAddress, QStringLiteral("某街"));

  // An unknown source keeps name, group and avatar; a session state out of range keeps the
  // session, reply and presence; a reply state out of range keeps reply and presence.
  ContactInfo shown = VisitorContact::Make(WeChatVisitor(6, QStringLiteral("甲")), nullptr, 0);
  // The earlier record is set open, answered and online so that a kept value differs from zero.
  // With zeros here, keeping a field and resetting it would look the same.
  shown.m_bVisitorSessionOpen = 1;
  shown.m_bVisitorReplied = 1;
  shown.m_nState = 2;
  VisitorInfo odd = Visitor(6, 9, QStringLiteral("备注"));
  // Out of range for the session state. The unknown type 9 and this value are tried together, and
  // the remark is still taken over, so a bad field holds back only what depends on it.
  odd.session_state = 5;
  const ContactInfo kept = VisitorContact::Make(odd, &shown, 0);
  EXPECT_EQ(kept.m_strName, QStringLiteral("甲"));
  EXPECT_EQ(kept.m_nParentId, VisitorList::kWeChatGroup);
  EXPECT_EQ(kept.m_strDescription, QStringLiteral("备注"));
  EXPECT_EQ(kept.m_bVisitorSessionOpen, 1);
  EXPECT_EQ(kept.m_nState, 2);
  // The session state is valid again and is applied, while reply state 7 is not. The record
  // closes, but reply and presence stay at 1 and 2.
  odd.session_state = 0;
  odd.reply_state = 7;
  const ContactInfo closed = VisitorContact::Make(odd, &shown, 0);
  EXPECT_EQ(closed.m_bVisitorSessionOpen, 0);
  EXPECT_EQ(closed.m_bVisitorReplied, 1);
  EXPECT_EQ(closed.m_nState, 2);
  // With both states valid, nothing is kept any more: a closed session without a reply makes the
  // visitor offline.
  odd.reply_state = 0;
  EXPECT_EQ(VisitorContact::Make(odd, &shown, 0).m_nState, 0);
}

TEST_F(VisitorSessionsTest, TheSessionListWithoutVisitorsIsTheTransactionAndCountZero) {
  // The body is two 32-bit values, 8 bytes, even with nothing to list. The first is kept to
  // compare with the next request; only that it grows is checked, not by how much.
  m_sessions.SendVisitorSessionList();
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].first, CMDG_VISITOR_SESSION_LIST);
  ASSERT_EQ(requests[0].second.size(), 8u);
  const std::uint32_t transaction = LoadU32BE(requests[0].second.data());
  EXPECT_EQ(LoadU32BE(requests[0].second.data() + 4), 0u);

  // With visitors: ascending ids with their state times, and the next transaction id.
  Sessions()[30] = Visitor(30, 2);
  Sessions()[30].state_update_time = 300;
  Sessions()[4] = Visitor(4, 2);
  Sessions()[4].state_update_time = 40;
  m_sessions.SendVisitorSessionList();
  requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_GT(LoadU32BE(requests[0].second.data()), transaction);
  EXPECT_EQ(std::vector<std::uint8_t>(requests[0].second.begin() + 4, requests[0].second.end()),
            BigEndian({2, 4, 40, 30, 300}));
}

TEST_F(VisitorSessionsTest, ABodyOfManyVisitorsIsSentInParts) {
  std::vector<std::int32_t> ids;
  // Each visitor takes 8 bytes, so the body is 8 + 8 * 7000 = 56008 bytes, enough to need more
  // than one packet.
  for (std::int32_t id = 1; id <= 7000; ++id)
    ids.push_back(id);
  Sessions()[3] = Visitor(3, 2);
  // The one visitor in the map with a known update time. Its entry carries 33, and an id outside
  // the map, such as 7000, carries 0.
  Sessions()[3].update_time = 33;
  m_sessions.RequestVisitorDetails(ids);
  const auto packets = TakeQueuedPackets();
  ASSERT_GT(packets.size(), 1u);
  const JoinedParts joined = JoinParts(packets);
  EXPECT_EQ(joined.command, CMDG_VISITOR_DETAILS_REQUEST);
  ASSERT_EQ(joined.data.size(), 8u + 8u * 7000u);
  EXPECT_EQ(LoadU32BE(joined.data.data() + 4), 7000u);
  // Entry n starts at 8 + 8 * n. Id 3 is the third entry, index 2, so its id is at 24 and its
  // update time at 28; the last entry, index 6999, starts at 56000.
  EXPECT_EQ(LoadU32BE(joined.data.data() + 8 + 8 * 2), 3u);
  EXPECT_EQ(LoadU32BE(joined.data.data() + 8 + 8 * 2 + 4), 33u);
  EXPECT_EQ(LoadU32BE(joined.data.data() + 8 + 8 * 6999), 7000u);
  EXPECT_EQ(LoadU32BE(joined.data.data() + 8 + 8 * 6999 + 4), 0u);
}

TEST_F(VisitorSessionsTest, AStateThatCameFirstWinsOverTheDetails) {
  // The visitor is not in the map yet, so the state cannot be applied. It is parked in the pending
  // states until the details arrive, and no half-filled visitor appears in the map.
  States({State(900001, 55, 1, 2, 1, 1002)});
  EXPECT_FALSE(Sessions().contains(900001));
  ASSERT_TRUE(m_visitors.PendingStates().contains(900001));
  // The states ask for the details of every visitor named.
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].first, CMDG_VISITOR_DETAILS_REQUEST);
  EXPECT_EQ(std::vector<std::uint8_t>(requests[0].second.begin() + 4, requests[0].second.end()),
            BigEndian({1, 900001, 0}));

  VisitorInfo details = Visitor(900001, 2, QStringLiteral("客户"));
  // All five state fields are given values other than the parked ones, so each check below shows
  // which side won. The remark is not a state field and has to come from the details.
  details.session_state = 0;
  details.state = 9;
  details.reply_state = 0;
  details.state_update_time = 1;
  details.last_staff_if = 7;
  Details({details});
  const VisitorInfo& merged = Sessions().at(900001);
  EXPECT_EQ(merged.session_state, 1u);
  EXPECT_EQ(merged.state, 2u);
  EXPECT_EQ(merged.reply_state, 1u);
  EXPECT_EQ(merged.state_update_time, 55u);
  EXPECT_EQ(merged.last_staff_if, 1002u);
  EXPECT_EQ(merged.remark, QStringLiteral("客户"));
  // The parked state is used up by the merge. If it stayed, it could be applied again over a newer
  // one.
  EXPECT_TRUE(m_visitors.PendingStates().empty());
  EXPECT_EQ(StoredInt(QStringLiteral("SELECT session_state FROM visitor WHERE id=?"), 900001), 1);
  EXPECT_EQ(StoredInt(QStringLiteral("SELECT state_update_time FROM visitor WHERE id=?"), 900001),
            55);
  // A new visitor (code 1) asks for its stored messages; it is online in the store.
  EXPECT_EQ(Count(CMDG_VISITOR_MESSAGES_REQUEST), 1);
  const ContactInfo* cached = m_store.FindCached(900001);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->m_nState, 2);
  EXPECT_TRUE(cached->m_bVisitorSessionOpen);
  EXPECT_EQ(cached->m_strDescription, QStringLiteral("客户"));
}

TEST_F(VisitorSessionsTest, AStoreThatCannotBeginAppliesNothing) {
  // The user's database is in a transaction of its own: neither list is applied, and the
  // states still ask for no details.
  CSqlite busy;
  // A plain BEGIN takes no lock in SQLite, so this blocks only because connections to the main
  // database are shared within the process: SQLite refuses a second BEGIN on a connection that is
  // already in a transaction.
  ASSERT_EQ(busy.Open(UserFolders::MainDbPath()), 0);
  ASSERT_EQ(busy.Execute(QStringLiteral("BEGIN")), 0);
  Details({Visitor(900030, 2)});
  // The state is not parked either. A map that moved ahead of the database would differ from it
  // after a restart, so a list is taken completely or not at all.
  States({State(900031, 5, 1, 2, 1, kOwnId)});
  EXPECT_TRUE(Sessions().empty());
  EXPECT_TRUE(m_visitors.PendingStates().empty());
  EXPECT_TRUE(m_store.Visitors().empty());
  EXPECT_TRUE(Requests().empty());
  ASSERT_EQ(busy.Execute(QStringLiteral("ROLLBACK")), 0);
  busy.Close();
  EXPECT_EQ(StoredInt(QStringLiteral("SELECT count(*) FROM visitor WHERE id=?"), 900030), 0);
  // Once the store is free the same list is applied.
  Details({Visitor(900030, 2)});
  EXPECT_TRUE(Sessions().contains(900030));
  EXPECT_EQ(StoredInt(QStringLiteral("SELECT count(*) FROM visitor WHERE id=?"), 900030), 1);
}

TEST_F(VisitorSessionsTest, DetailsTheStoreDidNotCommitAreNotApplied) {
  // Prepares both kinds of visitor the failed batch will touch: 900040 is known with a remark and
  // a picture address, and 900041 exists only as a parked state.
  Details({WeChatVisitor(900040, QStringLiteral("小李"), QStringLiteral("旧"),
                         QStringLiteral("http://h/a.png"))});
  States({State(900041, 60, 1, 2, 1, kOwnId)});
  // The posts and requests of the preparation are cleared here, so that the later checks for none
  // see only what the failed batch did.
  ASSERT_TRUE(DrainPostQueue());
  Requests();
  const QString picture = UserFolders::UserFolder() + QStringLiteral("/avatar/avatar_900040");
  QFile file(picture);
  // An empty file is enough: it stands for the stored picture, and only whether it still exists is
  // checked.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const std::size_t fetched = downloads.size();
  m_main.window().Clear();
  m_panes.refreshes = 0;

  // The main database refuses its commits (the engine rolls the transaction back).
  const auto refuseCommits = [](bool refuse) {
    CSqlite main;
    ASSERT_EQ(main.Open(UserFolders::MainDbPath()), 0);
    // A hook belongs to one connection. If this were a private one, the hook would vanish with
    // main and the sessions would commit undisturbed.
    ASSERT_TRUE(main.IsShared());
    // The plus sign turns the lambda into a plain function pointer, which gives both branches of
    // the conditional a common type. Null removes the hook.
    sqlite3_commit_hook(main.Handle(), refuse ? +[](void*) { return 1; } : nullptr, nullptr);
  };
  OpenLogFile();
  // Closes the log even when an ASSERT leaves the test early. On the normal path CloseLogFile has
  // already run once by then.
  struct LogCloser {
    ~LogCloser() { CloseLogFile(); }
  } closer;
  refuseCommits(true);
  // Builds a fresh list for each attempt, because Details consumes the one it is given. New name,
  // remark and picture address for 900040 give each kind of side effect a chance to show up too
  // early.
  const auto changed = [] {
    return std::vector<VisitorInfo>{WeChatVisitor(900040, QStringLiteral("李四"),
                                                  QStringLiteral("新"),
                                                  QStringLiteral("http://h/b.png")),
                                    Visitor(900041, 2, QStringLiteral("客户"))};
  };
  Details(changed());
  // The hook sits on the shared connection and would roll back later commits as well, including
  // the second attempt.
  refuseCommits(false);
  // Closed before the file is read, so that the line written during the failure is on disk.
  CloseLogFile();

  // The map, the pending state, the contact store, the pane and the picture are as they were,
  // as the store is; nothing was asked for or posted.
  EXPECT_EQ(Sessions().at(900040).remark, QStringLiteral("旧"));
  EXPECT_FALSE(Sessions().contains(900041));
  EXPECT_TRUE(m_visitors.PendingStates().contains(900041));
  EXPECT_EQ(m_store.FindCached(900040)->m_strName, QStringLiteral("小李"));
  EXPECT_FALSE(m_store.FindCached(900041));
  EXPECT_EQ(m_panes.refreshes, 0);
  // The picture address changed in the refused list, which normally deletes the old file. Deleting
  // before the commit would have lost a picture that the stored address still points to.
  EXPECT_TRUE(QFile::exists(picture));
  EXPECT_EQ(downloads.size(), fetched);
  EXPECT_TRUE(Requests().empty());
  // Presence is posted, not sent, so a count of zero means something only after the queue has been
  // drained.
  ASSERT_TRUE(DrainPostQueue());
  EXPECT_EQ(m_main.window().Count(kMsgPresenceChanged), 0u);
  EXPECT_EQ(StoredInt(QStringLiteral("SELECT count(*) FROM visitor WHERE id=?"), 900041), 0);
  EXPECT_EQ(SignedInAccount::QueryInt(UserFolders::MainDbPath(),
                                      QStringLiteral("SELECT count(*) FROM visitor WHERE id=? AND "
                                                     "remark='旧'"),
                                      {900040}),
            1);
  const QByteArray bytes = ReadFileBytes(UserFolders::UserFolder() + QStringLiteral("/exe_log.txt"));
  // The first two bytes are skipped and the rest is decoded as UTF-16 little-endian.
  const QString log = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
  EXPECT_TRUE(log.contains(QStringLiteral("visitor details not committed"))) << log.toStdString();

  // Once the store commits, the same details are applied.
  Details(changed());
  EXPECT_EQ(Sessions().at(900040).remark, QStringLiteral("新"));
  // 60 is the time of the state parked before the failure. It survived the refused commit and is
  // merged now.
  EXPECT_EQ(Sessions().at(900041).state_update_time, 60u);
  EXPECT_FALSE(m_visitors.PendingStates().contains(900041));
  EXPECT_EQ(m_store.FindCached(900040)->m_strName, QStringLiteral("李四"));
  // The counter was reset before the refused attempt, so the single refresh belongs to this one.
  EXPECT_EQ(m_panes.refreshes, 1);
  EXPECT_FALSE(QFile::exists(picture));
  EXPECT_EQ(downloads.size(), fetched + 1);
}

TEST_F(VisitorSessionsTest, DetailsNeverOverwriteAKnownVisitorsState) {
  Details({WeChatVisitor(900002, QStringLiteral("小王"), {}, QStringLiteral("http://h/a.png"))});
  // This visitor is already in the map, so the state goes straight into it instead of being
  // parked.
  States({State(900002, 80, 1, 2, 1, kOwnId)});
  ASSERT_EQ(Sessions().at(900002).state_update_time, 80u);
  VisitorInfo again = WeChatVisitor(900002, QStringLiteral("王二"), QStringLiteral("新"),
                                    QStringLiteral("http://h/a.png"));
  // These details claim a closed session with an older time. The state fields are ignored for a
  // known visitor, while name, remark and update_time are taken, so 12 replaces the old update
  // time but 3 does not replace 80.
  again.session_state = 0;
  again.reply_state = 0;
  again.state = 0;
  again.state_update_time = 3;
  again.update_time = 12;
  Details({again});
  const VisitorInfo& known = Sessions().at(900002);
  EXPECT_EQ(known.session_state, 1u);
  EXPECT_EQ(known.reply_state, 1u);
  EXPECT_EQ(known.state, 2u);
  EXPECT_EQ(known.state_update_time, 80u);
  EXPECT_EQ(known.update_time, 12u);
  EXPECT_EQ(known.remark, QStringLiteral("新"));
  EXPECT_EQ(StoredInt(QStringLiteral("SELECT reply_state FROM visitor WHERE id=?"), 900002), 1);
  EXPECT_EQ(m_store.FindCached(900002)->m_strName, QStringLiteral("王二"));
  // The picture was fetched for the new visitor only: the address did not change.
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].second, QStringLiteral("http://h/a.png"));
  // A changed address deletes the old picture and fetches the new one.
  const QString picture = UserFolders::UserFolder() + QStringLiteral("/avatar/avatar_900002");
  // Puts a picture where the sessions expect this visitor's, so that its removal can be seen. The
  // download recorder never writes one.
  QFile file(picture);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  Details({WeChatVisitor(900002, QStringLiteral("王二"), {}, QStringLiteral("https://h/b.png"))});
  EXPECT_FALSE(QFile::exists(picture));
  ASSERT_EQ(downloads.size(), 2u);
  EXPECT_EQ(downloads[1].second, QStringLiteral("https://h/b.png"));
}

TEST_F(VisitorSessionsTest, NoticesUpdateThePaneOncePerBatchAndPostPresenceForStoredVisitors) {
  std::vector<VisitorInfo> many;
  // Fifty new visitors in one list separate the two rules: one pane refresh for the batch, but one
  // presence post for each visitor, 50 in all.
  for (std::int32_t id = 1; id <= 50; ++id)
    many.push_back(Visitor(id, 2));
  States({});  // only asks for details
  Requests();
  // The empty state list and its request are done with; from here the counter sees only the
  // details batch.
  m_panes.refreshes = 0;
  Details(std::move(many));
  EXPECT_EQ(m_panes.refreshes, 1);
  EXPECT_EQ(m_store.Visitors().size(), 50u);
  ASSERT_TRUE(DrainPostQueue());
  EXPECT_EQ(m_main.window().Count(kMsgPresenceChanged), 50u);
  // A notice of a visitor outside the map changes nothing and posts nothing.
  m_main.window().Clear();
  m_panes.refreshes = 0;
  // Each pair is a visitor id and a presence state. 777 is not in the map, so no contact record
  // may be made for it either.
  m_sessions.ApplyVisitorNotices({{777, 2}});
  ASSERT_TRUE(DrainPostQueue());
  EXPECT_EQ(m_panes.refreshes, 0);
  EXPECT_EQ(m_main.window().Count(kMsgPresenceChanged), 0u);
  EXPECT_FALSE(m_store.FindCached(777));
}

TEST_F(VisitorSessionsTest, SessionNoticesOpenAndEndSessions) {
  Details({Visitor(900003, 2)});
  // 259/0: the session opens here (state 2, time 0) and the stored messages are asked for.
  Requests();
  // The first argument, the former staff member, is 0 because nobody handed the visitor over.
  Packet(CMDG_VISITOR_SESSION_EVENT, SessionNotice(0, 900003, 0));
  // Remains valid for the whole test, as the entry is updated in place.
  const VisitorInfo& visitor = Sessions().at(900003);
  EXPECT_EQ(visitor.session_state, 1u);
  EXPECT_EQ(visitor.reply_state, 1u);
  EXPECT_EQ(visitor.state, 2u);
  EXPECT_EQ(visitor.state_update_time, 0u);
  EXPECT_EQ(StoredInt(QStringLiteral("SELECT session_state FROM visitor WHERE id=?"), 900003), 1);
  auto requests = Requests();
  // The order is checked as well: stored messages first, then the visitor's details.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].first, CMDG_VISITOR_MESSAGES_REQUEST);
  EXPECT_EQ(requests[1].first, CMDG_VISITOR_DETAILS_REQUEST);

  // Sub-codes 2 and 3 end the session keeping the reply; 4 clears it; others do nothing.
  const struct {
    std::uint16_t subCode;
    std::uint32_t session;
    std::uint32_t reply;
  } cases[] = {{2, 0, 1}, {3, 0, 1}, {4, 0, 0}, {9, 1, 1}};
  for (const auto& c : cases) {
    // Each case starts again from an open, answered session. The write goes to the map alone, so
    // whatever differs afterwards was done by the packet.
    Sessions().at(900003).session_state = 1;
    Sessions().at(900003).reply_state = 1;
    Packet(CMDG_VISITOR_SESSION_EVENT, SessionNotice(0, 900003, c.subCode));
    EXPECT_EQ(Sessions().at(900003).session_state, c.session) << c.subCode;
    EXPECT_EQ(Sessions().at(900003).reply_state, c.reply) << c.subCode;
  }
  // Sub-code 9 came last and changed nothing, so the contact store still shows the visitor offline
  // from sub-code 4, although the map was set back to open by hand.
  EXPECT_EQ(m_store.FindCached(900003)->m_nState, 0);

  // A session of a visitor not known yet waits for its details.
  Packet(CMDG_VISITOR_SESSION_EVENT, SessionNotice(0, 900004, 0));
  ASSERT_TRUE(m_visitors.PendingStates().contains(900004));
  // No staff member is named in this notice, so the parked state records the signed-in user as the
  // one serving the visitor.
  EXPECT_EQ(m_visitors.PendingStates().at(900004).lastStaff, std::uint32_t{kOwnId});
}

TEST_F(VisitorSessionsTest, OnlyCodesFourAndFiveOfALeftNoticeEndTheSession) {
  Details({Visitor(900005, 1)});
  Packet(CMDG_VISITOR_SESSION_EVENT, SessionNotice(0, 900005, 0));
  // The neighbours 3 and 6 are included to catch a range check with a wrong limit. The session
  // opened above is never reset in this loop, because none of these codes may touch it.
  for (std::uint32_t code : {0u, 1u, 2u, 3u, 6u, 255u}) {
    Packet(CMDG_APP_VISITOR_SEND_RESULT, Copy(290, {1002, 900005, 0, code, 0, 7}));
    EXPECT_EQ(Sessions().at(900005).session_state, 1u) << code;
    EXPECT_EQ(Sessions().at(900005).reply_state, 1u) << code;
  }
  // Both codes also clear the reply, as sub-code 4 of a session notice does, and take the visitor
  // offline in the contact store.
  for (std::uint32_t code : {4u, 5u}) {
    Sessions().at(900005).session_state = 1;
    Sessions().at(900005).reply_state = 1;
    Packet(CMDG_APP_VISITOR_SEND_RESULT, Copy(290, {1002, 900005, 0, code, 0, 7}));
    EXPECT_EQ(Sessions().at(900005).session_state, 0u) << code;
    EXPECT_EQ(Sessions().at(900005).reply_state, 0u) << code;
    EXPECT_EQ(m_store.FindCached(900005)->m_nState, 0) << code;
  }
  // A copy too short for its code is ignored.
  Sessions().at(900005).session_state = 1;
  // The code is the fourth field, at bytes 24 to 27. Three fields end exactly at byte 24, so
  // reading it would go past the end of the copy.
  Packet(CMDG_APP_VISITOR_SEND_RESULT, Copy(290, {1002, 900005, 0}));
  EXPECT_EQ(Sessions().at(900005).session_state, 1u);
}

TEST_F(VisitorSessionsTest, TransferAnswersActOnlyOnPendingRequests) {
  Details({Visitor(900006, 2, QStringLiteral("老李")), Visitor(900007, 2)});
  // Opened directly in the map, since only the effect of the answers on an open session is of
  // interest here.
  for (std::int32_t id : {900006, 900007}) {
    Sessions().at(id).session_state = 1;
    Sessions().at(id).reply_state = 1;
  }
  // Hand over 900006 (transaction 41), give back 900007 (42).
  Packet(CMDG_VISITOR_TRANSFER, Copy(250, {41, 1002, 900006, 1}));
  Packet(CMDG_VISITOR_TRANSFER, Copy(250, {42, 0, 900007, 0}));
  ASSERT_EQ(m_visitors.PendingTransfers().size(), 2u);

  // An unknown transaction changes nothing.
  Packet(CMDG_VISITOR_TRANSFER_ANSWER, Copy(251, {99, 0, 900006}));
  EXPECT_EQ(m_visitors.PendingTransfers().size(), 2u);
  EXPECT_EQ(Sessions().at(900006).session_state, 1u);
  // A refused one only forgets the request.
  Packet(CMDG_VISITOR_TRANSFER_ANSWER, Copy(251, {41, 2, 900006}));
  EXPECT_EQ(m_visitors.PendingTransfers().size(), 1u);
  EXPECT_EQ(Sessions().at(900006).session_state, 1u);
  EXPECT_EQ(Sessions().at(900006).reply_state, 1u);
  ASSERT_TRUE(DrainPostQueue());
  EXPECT_EQ(m_main.window().Count(kMsgShowTip), 0u);
  // A release that succeeded ends the session and keeps the reply.
  Packet(CMDG_VISITOR_TRANSFER_ANSWER, Copy(251, {42, 0, 900007}));
  EXPECT_TRUE(m_visitors.PendingTransfers().empty());
  EXPECT_EQ(Sessions().at(900007).session_state, 0u);
  EXPECT_EQ(Sessions().at(900007).reply_state, 1u);
  // A hand-over that succeeded ends the session, clears the reply, and without a shown window
  // tells the user in a bubble.
  Packet(CMDG_VISITOR_TRANSFER, Copy(250, {43, 1002, 900006, 1}));
  Packet(CMDG_VISITOR_TRANSFER_ANSWER, Copy(251, {43, 0, 900006}));
  EXPECT_EQ(Sessions().at(900006).session_state, 0u);
  EXPECT_EQ(Sessions().at(900006).reply_state, 0u);
  ASSERT_TRUE(DrainPostQueue());
  const auto tip = m_main.window().Find(kMsgShowTip);
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->title, QStringLiteral("提示消息"));
  // The remark 老李 names the visitor, by the same rule as in the transfer line test.
  EXPECT_EQ(tip->text, QStringLiteral("访客<老李>转移成功！\r\n"));
  // Requests still waiting go at sign-off and re-login.
  Packet(CMDG_VISITOR_TRANSFER, Copy(250, {44, 1002, 900006, 1}));
  m_visitors.RefreshAfterRelogin();
  EXPECT_TRUE(m_visitors.PendingTransfers().empty());
}

TEST_F(VisitorSessionsTest, AHandOverShownInTheVisitorsWindowIsLoggedAsANotice) {
  // Has neither remark nor WeChat name, so the line has to be built from the place and the number.
  Details({Visitor(900012, 2, {}, QStringLiteral("广东"), QStringLiteral("深圳"))});
  ChatDlgSetup setup;
  setup.peerId = 900012;
  setup.ownId = kOwnId;
  const HWND window = m_chat.CreateChatDlg(setup);
  // Registering the window under the visitor's id is what lets the sessions find it. A shown
  // window changes where the success line goes: into the chat and its log instead of a bubble.
  m_host.windows.Register(0, window);
  ASSERT_TRUE(ChatWindows::IsShown(window));
  Packet(CMDG_VISITOR_TRANSFER, Copy(250, {51, 1002, 900012, 1}));
  Packet(CMDG_VISITOR_TRANSFER_ANSWER, Copy(251, {51, 0, 900012}));
  const QString line = QStringLiteral("访客<广东深圳的访客900012>转移成功！\r\n");
  // Looked up with the visitor as receiver. The stored text keeps its line break, while the view
  // below is searched without it, since the document turns breaks into its own paragraphs.
  EXPECT_EQ(SignedInAccount::QueryInt(
                UserFolders::MainDbPath(),
                QStringLiteral("SELECT chat_type FROM singlelog WHERE recver=? AND content=?"),
                {900012, line}),
            2);
  CChatDlg* dialog = m_chat.Window(window);
  ASSERT_TRUE(dialog && dialog->History());
  EXPECT_TRUE(dialog->History()->document()->toPlainText().contains(
      QStringLiteral("访客<广东深圳的访客900012>转移成功！")));
  ASSERT_TRUE(DrainPostQueue());
  // The line was already shown in the window, so a bubble would tell the user twice.
  EXPECT_EQ(m_main.window().Count(kMsgShowTip), 0u);
}

TEST_F(VisitorSessionsTest, AHandOverToTheUserQueuesTheNoticeOfTheFormerStaffMember) {
  // The notice names the former staff member, and that name comes from the contact cache. Without
  // this record there would be no notice, as the second packet shows for 4321.
  ContactInfo bob;
  bob.m_nId = 1002;
  bob.m_nType = 2;
  bob.m_strName = QStringLiteral("bob");
  m_store.PutCached(bob);
  // Sub-code 1 is a hand-over to the user, with the former staff member in the first field.
  Packet(CMDG_VISITOR_SESSION_EVENT, SessionNotice(1002, 900008, 1));
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].kind, 1);
  // Chat type 11 with content type 3 marks a notice in a visitor chat. It is sent in the visitor's
  // name to the user, so it lands in that visitor's conversation.
  EXPECT_EQ(queued[0].chatType, 11);
  EXPECT_EQ(queued[0].contentType, 3);
  EXPECT_EQ(queued[0].sender, QStringLiteral("900008"));
  EXPECT_EQ(queued[0].receivers, QStringLiteral("1000"));
  EXPECT_EQ(queued[0].content, QStringLiteral("该访客由<bob>客服转换！"));
  EXPECT_EQ(queued[0].time, std::uint32_t{kNow});
  EXPECT_FALSE(queued[0].alreadyRead);
  // A former member the cache does not know: the session opens, no notice.
  Packet(CMDG_VISITOR_SESSION_EVENT, SessionNotice(4321, 900009, 1));
  EXPECT_EQ(queued.size(), 1u);
  EXPECT_TRUE(m_visitors.PendingStates().contains(900009));
}

TEST_F(VisitorSessionsTest, TheRemarkIsSentStoredAndShown) {
  // An open message manager builds its tree again from the stored remark.
  struct RemarkHeard final : HistoryCalls {
    RemarkHeard() { HistoryCalls::Register(this); }
    ~RemarkHeard() override { HistoryCalls::Register(nullptr); }
    void VisitorRemarkChanged() override {
      // The query runs inside the call, at the moment the listener is told. A 1 therefore proves
      // that the remark was stored before the announcement; the other order would give 0 and a
      // tree built from the old remark.
      storedRows.push_back(SignedInAccount::QueryInt(
          UserFolders::MainDbPath(),
          QStringLiteral("SELECT count(*) FROM visitor WHERE id=? AND remark='常客'"), {900010}));
    }
    std::vector<std::int64_t> storedRows;
  } history;
  Details({Visitor(900010, 2)});
  Requests();
  m_sessions.SetVisitorRemark(900010, QStringLiteral("常客"));
  EXPECT_EQ(history.storedRows, std::vector<std::int64_t>{1});
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].first, CMDG_VISITOR_REMARK);
  // The body starts with the transaction, so the visitor's id is at offset 4.
  EXPECT_EQ(LoadU32BE(requests[0].second.data() + 4), 900010u);
  EXPECT_EQ(Sessions().at(900010).remark, QStringLiteral("常客"));
  EXPECT_EQ(m_store.FindCached(900010)->m_strDescription, QStringLiteral("常客"));
  EXPECT_EQ(SignedInAccount::QueryInt(UserFolders::MainDbPath(),
                                      QStringLiteral("SELECT count(*) FROM visitor WHERE id=? AND "
                                                     "remark='常客'"),
                                      {900010}),
            1);
}

TEST_F(VisitorSessionsTest, AStoredMessageReachesTheChatLogOnce) {
  const auto message = [](std::uint8_t sid, std::int32_t sender, std::int32_t receiver,
                          int contentType, QString text) {
    auto record = std::make_unique<ReceivedMessage>();
    record->kind = 1;
    record->chatType = 11;
    record->contentType = contentType;
    record->sender = QString::number(sender);
    record->receivers = QString::number(receiver);
    record->content = std::move(text);
    record->time = 1699999000;
    // Only the first byte of the id differs between messages, which is enough to make them
    // distinct.
    record->messageId[0] = sid;
    return record;
  };
  const QString count = QStringLiteral("SELECT count(*) FROM singlelog WHERE sender=?");
  m_sessions.OnVisitorStoredMessage(message(1, 900011, kOwnId, 1, QStringLiteral("你好")));
  // Same id as the line above, so it is dropped. Without this check a message delivered again
  // after a new request would appear twice.
  m_sessions.OnVisitorStoredMessage(message(1, 900011, kOwnId, 1, QStringLiteral("你好")));
  // A message the user sent himself is stored as well, with the user as sender.
  m_sessions.OnVisitorStoredMessage(message(2, kOwnId, 900011, 1, QStringLiteral("您好")));
  m_sessions.OnVisitorStoredMessage(message(3, 900011, kOwnId, 3, QStringLiteral("提示")));
  // Three messages from the visitor, less the repeated one, leave the text and the notice.
  EXPECT_EQ(StoredInt(count, 900011), 2);
  EXPECT_EQ(StoredInt(count, kOwnId), 1);
  // Content type 3 is logged with chat type 2 and a line break added, the same form as the success
  // line of a hand-over.
  EXPECT_EQ(
      SignedInAccount::QueryInt(UserFolders::MainDbPath(),
                                QStringLiteral("SELECT chat_type FROM singlelog WHERE content=?"),
                                {QStringLiteral("提示\r\n")}),
      2);
}

}  // namespace

namespace {

TEST_F(VisitorSessionsTest, TheVisitorPaneShowsAVisitorOfEachSourceOnline) {
  ContactPaneHost paneHost;
  ContactPaneSetup setup;
  setup.listType = 6;
  // The pane reads from m_store, the same store the sessions write to, and is declared after
  // paneHost, so it is destroyed first.
  CUserListDlg pane(setup, CUserListDlg::Context{&m_store, &paneHost, false}, nullptr);
  ASSERT_TRUE(pane.CreatePane());
  pane.resize(280, 300);
  pane.show();
  pane.RefreshList();
  // Connected after the first fill. From now on a refresh asked for by the sessions refills this
  // pane.
  m_panes.pane = &pane;
  ProcessEvents();
  // Taken before any visitor exists, as the picture to compare with at the end.
  const QImage empty = Grab(&pane);

  VisitorInfo app = Visitor(900023, 3, {}, QStringLiteral("广东"), QStringLiteral("深圳"));
  app.details = VisitorAppInfo{900023, 1, 113.9, 22.5, QStringLiteral("南山区科技园")};
  Details({WeChatVisitor(900021, QStringLiteral("微信用户小王")),
           Visitor(900022, 2, QStringLiteral("老客户")), app});
  // The details alone only make the visitors known. These notices open their sessions, which is
  // what puts them online.
  for (std::uint32_t id : {900021u, 900022u, 900023u})
    Packet(CMDG_VISITOR_SESSION_EVENT, SessionNotice(0, id, 0));
  // The rows are under their groups and are drawn only when the group is open.
  for (HTREEITEM group : pane.List().Items().Children(HTREEITEM{}))
    pane.List().Expand(group, true);
  ProcessEvents();

  // One row under each source's group, each visitor online.
  std::vector<std::int32_t> shown;
  for (HTREEITEM group : pane.List().Items().Children(HTREEITEM{})) {
    const auto rows = pane.List().Items().Children(group);
    // Exactly one row for each group also shows that the refreshes replaced the rows and did not
    // add to them.
    ASSERT_EQ(rows.size(), 1u);
    const ContactInfo* record = pane.List().GetItemContact(rows[0]);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->m_nState, 2);
    shown.push_back(record->m_nId);
  }
  // Ids were given out in the order of the groups, WeChat, mobile site, app, so the ascending list
  // also checks that each visitor is under its own source.
  EXPECT_EQ(shown, (std::vector<std::int32_t>{900021, 900022, 900023}));
  const QImage shot = Grab(&pane);
  // Images of different sizes would count as different in any case, so the comparison below means
  // something only when the sizes match.
  ASSERT_EQ(shot.size(), empty.size());
  // The visitors' rows are drawn where the empty pane showed nothing below its groups.
  const QRect rows(0, 40, shot.width(), 160);
  EXPECT_NE(shot.copy(rows), empty.copy(rows));
  SaveScreenshot(shot, QStringLiteral("events-visitor-pane"));
  // The pane is local and dies at the end of this test, before TearDown withdraws m_panes.
  m_panes.pane = nullptr;
}

}  // namespace
