// The order and transfer dialogs of the in-process client (alice) against the stand-in
// service: a new order of the friend groups is saved and reaches the server's copy in one
// request, and a visitor is handed to the colleague chosen in the transfer dialog, while a
// colleague who is offline is neither offered nor accepted by the service.

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <cstring>
#include <map>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactPaneCalls.h"
#include "ContactStore.h"
#include "DialogClicks.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "SkinTestSupport.h"
#include "Sqlite.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"
#include "VisitorOperations.h"
#include "VisitorRequests.h"
#include "contactviews/dialogs/FriendGroupOrderDlg.h"
#include "contactviews/dialogs/TransterStaffDlg.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kCarol = 1003;

std::uint32_t HostU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  if (bytes.size() >= at + 4) std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

ContactInfo Person(std::int32_t id, const QString& name, std::int32_t state) {
  ContactInfo info;
  info.m_nId = id;
  info.m_nType = 2;
  info.m_strName = name;
  info.m_nState = state;
  return info;
}

// The transfer dialog as the main window runs it, with the user's part played by a step that
// runs once the modal loop has started.
class ScriptedStaffChooser : public ContactPaneCalls {
 public:
  explicit ScriptedStaffChooser(const CContactStore& store) : m_store(store) { Register(this); }
  ~ScriptedStaffChooser() override { Register(nullptr); }

  std::int32_t ChooseVisitorStaff(const VisitorInfo& visitor, QWidget* parent) override {
    CTransterStaffDlg dlg(parent, &visitor, m_store);
    QTimer::singleShot(0, &dlg, [&] { user(dlg); });
    if (dlg.DoModal() != 1) return -1;
    return dlg.StaffId();
  }

  std::function<void(CTransterStaffDlg&)> user;

 private:
  const CContactStore& m_store;
};

class OrderAndTransferDialogs : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    m_store.OwnRecord() = Person(kAlice, QStringLiteral("Alice"), 2);
  }

  CContactStore m_store;
};

// Adds a friend group of the account on the service; its server id.
std::uint32_t AddGroupOnService(RawSession& session, std::uint32_t transaction,
                                const std::string& name) {
  std::vector<std::uint8_t> body(4 + 60 + 4, 0);
  StoreU32BE(body.data(), transaction);
  std::copy(name.begin(), name.end(), body.begin() + 4);
  session.Send(CMDG_FRIEND_GROUP_ADD, body);
  const auto answer = session.Receive(CMDG_FRIEND_GROUP_ADD_ANSWER, 10000);
  if (!answer || answer->BodySize() < 8) return 0;
  return LoadU32BE(answer->Body() + 4);
}

// The service's friend groups of the account as (order, name), in order.
std::map<std::uint32_t, std::string> ServiceOrder(RawSession& session) {
  session.Send(CMDG_FRIEND_GROUPS_REQUEST, std::vector<std::uint8_t>(4, 0));
  std::map<std::uint32_t, std::string> order;
  const auto list = session.Receive(CMDG_FRIEND_GROUPS, 10000);
  if (!list || list->BodySize() < 4) return order;
  const std::uint8_t* at = list->Body() + 4;
  const std::uint8_t* end = list->Body() + list->BodySize();
  for (std::uint32_t i = 0; i < LoadU32BE(list->Body()) && at + 10 <= end; ++i) {
    const bool deleted = LoadU16BE(at + 4) != 0;
    at += 10;
    if (deleted || at + 4 > end) continue;
    const std::uint32_t position = LoadU32BE(at);
    at += 4;
    const auto* stop = std::find(at, end, std::uint8_t{0});
    order[position] = std::string(at, stop);
    at = stop == end ? end : stop + 1;
  }
  return order;
}

}  // namespace

TEST_F(OrderAndTransferDialogs, TheFriendGroupOrderReachesTheServerInOneRequest) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession phone(m_service->LoginPort(), kDemoAccount, kDemoPassword,
                   RawSession::Terminal::kPhone);
  ASSERT_TRUE(phone.SignedIn());
  const std::string names[] = {"同事", "客户", "Family"};
  {
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
    std::uint32_t transaction = 70;
    for (const std::string& name : names) {
      const std::uint32_t sid = AddGroupOnService(phone, ++transaction, name);
      ASSERT_NE(sid, 0u) << name;
      ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO grouping(sid,pc_id,name,orderid,"
                                          "update_time) VALUES(?,0,?,?,1)"),
                           {static_cast<std::int64_t>(sid), QString::fromStdString(name),
                            static_cast<std::int32_t>(transaction - 70)}),
                0);
    }
  }
  ASSERT_EQ(ServiceOrder(phone),
            (std::map<std::uint32_t, std::string>{{1, "同事"}, {2, "客户"}, {3, "Family"}}));
  // Each addition told the account's sessions.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(phone.Receive(CMDG_SYNC_NOTICE, 10000));

  CFriendGroupOrderDlg dlg(m_store);
  dlg.Create();
  ShowActive(&dlg);
  dlg.SelectIndex(2);
  ClickElement(dlg, dlg.ElementAt(CGroupOrderDlg::kMoveUp));
  ClickElement(dlg, dlg.ElementAt(CGroupOrderDlg::kMoveUp));
  ClickElement(dlg, dlg.ElementAt(CGroupOrderDlg::kOk));
  ASSERT_TRUE(dlg.Saved());

  // The service tells every session of the account once the order is in, once.
  ASSERT_TRUE(phone.Receive(CMDG_SYNC_NOTICE, 10000));
  EXPECT_EQ(ServiceOrder(phone),
            (std::map<std::uint32_t, std::string>{{1, "Family"}, {2, "同事"}, {3, "客户"}}));
  EXPECT_TRUE(phone.Silent(CMDG_SYNC_NOTICE));
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  ASSERT_EQ(db.ExecuteQuery(QStringLiteral("select name from grouping order by orderid")), 0);
  QStringList local;
  while (db.NextRow() == 0)
    local << db.GetTextAt(0);
  EXPECT_EQ(local, (QStringList{"Family", "同事", "客户"}));
}

