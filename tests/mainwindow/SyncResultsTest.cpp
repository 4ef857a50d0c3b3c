// Applying what the synchronisation brings back: contacts no longer on the server are removed
// in the contact table, the relayed answers reach their routines, the muted conversations come
// back from the database, and the synchronisation requests go out in order, also end to end
// against the stand-in service.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <set>
#include <vector>

#include "ByteOrder.h"
#include "CallRecorder.h"
#include "ChatWindows.h"
#include "ConnectionValues.h"
#include "ContactIdSet.h"
#include "ContactModelState.h"
#include "ContactSettings.h"
#include "FakeChatDlgs.h"
#include "MainWindowFixture.h"
#include "MainWindowStandIns.h"
#include "PendingNotices.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "RecvThread.h"
#include "SignInValues.h"
#include "SignedInAccount.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "SyncResults.h"

namespace {

constexpr std::int32_t kOwnId = 1001;

struct StoredContact {
  std::int32_t id;
  std::int32_t type;
  std::int64_t updateTime;
  bool operator==(const StoredContact&) const = default;
};

void PrintTo(const StoredContact& c, std::ostream* out) {
  *out << "{" << c.id << ", " << c.type << ", " << c.updateTime << "}";
}

// A contact table of its own in a temporary folder.
class ContactTable {
 public:
  ContactTable() {
    CSqlite db;
    EXPECT_EQ(db.Open(Path()), 0);
    EXPECT_EQ(db.Execute(QStringLiteral(
                  "CREATE TABLE contact(id INTEGER, type INTEGER, update_time INTEGER)")),
              0);
  }
  QString Path() const { return m_dir.filePath(QStringLiteral("kiv_new.db")); }
  QString SetupPath() const { return m_dir.filePath(QStringLiteral("setup.ini")); }
  void Insert(std::vector<StoredContact> rows) {
    for (const StoredContact& row : rows)
      ASSERT_TRUE(ExecuteOnPath(Path(),
                                QStringLiteral("INSERT INTO contact(id,type,update_time) "
                                               "VALUES(?,?,?)"),
                                {row.id, row.type, row.updateTime}));
  }
  std::vector<StoredContact> Rows() const {
    std::vector<StoredContact> rows;
    ForEachRow(Path(), QStringLiteral("SELECT id,type,update_time FROM contact ORDER BY id"), {},
               [&](const CSqlite& db) {
                 rows.push_back({db.GetIntAt(0), db.GetIntAt(1), db.GetInt64At(2)});
               });
    return rows;
  }
  QString DeletionTime() const {
    return ProfileIni::GetString(SetupPath(), QStringLiteral("contact"), QStringLiteral("deltime"),
                                 QStringLiteral("-"), 64);
  }

 private:
  QTemporaryDir m_dir;
};

TEST(SyncResultsTest, ContactsMissingFromTheServersListAreRemoved) {
  struct Case {
    const char* name;
    std::set<std::uint32_t> existing;
    std::vector<std::int32_t> deleted;
    bool ownDeleted;
    std::vector<StoredContact> after;
    const char* deletionTime;
  };
  // Stored: the own row, a colleague, a department, a contact removed long ago.
  const std::vector<StoredContact> before = {
      {3, 1, 50}, {1001, 2, 50}, {1002, 2, 60}, {1500, 0, 10}};
  const Case cases[] = {
      {"a colleague left",
       {3, 1001},
       {1002},
       false,
       {{3, 1, 50}, {1001, 2, 50}, {1002, 0, 900}, {1500, 0, 10}},
       "-"},
      {"nobody left: the removed rows are stamped",
       {3, 1001, 1002, 7777},
       {},
       false,
       {{3, 1, 50}, {1001, 2, 50}, {1002, 2, 60}, {1500, 0, 900}},
       "900"},
      {"the own account left",
       {3, 1002},
       {1001},
       true,
       {{3, 1, 50}, {1001, 0, 900}, {1002, 2, 60}, {1500, 0, 10}},
       "-"},
      {"an empty list removes nothing", {}, {}, false, before, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactTable table;
    table.Insert(before);
    const SyncResults::DeletionOutcome outcome =
        SyncResults::MarkDeletedContacts(table.Path(), table.SetupPath(), 900, c.existing, kOwnId);
    EXPECT_EQ(outcome.deleted, c.deleted);
    EXPECT_EQ(outcome.ownAccountDeleted, c.ownDeleted);
    EXPECT_EQ(table.Rows(), c.after);
    EXPECT_EQ(table.DeletionTime(), QString::fromLatin1(c.deletionTime));
  }
}

TEST(SyncResultsTest, TheOwnAccountRemovedMarksOnlyTheOwnRow) {
  ContactTable table;
  table.Insert({{1001, 2, 50}, {1002, 2, 60}});
  EXPECT_TRUE(SyncResults::MarkOwnAccountRemoved(table.Path(), kOwnId));
  EXPECT_EQ(table.Rows(), (std::vector<StoredContact>{{1001, 0, 50}, {1002, 2, 60}}));
}

TEST(SyncResultsTest, TheSynchronisationRequestsGoOutInOrderOnlyWhileOnline) {
  SignedInAccount account;
  ASSERT_TRUE(account.Ready());
  MainWindowStandIns standIns;
  SendQueue.Clear();
  CallRecorder::Clear();
  EXPECT_FALSE(SyncResults::RequestSync(0));
  EXPECT_EQ(MainWindowFixture::TakeQueuedCommands(), std::vector<int>());
  EXPECT_EQ(CallRecorder::Lines(), QStringList());

  // Away or online; friends are asked for only where friendship exists (organisation type 2).
  struct Case {
    std::int32_t presence;
    std::int32_t orgType;
    std::vector<int> commands;
  };
  const Case cases[] = {{1, 2, {67, 78, 9, 13, 186, 57, 61, 59, 248}},
                        {2, 1, {67, 78, 9, 13, 57, 61, 59, 248}}};
  const std::int32_t orgType = ContactModelState::Instance().orgType.load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presence);
    ContactModelState::Instance().orgType = c.orgType;
    EXPECT_TRUE(SyncResults::RequestSync(c.presence));
    EXPECT_EQ(MainWindowFixture::TakeQueuedCommands(), c.commands);
  }
  ContactModelState::Instance().orgType = orgType;
  EXPECT_EQ(
      CallRecorder::Lines(),
      QStringList(2, QStringLiteral("the incoming events will send the visitor session list")));
  CallRecorder::Clear();
}

// A relayed copy of a packet: header (length, command, sequence in host order, user), body.
PacketCopy Copy(std::uint16_t command, const std::vector<std::uint32_t>& body) {
  PacketCopy copy;
  copy.bytes.resize(16 + 4 * body.size());
  StoreU32BE(copy.bytes.data() + 8, kOwnId);
  for (std::size_t i = 0; i < body.size(); ++i)
    StoreU32BE(copy.bytes.data() + 16 + 4 * i, body[i]);
  const auto length = static_cast<std::uint16_t>(copy.bytes.size());
  std::memcpy(copy.bytes.data(), &length, 2);
  std::memcpy(copy.bytes.data() + 2, &command, 2);
  copy.bytes.resize(std::max<std::size_t>(copy.bytes.size(), 36));
  return copy;
}