TEST_F(OrderAndTransferDialogs, TheVisitorGoesToTheColleagueChosenAndNeverToOneOffline) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  const std::uint32_t visitor = HookNumber("visitor arrive alice@demo.pelquardo 2 Li");
  ASSERT_NE(visitor, 0u);
  m_store.PutCached(Person(kBob, QStringLiteral("Bob"), 2));
  m_store.PutCached(Person(kCarol, QStringLiteral("Carol"), 0));

  VisitorOperations operations;
  VisitorInfo session;
  session.id = static_cast<std::int32_t>(visitor);
  session.type = 2;
  session.last_login_province = QStringLiteral("浙江");
  session.last_login_city = QStringLiteral("杭州");
  session.state = 1;
  operations.Sessions()[session.id] = session;

  // Carol, offline, is not offered; the user picks Bob.
  ScriptedStaffChooser chooser(m_store);
  QStringList offered;
  chooser.user = [&](CTransterStaffDlg& dlg) {
    for (const ContactInfo& candidate : dlg.Candidates())
      offered << candidate.m_strName;
    ClickRow(dlg.StaffTree(), 0);
    ClickElement(dlg, dlg.ElementAt(CTransterStaffDlg::kOk));
  };
  m_main->window().Clear();
  ASSERT_TRUE(operations.TransferVisitor(VisitorOperations::kHandOver, session.id, nullptr));
  EXPECT_EQ(offered, QStringList{"Bob"});
  const auto answer =
      m_main->window().WaitFor(kMsgVisitorPacket, CMDG_VISITOR_TRANSFER_ANSWER, 10000);
  ASSERT_TRUE(answer);
  EXPECT_EQ(HostU32(answer->bytes, 16), 0u);
  const auto event = bob.Receive(CMDG_VISITOR_SESSION_EVENT, 10000);
  ASSERT_TRUE(event);
  EXPECT_EQ(LoadU32BE(event->Body() + 4), visitor);

  // A cancelled choice sends nothing.
  chooser.user = [&](CTransterStaffDlg& dlg) {
    ClickElement(dlg, dlg.ElementAt(CTransterStaffDlg::kCancel));
  };
  EXPECT_FALSE(operations.TransferVisitor(VisitorOperations::kHandOver, session.id, nullptr));

  // Bob hands it back; a hand-over to Carol, who is not signed in, is refused by the service.
  std::vector<std::uint8_t> back(16);
  StoreU32BE(back.data(), 5);
  StoreU32BE(back.data() + 4, kAlice);
  StoreU32BE(back.data() + 8, visitor);
  StoreU32BE(back.data() + 12, 1);
  bob.Send(CMDG_VISITOR_TRANSFER, back);
  const auto returned = bob.Receive(CMDG_VISITOR_TRANSFER_ANSWER, 10000);
  ASSERT_TRUE(returned);
  EXPECT_EQ(LoadU32BE(returned->Body() + 4), 0u);
  m_main->window().Clear();
  TransferVisitor(1, kCarol, visitor);
  const auto refused =
      m_main->window().WaitFor(kMsgVisitorPacket, CMDG_VISITOR_TRANSFER_ANSWER, 10000);
  ASSERT_TRUE(refused);
  EXPECT_EQ(HostU32(refused->bytes, 16), 2u);
  EXPECT_NE(Hook("visitor describe " + std::to_string(visitor)).find("staff=1001"),
            std::string::npos);

  // A visitor the user does not serve gets no dialog; closing the conversation needs none.
  EXPECT_FALSE(operations.TransferVisitor(VisitorOperations::kHandOver, 42, nullptr));
  m_main->window().Clear();
  ASSERT_TRUE(
      operations.TransferVisitor(VisitorOperations::kCloseConversation, session.id, nullptr));
  const auto closed =
      m_main->window().WaitFor(kMsgVisitorPacket, CMDG_VISITOR_TRANSFER_ANSWER, 10000);
  ASSERT_TRUE(closed);
  EXPECT_EQ(HostU32(closed->bytes, 16), 0u);
  EXPECT_NE(Hook("visitor describe " + std::to_string(visitor)).find("staff=0"), std::string::npos);
}