TEST(SyncResultsTest, TheRefusedTemporaryConversationReachesOnlyThePeersWindow) {
  FakeChatDlgs chats;
  PendingNotices pending;
  ChatWindows windows(
      pending, [] { return kOwnId; }, [] { return 0; });
  ChatDlgSetup setup;
  setup.peerId = 1002;
  const HWND window = chats.CreateChatDlg(setup);
  windows.Register(0, window);
  chats.calls.clear();

  struct Case {
    const char* name;
    PacketCopy packet;
    WPARAM command;
    QStringList calls;
  };
  // The peer's id is at byte 12 (the header's user field) and the refusal (1) at byte 16.
  auto refusal = [](std::uint32_t peer, std::uint32_t flag) {
    PacketCopy copy = Copy(75, {flag});
    StoreU32BE(copy.bytes.data() + 12, peer);
    return copy;
  };
  const Case cases[] = {
      {"refused by the peer", refusal(1002, 1), 75, {QStringLiteral("refused 1")}},
      {"not a refusal", refusal(1002, 0), 75, {}},
      {"a peer without a window", refusal(1003, 1), 75, {}},
      {"a command nobody handles", refusal(1002, 1), 999, {}},
      {"a copy too short to hold the fields", PacketCopy{{1, 2, 3}}, 75, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chats.calls.clear();
    SyncResults::ApplySyncAnswer(c.command, c.packet, windows);
    EXPECT_EQ(chats.calls, c.calls);
  }
}

using SyncResultsStoreTest = MainWindowFixture;

TEST_F(SyncResultsStoreTest, TheMutedListOfAnAnswerComesBackFromTheDatabase) {
  FakeChatDlgs chats;
  PendingNotices pending;
  ChatWindows windows(
      pending, [] { return kOwnId; }, [] { return 0; });
  // Answer 169: its time, the muted persons {1002, 1005}, the muted groups {2}.
  SyncResults::ApplySyncAnswer(169, Copy(169, {500, 2, 1002, 1005, 1, 2}), windows);
  EXPECT_EQ(NoHintList(0), (std::vector<std::uint32_t>{1002, 1005}));
  EXPECT_EQ(NoHintList(1), (std::vector<std::uint32_t>{2}));
  NoHintList(0) = {4242};
  NoHintList(1).clear();
  SyncResults::ReloadNoHintLists();
  EXPECT_EQ(NoHintList(0), (std::vector<std::uint32_t>{1002, 1005}));
  EXPECT_EQ(NoHintList(1), (std::vector<std::uint32_t>{2}));
}

// The own account missing from the server's list: its row is removed, the account-deleted
// text goes to the forced-offline notice and the client goes offline.
TEST_F(SyncResultsStoreTest, TheOwnAccountRemovedTakesTheClientOffline) {
  const QString mainDb = MainDatabasePath();
  ASSERT_TRUE(ExecuteOnPath(mainDb, QStringLiteral("DELETE FROM contact"), {}));
  for (std::int32_t id : {1001, 1002})
    ASSERT_TRUE(ExecuteOnPath(
        mainDb, QStringLiteral("INSERT INTO contact(id,type,update_time) VALUES(?,2,?)"),
        {id, 100}));
  m_window = std::make_unique<CKivDlg>();
  m_window->OwnRecord().m_nId = kOwnId;
  // What the window posts to the main window is recorded instead.
  SetMainWindowHandle(m_main->handle());
  ContactIdSet::Replace({1002});
  PostMessage(m_window->GetSafeHwnd(), kMsgContactIds, 4000, 0);
  ASSERT_TRUE(DrainPostedMessages());
  ASSERT_TRUE(DrainPostQueue());
  EXPECT_EQ(QueryInt64OnPath(mainDb, QStringLiteral("SELECT type FROM contact WHERE id=1001")), 0);
  const auto notice = m_main->window().Find(kMsgForcedOffline);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text, QString::fromUtf16(SyncResults::kAccountDeletedText));
  EXPECT_TRUE(m_main->window().Find(WM_COMMAND, kCmdGoOffline));
  EXPECT_TRUE(AccountDeletedFlag.load());
  AccountDeletedFlag = false;
  ContactIdSet::Replace({});
}

// Signed in against the stand-in service: the list of existing contacts that answers the
// opening's request removes a stored contact the organisation no longer has, and keeps the
// others.
TEST_F(SyncResultsStoreTest, TheServersListRemovesAContactItNoLongerHas) {
  const QString mainDb = MainDatabasePath();
  ASSERT_TRUE(ExecuteOnPath(mainDb, QStringLiteral("DELETE FROM contact"), {}));
  for (std::int32_t id : {1001, 1002, 9999})
    ASSERT_TRUE(ExecuteOnPath(
        mainDb, QStringLiteral("INSERT INTO contact(id,type,update_time) VALUES(?,2,?)"),
        {id, 100}));
  const auto typeOf = [&](std::int32_t id) {
    return QueryInt64OnPath(mainDb, QStringLiteral("SELECT type FROM contact WHERE id=?"), {id});
  };
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  Open();
  ASSERT_TRUE(WaitUntil([&] { return typeOf(9999) == 0; }, 20000));
  EXPECT_GT(QueryInt64OnPath(mainDb, QStringLiteral("SELECT update_time FROM contact WHERE id=?"),
                             {9999}),
            100);
  EXPECT_EQ(typeOf(1001), 2);
  EXPECT_EQ(typeOf(1002), 2);
  EXPECT_TRUE(CallRecorder::Lines().contains(
      QStringLiteral("the contact model will mark contact 9999 offline")));

  // The user asks again: the service receives the same requests once more.
  const auto count = [this](int command) { return HandledCount(command); };
  ASSERT_TRUE(WaitUntil([&] { return count(248) == 1; }, 20000));
  m_window->OwnRecord().m_nState = 2;
  m_window->RequestSync();
  EXPECT_TRUE(WaitUntil([&] { return count(248) == 2 && count(67) == 2; }, 20000));
}

}  // namespace
