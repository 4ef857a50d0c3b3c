#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sqlcipher/sqlite3.h>

#include <functional>
#include <optional>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactIdSet.h"
#include "ContactRequests.h"
#include "ContactStatements.h"
#include "ContactsTestSupport.h"
#include "OrganisationSync.h"
#include "Sqlite.h"
#include "TestSupport.h"
#include "UserFolders.h"

namespace {

ContactUpdateRecord ListRow(std::int32_t id, const QString& name, std::int32_t avatar = 0) {
  ContactUpdateRecord row;
  row.nId = id;
  row.strAccount = QStringLiteral("u%1@demo.pelquardo").arg(id);
  row.strName = name;
  row.strFullName = name + QStringLiteral(" Full");
  row.nAvatar = avatar;
  row.nUpdateTime = 1700000000;
  return row;
}

ContactUpdateRecord TreeRow(std::int32_t id, std::int32_t parent, std::int32_t type,
                            const QString& name) {
  ContactUpdateRecord row = ListRow(id, name);
  row.nParentId = parent;
  row.nType = type;
  return row;
}

class OrganisationSync : public ContactsFixture {
 protected:
  OrganisationSync() : m_sync(m_store) {
    // Most cases deliver a list without the tree that follows it: it is written at once.
    m_sync.SetTreeWait(0);
    OwnUserId = 1001;
    SendQueue.Clear();
    ForgetContactListRequests();
    ContactIdSet::Replace({});
  }
  ~OrganisationSync() override {
    OwnUserId = 0;
    SendQueue.Clear();
    ForgetContactListRequests();
  }

  // The commands queued since the last call, in order.
  static std::vector<int> TakeQueuedCommands() {
    std::vector<int> commands;
    for (const PacketBytes& packet : SendQueue.TakeAll())
      commands.push_back(LoadU16BE(packet.data() + 2));
    return commands;
  }

  // One contact-list packet as the connection posts it: its rows, then their count.
  void DeliverList(std::vector<ContactUpdateRecord> rows) {
    const auto count = static_cast<LPARAM>(rows.size());
    m_sync.OnContactRows(std::make_unique<ContactUpdateRows>(std::move(rows)));
    m_sync.OnFullContactList(0, count);
  }
  bool WaitForRebuild() {
    return WaitUntil([&] { return !m_sync.RebuildPending(); });
  }
  QString AvatarFile(std::int32_t id, const QString& suffix = {}) const {
    return UserFolders::UserFolder() + QStringLiteral("/avatar/avatar_%1%2").arg(id).arg(suffix);
  }
  void WriteAvatarFiles(std::int32_t id) {
    QDir().mkpath(UserFolders::UserFolder() + QStringLiteral("/avatar"));
    for (const QString& suffix : {QString(), QStringLiteral("_big")}) {
      QFile file(AvatarFile(id, suffix));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("picture");
    }
  }

  ::COrganisationSync m_sync;
};

}  // namespace

TEST_F(OrganisationSync, FullListWritesRowsAndKeepsDepartments) {
  AddContact({.id = 7, .type = 1, .nickname = u"Sales"_qs});
  AddContact(
      {.id = 1002, .parentId = 7, .account = u"u1002@demo.pelquardo"_qs, .nickname = u"Old"_qs});
  DeliverList(
      {ListRow(1001, u"Me"_qs), ListRow(1002, u"Bob"_qs), ListRow(1003, u"O'Brien 100%_x"_qs)});
  ASSERT_TRUE(WaitForRebuild());

  struct Expected {
    std::int32_t id;
    std::int32_t parent;
    std::int32_t type;
    QString nickname;
    QString fullName;
  };
  const Expected expected[] = {
      {1001, 0, 2, u"Me"_qs, u"Me Full"_qs},
      {1002, 7, 2, u"Bob"_qs, u"Bob Full"_qs},  // the department stays
      {1003, 0, 2, u"O'Brien 100%_x"_qs, u"O'Brien 100%_x Full"_qs},
      {7, 0, 1, u"Sales"_qs, {}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    EXPECT_EQ(QueryInt(u"SELECT parent_id FROM contact WHERE id=?"_qs, {e.id}), e.parent);
    EXPECT_EQ(QueryInt(u"SELECT type FROM contact WHERE id=?"_qs, {e.id}), e.type);
    EXPECT_EQ(QueryText(u"SELECT nickname FROM contact WHERE id=?"_qs, {e.id}), e.nickname);
    EXPECT_EQ(QueryText(u"SELECT name FROM contact WHERE id=?"_qs, {e.id}), e.fullName);
  }
  EXPECT_EQ(m_store.PersonCount(), 3);
  EXPECT_EQ(m_store.OwnRecord().m_nId, 1001);
  EXPECT_EQ(m_store.FindCached(1002)->m_strName, u"Bob"_qs);
  EXPECT_EQ(m_store.DepartmentPath(m_store.FindCached(1002)->m_nParentId), u"Sales"_qs);
  EXPECT_EQ(m_sync.StagedRowCount(), 0u);
  // The list carries no domain: it comes from the account, so that the search finds them.
  EXPECT_EQ(QueryText(u"SELECT domain_name FROM contact WHERE id=1003"_qs), u"demo.pelquardo"_qs);
}

TEST_F(OrganisationSync, OwnRowIsSkippedOnceAfterAProfileSave) {
  AddContact({.id = 1001, .nickname = u"Saved here"_qs});
  m_sync.SetSkipOwnRowOnce(true);
  DeliverList({ListRow(1001, u"Server copy"_qs), ListRow(1002, u"Bob"_qs)});
  ASSERT_TRUE(WaitForRebuild());
  EXPECT_EQ(QueryText(u"SELECT nickname FROM contact WHERE id=1001"_qs), u"Saved here"_qs);
  EXPECT_EQ(QueryText(u"SELECT nickname FROM contact WHERE id=1002"_qs), u"Bob"_qs);
  DeliverList({ListRow(1001, u"Server copy"_qs)});
  ASSERT_TRUE(WaitForRebuild());
  EXPECT_EQ(QueryText(u"SELECT nickname FROM contact WHERE id=1001"_qs), u"Server copy"_qs);
}

TEST_F(OrganisationSync, AChangedOwnPictureRemovesItsFiles) {
  AddContact({.id = 1002, .avatar = 10000});
  AddContact({.id = 1003, .avatar = 10000});
  WriteAvatarFiles(1002);
  WriteAvatarFiles(1003);
  DeliverList({ListRow(1002, u"Bob"_qs, 3), ListRow(1003, u"Carol"_qs, 10000)});
  ASSERT_TRUE(WaitForRebuild());
  EXPECT_FALSE(QFile::exists(AvatarFile(1002)));
  EXPECT_FALSE(QFile::exists(AvatarFile(1002, u"_big"_qs)));
  EXPECT_TRUE(QFile::exists(AvatarFile(1003)));
  EXPECT_TRUE(QFile::exists(AvatarFile(1003, u"_big"_qs)));
  EXPECT_EQ(QueryInt(u"SELECT avatar FROM contact WHERE id=1002"_qs), 3);
}

// A row that fails rolls the whole packet back; the rows are kept and written with the next
// answer, so nothing is half stored.
TEST_F(OrganisationSync, AFailingRowRollsThePacketBackAndKeepsIt) {
  Exec(
      u"CREATE TRIGGER refuse BEFORE INSERT ON contact WHEN NEW.id=1003 "
      u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_qs);
  DeliverList({ListRow(1002, u"Bob"_qs), ListRow(1003, u"Carol"_qs)});
  ASSERT_TRUE(WaitForRebuild());
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM contact WHERE id IN (1002,1003)"_qs), 0);
  EXPECT_EQ(m_sync.StagedRowCount(), 2u);
  Exec(u"DROP TRIGGER refuse"_qs);
  DeliverList({ListRow(1004, u"Dave"_qs)});
  ASSERT_TRUE(WaitForRebuild());
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM contact WHERE id IN (1002,1003,1004)"_qs), 3);
  EXPECT_EQ(m_sync.StagedRowCount(), 0u);
}

TEST_F(OrganisationSync, PacketsOfOneTurnRebuildOnce) {
  for (int packet = 0; packet < 5; ++packet)
    DeliverList({ListRow(2000 + packet, u"Row"_qs)});
  EXPECT_EQ(m_heard.rebuilt, 0);
  ASSERT_TRUE(WaitForRebuild());
  EXPECT_EQ(m_heard.rebuilt, 1);
  EXPECT_EQ(m_store.PersonCount(), 5);
}

TEST_F(OrganisationSync, AnEmptyAnswerRefreshesOnlyWhenSomethingChanged) {
  m_sync.OnFullContactList(0, 0);
  EXPECT_FALSE(m_sync.RebuildPending());
  m_sync.SetContactsChanged(true);
  m_sync.OnFullContactList(0, 0);
  EXPECT_TRUE(m_sync.RebuildPending());
  ASSERT_TRUE(WaitForRebuild());
  m_sync.OnFullContactList(0, 0);  // the change was taken
  EXPECT_FALSE(m_sync.RebuildPending());
  ContactIdSet::Replace({1002});
  m_sync.OnFullContactList(1, 0);
  EXPECT_TRUE(m_sync.RebuildPending());
}

TEST_F(OrganisationSync, OrganisationRowsBuildTheTreeInOneBatch) {
  auto rows = std::make_unique<ContactUpdateRows>();
  rows->push_back(TreeRow(1, 0, 1, u"Company"_qs));
  rows->push_back(TreeRow(2, 1, 1, u"Sales"_qs));
  rows->push_back(TreeRow(3, 2, 1, u"North"_qs));
  rows->push_back(TreeRow(1002, 3, 2, u"Bob"_qs));
  rows->push_back(TreeRow(1003, 1, 2, u"Carol"_qs));
  m_sync.OnOrganisationRows(std::move(rows));
  ASSERT_TRUE(WaitForRebuild());
  EXPECT_EQ(m_heard.rebuilt, 1);
  ASSERT_EQ(m_store.Departments().size(), 3u);
  EXPECT_EQ(m_store.DepartmentPath(m_store.FindCached(1002)->m_nParentId),
            u"Company->Sales->North"_qs);
  EXPECT_EQ(m_store.PersonCount(), 2);
  // A later contact list keeps the structure the tree gave.
  DeliverList({ListRow(1002, u"Bobby"_qs)});
  ASSERT_TRUE(WaitForRebuild());
  EXPECT_EQ(QueryInt(u"SELECT parent_id FROM contact WHERE id=1002"_qs), 3);
}

TEST_F(OrganisationSync, AListWaitsForTheTreeThatFollowsIt) {
  struct Case {
    const char* name;
    // The tree after the list: its rows, or none at all (the wait runs out).
    std::optional<std::vector<ContactUpdateRecord>> tree;
    int waitMs;
    int parentOf1002;
  };
  const Case cases[] = {
      {"tree with rows", std::vector{TreeRow(7, 0, 1, u"Sales"_qs), TreeRow(1002, 7, 2, u"Bob"_qs)},
       60000, 7},
      {"empty tree", std::vector<ContactUpdateRecord>{}, 60000, 0},
      {"no tree", std::nullopt, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COrganisationSync sync(m_store);
    sync.SetTreeWait(c.waitMs);
    const int rebuiltBefore = m_heard.rebuilt;
    sync.OnContactRows(std::make_unique<ContactUpdateRows>(
        std::vector{ListRow(1002, u"Bob"_qs), ListRow(1003, u"Carol"_qs)}));
    sync.OnFullContactList(0, 2);
    // A turn of the event loop later the list still waits, unwritten.
    QCoreApplication::processEvents();
    if (c.tree) {
      EXPECT_TRUE(sync.RebuildPending());
      EXPECT_EQ(m_heard.rebuilt, rebuiltBefore);
      EXPECT_EQ(QueryInt(u"SELECT count(*) FROM contact WHERE id IN (1002,1003)"_qs), 0);
      sync.OnOrganisationRows(std::make_unique<ContactUpdateRows>(*c.tree));
    }
    ASSERT_TRUE(WaitUntil([&] { return !sync.RebuildPending(); }));
    EXPECT_EQ(m_heard.rebuilt, rebuiltBefore + 1);
    EXPECT_EQ(QueryInt(u"SELECT count(*) FROM contact WHERE id IN (1002,1003)"_qs), 2);
    EXPECT_EQ(QueryInt(u"SELECT parent_id FROM contact WHERE id=1002"_qs), c.parentOf1002);
    Exec(u"DELETE FROM contact"_qs);
  }
}

TEST_F(OrganisationSync, DepartmentLoopsEndTheWalk) {
  AddContact({.id = 1, .parentId = 2, .type = 1, .nickname = u"A"_qs});
  AddContact({.id = 2, .parentId = 1, .type = 1, .nickname = u"B"_qs});
  ASSERT_TRUE(m_store.Rebuild());
  EXPECT_EQ(m_store.DepartmentPath(1), u"B->A"_qs);
  EXPECT_EQ(m_store.DepartmentChain(2).size(), 2u);
}

TEST_F(OrganisationSync, MailDomains) {
  auto domain = [](const char* name) {
    return std::make_unique<MultiDomainRecord>(
        MultiDomainRecord{9, QString::fromLatin1(name), QStringLiteral("Demo")});
  };
  Exec(
      u"INSERT INTO multi_domain (g_id,domain_name,show_name) VALUES (9,'demo.pelquardo','Old')"_qs);
  // The same domains: both tables rewritten, a presence request, the store rebuilt.
  m_sync.OnDomainGroupRecord(domain("Demo group"));
  m_sync.OnDomainRecord(domain("demo.pelquardo"));
  m_sync.OnMultiDomainList(1);
  EXPECT_EQ(QueryText(u"SELECT show_name FROM multi_domain"_qs), u"Demo"_qs);
  EXPECT_EQ(QueryText(u"SELECT group_name FROM multi_domain_group"_qs), u"Demo group"_qs);
  EXPECT_EQ(SendQueue.Size(), 1u);
  EXPECT_TRUE(m_sync.RebuildPending());
  ASSERT_TRUE(WaitForRebuild());
  SendQueue.Clear();
  // A new domain asks for the whole list and the presence again and refreshes nothing itself.
  m_sync.OnDomainRecord(domain("demo.pelquardo"));
  m_sync.OnDomainRecord(domain("other.example"));
  m_sync.OnMultiDomainList(2);
  EXPECT_EQ(SendQueue.Size(), 2u);
  EXPECT_FALSE(m_sync.RebuildPending());
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM multi_domain"_qs), 2);
  // No domain group: both tables emptied, nothing refreshed.
  m_sync.OnNoMultiDomain();
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM multi_domain"_qs), 0);
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM multi_domain_group"_qs), 0);
  EXPECT_FALSE(m_sync.RebuildPending());
}

// A domain not stored yet asks for the whole contact list and the presence, unless a request
// for the whole list is still open: a first sign-in asks from time 0 before the domains answer,
// and the organisation crosses the connection once. A request from a later time, or one
// already answered, does not count.
TEST_F(OrganisationSync, ANewDomainAsksForTheWholeListUnlessARequestForItIsOpen) {
  const std::vector<int> asksAgain = {CMDG_CONTACT_LIST_REQUEST, CMDG_PRESENCE_LIST_REQUEST};
  const struct {
    const char* what;
    std::function<void()> before;
    std::vector<int> queued;  // by the domain list
  } cases[] = {
      {"nothing asked", [] {}, asksAgain},
      {"the whole list asked (a first sign-in)",
       [] {
         RequestContactList(0);
         RequestPresenceList();
       },
       {}},
      {"the list since a time asked", [] { RequestContactList(1700000000); }, asksAgain},
      {"the whole list asked and answered",
       [&] {
         RequestContactList(0);
         DeliverList({ListRow(1002, u"Bob"_qs)});
       },
       asksAgain},
      {"the list since a time answered, the whole list still open",
       [&] {
         RequestContactList(1700000000);
         RequestContactList(0);
         DeliverList({ListRow(1002, u"Bob"_qs)});
       },
       {}},
      {"the whole list asked on an earlier connection",
       [] {
         RequestContactList(0);
         ForgetContactListRequests();
       },
       asksAgain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Exec(u"DELETE FROM multi_domain"_qs);
    ForgetContactListRequests();
    c.before();
    ASSERT_TRUE(WaitForRebuild());
    SendQueue.Clear();
    m_sync.OnDomainRecord(std::make_unique<MultiDomainRecord>(
        MultiDomainRecord{9, u"demo.pelquardo"_qs, u"Demo"_qs}));
    m_sync.OnMultiDomainList(1);
    EXPECT_EQ(TakeQueuedCommands(), c.queued);
    // Either way the list on its way refreshes the views, not the domain list.
    EXPECT_FALSE(m_sync.RebuildPending());
    EXPECT_EQ(QueryInt(u"SELECT count(*) FROM multi_domain"_qs), 1);
  }
}

// The full contact list starts the avatar refresh once per sign-in (the main window clears the
// mark when it opens), after the rebuild, so that it knows every listed person; the deletion
// handler's call starts none, and a refresh that cannot start (one still runs) is tried again
// by the next list.
TEST_F(OrganisationSync, TheAvatarRefreshStartsOncePerSignIn) {
  bool running = false;
  std::vector<int> personsAtStart;
  m_sync.SetAvatarRefresh([&] {
    if (running) return false;
    personsAtStart.push_back(m_store.PersonCount());
    return true;
  });
  const auto emptyAnswer = [&](WPARAM from) { m_sync.OnFullContactList(from, 0); };
  const struct {
    const char* what;
    std::function<void()> act;
    std::vector<int> started;  // persons known at each start so far
  } steps[] = {
      {"the first list of the sign-in", [&] { DeliverList({ListRow(1002, u"Bob"_qs)}); }, {1}},
      {"a later list", [&] { DeliverList({ListRow(1003, u"Carol"_qs)}); }, {1}},
      {"an empty answer", [&] { emptyAnswer(0); }, {1}},
      {"the next sign-in: the deletion handler",
       [&] {
         m_sync.ClearAvatarsRefreshed();
         ContactIdSet::Replace({1003});
         emptyAnswer(1);
       },
       {1}},
      {"then the empty answer after the contact ids", [&] { emptyAnswer(0); }, {1, 2}},
      {"the next sign-in while the last refresh still runs",
       [&] {
         m_sync.ClearAvatarsRefreshed();
         running = true;
         DeliverList({ListRow(1004, u"Dave"_qs)});
       },
       {1, 2}},
      {"the next list once it ended",
       [&] {
         running = false;
         ContactIdSet::Replace({});
         emptyAnswer(0);
       },
       {1, 2, 3}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    ASSERT_TRUE(WaitForRebuild());
    EXPECT_EQ(personsAtStart, step.started);
  }
  EXPECT_TRUE(m_sync.AvatarsRefreshed());
}

// The presence list refreshes the lists once after the mark was cleared (before the request),
// unless a contact list did since: a sign-in whose contact list brought nothing new still
// builds the store from the table.
TEST_F(OrganisationSync, ThePresenceListRefreshesOnceWhenNoContactListDid) {
  m_sync.ClearFullListRefreshed();
  m_sync.OnFullContactList(0, 0);  // nothing new since the last sign-in
  EXPECT_FALSE(m_sync.RebuildPending());
  AddPersons(2000, 3);
  m_sync.OnPresenceList();
  ASSERT_TRUE(WaitForRebuild());
  EXPECT_EQ(m_heard.rebuilt, 1);
  EXPECT_EQ(m_store.PersonCount(), 3);
  m_sync.OnPresenceList();  // a later presence list only moves rows
  EXPECT_FALSE(m_sync.RebuildPending());

  m_sync.ClearFullListRefreshed();
  DeliverList({ListRow(2100, u"New"_qs)});
  m_sync.OnPresenceList();
  ASSERT_TRUE(WaitForRebuild());
  EXPECT_EQ(m_heard.rebuilt, 2);  // the list's refresh served the presence list too
  EXPECT_EQ(m_store.PersonCount(), 4);
  EXPECT_TRUE(m_sync.FullListRefreshed());
}

// A new organisation that is not stored whole leaves the one stored before: a tree whose write
// fails is rolled back (the rows kept for the next answer), and a contact list whose tree never
// comes (the connection ended) or is cut off, even after its parts paused, changes the people's
// data only, under their stored departments. The store keeps showing the stored organisation.
TEST_F(OrganisationSync, AnOrganisationNotStoredWholeLeavesThePreviousOne) {
  const auto tree = [](std::vector<ContactUpdateRecord> rows) {
    return std::make_unique<ContactUpdateRows>(std::move(rows));
  };
  // A list, then the first rows of a tree in parts that moves 1002 to a new department.
  const auto treeInParts = [&](COrganisationSync& sync) {
    sync.SetTreeWait(60000);
    sync.OnContactRows(std::make_unique<ContactUpdateRows>(
        std::vector{ListRow(1002, u"Bobby"_qs), ListRow(1003, u"Carol"_qs)}));
    sync.OnFullContactList(0, 2);
    sync.OnOrganisationRows(tree({TreeRow(1, 0, 1, u"Company"_qs), TreeRow(3, 1, 1, u"North"_qs)}),
                            kTreeFirstRows);
    sync.OnOrganisationRows(tree({TreeRow(1002, 3, 2, u"Bobby"_qs)}), kTreeMoreRows);
    EXPECT_EQ(sync.StagedRowCount(), 5u);
    EXPECT_EQ(QueryInt(u"SELECT count(*) FROM contact WHERE id=3 OR nickname='Bobby'"_qs), 0);
  };
  const struct {
    const char* what;
    std::function<void(COrganisationSync&)> arrive;
    QString nameOf1002;
    std::size_t kept;  // rows waiting for the next answer
  } cases[] = {
      {"the tree's write fails",
       [&](COrganisationSync& sync) {
         Exec(
             u"CREATE TRIGGER refuse BEFORE INSERT ON contact WHEN NEW.id=3 "
             u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_qs);
         sync.OnOrganisationRows(
             tree({TreeRow(1, 0, 1, u"Company"_qs), TreeRow(3, 1, 1, u"North"_qs),
                   TreeRow(1002, 3, 2, u"Bobby"_qs)}));
       },
       u"Bob"_qs, 3},
      {"the connection ends before the tree",
       [&](COrganisationSync& sync) {
         sync.SetTreeWait(50);
         sync.OnContactRows(std::make_unique<ContactUpdateRows>(
             std::vector{ListRow(1002, u"Bobby"_qs), ListRow(1003, u"Carol"_qs)}));
         sync.OnFullContactList(0, 2);
       },
       u"Bobby"_qs, 0},
      // A tree in parts: the list waits for it and goes into its write; none of it is committed
      // before the last rows. Cut off, while written or held after a pause, the list's rows
      // are written alone.
      {"the tree in parts is cut off",
       [&](COrganisationSync& sync) {
         treeInParts(sync);
         sync.OnOrganisationRows(tree({}), kTreeCut);
       },
       u"Bobby"_qs, 0},
      {"the tree in parts pauses, then is cut off",
       [&](COrganisationSync& sync) {
         sync.SetTreePause(0);
         treeInParts(sync);
         ASSERT_TRUE(WaitUntil([&] { return sync.TreeHeld(); }));
         EXPECT_EQ(sync.StagedRowCount(), 5u);
         sync.OnOrganisationRows(tree({}), kTreeCut);
       },
       u"Bobby"_qs, 0},
      {"the tree in parts fails to write",
       [&](COrganisationSync& sync) {
         Exec(
             u"CREATE TRIGGER refuse BEFORE INSERT ON contact WHEN NEW.id=3 "
             u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_qs);
         sync.OnOrganisationRows(tree({TreeRow(1, 0, 1, u"Company"_qs)}), kTreeFirstRows);
         sync.OnOrganisationRows(tree({TreeRow(3, 1, 1, u"North"_qs)}), kTreeMoreRows);
         sync.OnOrganisationRows(tree({TreeRow(1002, 3, 2, u"Bobby"_qs)}), kTreeLastRows);
       },
       u"Bob"_qs, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    COrganisationSync sync(m_store);
    sync.OnOrganisationRows(
        tree({TreeRow(1, 0, 1, u"Company"_qs), TreeRow(2, 1, 1, u"Sales"_qs),
              TreeRow(1002, 2, 2, u"Bob"_qs), TreeRow(1003, 1, 2, u"Carol"_qs)}));
    ASSERT_TRUE(WaitUntil([&] { return !sync.RebuildPending(); }));
    c.arrive(sync);
    ASSERT_TRUE(WaitUntil([&] { return !sync.RebuildPending(); }));
    EXPECT_EQ(sync.StagedRowCount(), c.kept);
    EXPECT_EQ(QueryInt(u"SELECT count(*) FROM contact WHERE type=1"_qs), 2);
    EXPECT_EQ(QueryInt(u"SELECT parent_id FROM contact WHERE id=1002"_qs), 2);
    EXPECT_EQ(QueryText(u"SELECT nickname FROM contact WHERE id=1002"_qs), c.nameOf1002);
    ASSERT_EQ(m_store.Departments().size(), 2u);
    ASSERT_NE(m_store.FindCached(1002), nullptr);
    EXPECT_EQ(m_store.DepartmentPath(m_store.FindCached(1002)->m_nParentId), u"Company->Sales"_qs);
    EXPECT_EQ(m_store.FindCached(1002)->m_strName, c.nameOf1002);
    EXPECT_EQ(m_store.PersonCount(), 2);
    Exec(u"DROP TRIGGER IF EXISTS refuse"_qs);
    Exec(u"DELETE FROM contact"_qs);
  }
}

// Rows that arrive while the worker writes earlier ones wait for it and are written after it,
// and the store is built once with both, even when the worker waits for another writer's lock.
TEST_F(OrganisationSync, RowsArrivingDuringAWriteAreWrittenAfterIt) {
  CSqlite other;
  ASSERT_EQ(other.OpenOwnConnection(MainDb()), 0);
  ASSERT_EQ(other.Execute(u"BEGIN IMMEDIATE"_qs), 0);
  DeliverList({ListRow(2001, u"First"_qs)});
  QCoreApplication::processEvents();  // the write starts and waits for the lock
  DeliverList({ListRow(2002, u"Second"_qs)});
  QCoreApplication::processEvents();
  EXPECT_TRUE(m_sync.RebuildPending());
  EXPECT_EQ(m_heard.rebuilt, 0);
  ASSERT_EQ(other.Execute(u"COMMIT"_qs), 0);
  ASSERT_TRUE(WaitForRebuild());
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM contact WHERE id IN (2001,2002)"_qs), 2);
  EXPECT_EQ(m_store.PersonCount(), 2);
  EXPECT_EQ(m_heard.rebuilt, 1);
  EXPECT_EQ(m_sync.StagedRowCount(), 0u);
}

// A tree in parts whose first rows come while an earlier write runs is held and taken whole
// with its last rows, after that write, however long its parts pause; one cut off while held is
// dropped.
TEST_F(OrganisationSync, ATreeInPartsDuringAWriteIsTakenWholeAfterIt) {
  m_sync.SetTreePause(0);
  for (const bool pause : {false, true}) {
    for (const bool cut : {false, true}) {
      SCOPED_TRACE(testing::Message() << "pause " << pause << " cut " << cut);
      const int rebuiltBefore = m_heard.rebuilt;
      CSqlite other;
      ASSERT_EQ(other.OpenOwnConnection(MainDb()), 0);
      ASSERT_EQ(other.Execute(u"BEGIN IMMEDIATE"_qs), 0);
      DeliverList({ListRow(2001, u"First"_qs)});
      QCoreApplication::processEvents();  // the write starts and waits for the lock
      m_sync.OnOrganisationRows(
          std::make_unique<ContactUpdateRows>(std::vector{TreeRow(7, 0, 1, u"Sales"_qs)}),
          kTreeFirstRows);
      const auto rest = [&] {
        m_sync.OnOrganisationRows(
            std::make_unique<ContactUpdateRows>(std::vector{TreeRow(2002, 7, 2, u"Second"_qs)}),
            cut ? kTreeMoreRows : kTreeLastRows);
        if (cut) m_sync.OnOrganisationRows(std::make_unique<ContactUpdateRows>(), kTreeCut);
      };
      if (!pause) rest();
      EXPECT_TRUE(m_sync.RebuildPending());
      ASSERT_EQ(other.Execute(u"COMMIT"_qs), 0);
      if (pause) {
        // The earlier write ends and the store is built while the tree's parts pause.
        ASSERT_TRUE(WaitUntil([&] { return m_heard.rebuilt == rebuiltBefore + 1; }));
        EXPECT_TRUE(m_sync.RebuildPending());
        EXPECT_EQ(QueryInt(u"SELECT count(*) FROM contact WHERE id=7"_qs), 0);
        rest();
      }
      ASSERT_TRUE(WaitForRebuild());
      EXPECT_EQ(QueryInt(u"SELECT count(*) FROM contact WHERE id=2001"_qs), 1);
      EXPECT_EQ(QueryInt(u"SELECT count(*) FROM contact WHERE id IN (7,2002)"_qs), cut ? 0 : 2);
      EXPECT_EQ(m_store.Departments().size(), cut ? 0u : 1u);
      EXPECT_EQ(m_sync.StagedRowCount(), 0u);
      Exec(u"DELETE FROM contact"_qs);
    }
  }
}

// A tree in parts whose rows pause gives up the database's write lock: another writer goes
// through meanwhile, with no more than a short wait. The rows are held, none stored, and the
// whole tree is stored with its last rows, the list that waited for it along; a change that
// came during the pause is written after them, and the store is built once.
TEST_F(OrganisationSync, ATreeWhosePartsPauseHoldsNoLockAndIsStoredWhole) {
  m_sync.SetTreeWait(60000);
  m_sync.SetTreePause(0);
  const auto rows = [](std::vector<ContactUpdateRecord> list) {
    return std::make_unique<ContactUpdateRows>(std::move(list));
  };
  DeliverList({ListRow(1002, u"Bob"_qs), ListRow(1003, u"Carol"_qs)});
  m_sync.OnOrganisationRows(rows({TreeRow(1, 0, 1, u"Company"_qs), TreeRow(3, 1, 1, u"North"_qs)}),
                            kTreeFirstRows);
  ASSERT_TRUE(WaitUntil([&] { return m_sync.TreeHeld(); }));

  CSqlite other;
  ASSERT_EQ(other.OpenOwnConnection(MainDb()), 0);
  sqlite3_busy_timeout(other.Handle(), 100);
  ASSERT_EQ(other.Execute(u"BEGIN IMMEDIATE"_qs), 0);
  ASSERT_EQ(other.Execute(u"INSERT INTO contact (id,parent_id,type,nickname) VALUES(5000,0,2,?)"_qs,
                          {u"Other"_qs}),
            0);
  ASSERT_EQ(other.Execute(u"COMMIT"_qs), 0);
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM contact WHERE id IN (1,3,1002,1003)"_qs), 0);
  EXPECT_EQ(m_sync.StagedRowCount(), 4u);

  m_sync.OnUpdateContactInfo(std::make_unique<ContactUpdateRecord>(ListRow(1003, u"Caroline"_qs)));
  m_sync.OnOrganisationRows(rows({TreeRow(1002, 3, 2, u"Bob"_qs)}), kTreeMoreRows);
  m_sync.OnOrganisationRows(rows({TreeRow(1003, 1, 2, u"Carol"_qs)}), kTreeLastRows);
  ASSERT_TRUE(WaitForRebuild());
  EXPECT_EQ(m_heard.rebuilt, 1);
  EXPECT_EQ(m_sync.StagedRowCount(), 0u);
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM contact WHERE type=1"_qs), 2);
  EXPECT_EQ(QueryText(u"SELECT nickname FROM contact WHERE id=5000"_qs), u"Other"_qs);
  ASSERT_NE(m_store.FindCached(1002), nullptr);
  EXPECT_EQ(m_store.DepartmentPath(m_store.FindCached(1002)->m_nParentId), u"Company->North"_qs);
  ASSERT_NE(m_store.FindCached(1003), nullptr);
  EXPECT_EQ(m_store.FindCached(1003)->m_nParentId, 1);
  EXPECT_EQ(m_store.FindCached(1003)->m_strName, u"Caroline"_qs);
  EXPECT_EQ(QueryText(u"SELECT nickname FROM contact WHERE id=1003"_qs), u"Caroline"_qs);
}

// The same domains ask for the presence list, which refreshes the own entry, unless a request
// for it is still open: the sign-in and the re-login ask for it right after the domains, and
// the organisation's presences cross the connection once.
TEST_F(OrganisationSync, TheSameDomainsAskForThePresenceUnlessARequestForItIsOpen) {
  const std::vector<int> asks = {CMDG_PRESENCE_LIST_REQUEST};
  const struct {
    const char* what;
    std::function<void()> before;
    std::vector<int> queued;  // by the domain list
  } cases[] = {
      {"nothing asked", [] {}, asks},
      {"the presence asked (a sign-in or a re-login)", [] { RequestPresenceList(); }, {}},
      {"the presence asked and answered",
       [&] {
         RequestPresenceList();
         m_sync.OnPresenceList();
       },
       asks},
      {"asked twice, answered once",
       [&] {
         RequestPresenceList();
         RequestPresenceList();
         m_sync.OnPresenceList();
       },
       {}},
      {"the presence asked on an earlier connection",
       [] {
         RequestPresenceList();
         ForgetContactListRequests();
       },
       asks},
  };
  Exec(
      u"INSERT INTO multi_domain (g_id,domain_name,show_name) VALUES (9,'demo.pelquardo','Demo')"_qs);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetContactListRequests();
    c.before();
    ASSERT_TRUE(WaitForRebuild());
    SendQueue.Clear();
    m_sync.OnDomainRecord(std::make_unique<MultiDomainRecord>(
        MultiDomainRecord{9, u"demo.pelquardo"_qs, u"Demo"_qs}));
    m_sync.OnMultiDomainList(1);
    EXPECT_EQ(TakeQueuedCommands(), c.queued);
    EXPECT_TRUE(m_sync.RebuildPending());  // the panes are refreshed either way
    ASSERT_TRUE(WaitForRebuild());
  }
}

// Once the store holds the table, the answers of a re-login that bring nothing new (the domains,
// the presence list, an unchanged organisation tree) neither read the table again nor make the
// store's records anew beside the ones it holds: the store keeps its records and tells no
// rebuild. A row that changed, or rows the deletion handler marked, are read into it.
TEST_F(OrganisationSync, AStoreThatHoldsTheTableIsNotMadeAgainForNothingNew) {
  const auto tree = [] {
    return std::make_unique<ContactUpdateRows>(std::vector{TreeRow(1, 0, 1, u"Company"_qs),
                                                           TreeRow(1002, 1, 2, u"Bob"_qs),
                                                           TreeRow(1003, 1, 2, u"Carol"_qs)});
  };
  m_sync.OnOrganisationRows(tree());
  ASSERT_TRUE(WaitForRebuild());
  ASSERT_TRUE(m_sync.StoreCurrent());
  ASSERT_EQ(m_store.PersonCount(), 2);
  const auto domains = [&] {
    m_sync.OnDomainRecord(std::make_unique<MultiDomainRecord>(
        MultiDomainRecord{9, u"demo.pelquardo"_qs, u"Demo"_qs}));
    m_sync.OnMultiDomainList(1);
  };
  domains();  // stores the domain
  ASSERT_TRUE(WaitForRebuild());
  const struct {
    const char* what;
    std::function<void()> arrive;
    bool rebuilt;      // the store read the table again (or took new records)
    QString bobsName;  // in the store afterwards
  } cases[] = {
      {"the same domains", domains, false, u"Bob"_qs},
      {"the presence list",
       [&] {
         m_sync.ClearFullListRefreshed();
         m_sync.OnPresenceList();
       },
       false, u"Bob"_qs},
      {"the same tree", [&] { m_sync.OnOrganisationRows(tree()); }, false, u"Bob"_qs},
      {"the same tree in parts",
       [&] {
         std::unique_ptr<ContactUpdateRows> rows = tree();
         m_sync.OnOrganisationRows(std::make_unique<ContactUpdateRows>(std::vector{(*rows)[0]}),
                                   kTreeFirstRows);
         m_sync.OnOrganisationRows(
             std::make_unique<ContactUpdateRows>(std::vector{(*rows)[1], (*rows)[2]}),
             kTreeLastRows);
       },
       false, u"Bob"_qs},
      {"the same list", [&] { DeliverList({ListRow(1002, u"Bob"_qs)}); }, false, u"Bob"_qs},
      {"a changed list row", [&] { DeliverList({ListRow(1002, u"Bobby"_qs)}); }, true, u"Bobby"_qs},
      {"a changed tree row in parts",
       [&] {
         m_sync.OnOrganisationRows(
             std::make_unique<ContactUpdateRows>(std::vector{TreeRow(1, 0, 1, u"Company"_qs)}),
             kTreeFirstRows);
         m_sync.OnOrganisationRows(
             std::make_unique<ContactUpdateRows>(std::vector{TreeRow(1002, 1, 2, u"Robert"_qs)}),
             kTreeLastRows);
       },
       true, u"Robert"_qs},
      {"the empty answer after the contact ids",
       [&] {
         ContactIdSet::Replace({1, 1002, 1003});
         m_sync.OnFullContactList(0, 0);
         ContactIdSet::Replace({});
       },
       false, u"Robert"_qs},
      {"rows the deletion handler marked",
       [&] {
         Exec(u"UPDATE contact SET type=0 WHERE id=1003"_qs);
         ContactIdSet::Replace({1, 1002});
         m_sync.OnFullContactList(1, 0);
       },
       true, u"Robert"_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int rebuiltBefore = m_heard.rebuilt;
    const ContactInfo* recordsBefore = m_store.PersonsInTableOrder().data();
    c.arrive();
    ASSERT_TRUE(WaitForRebuild());
    EXPECT_EQ(m_heard.rebuilt, rebuiltBefore + (c.rebuilt ? 1 : 0));
    if (!c.rebuilt) {
      EXPECT_EQ(m_store.PersonsInTableOrder().data(), recordsBefore);
    }
    ASSERT_NE(m_store.FindCached(1002), nullptr);
    EXPECT_EQ(m_store.FindCached(1002)->m_strName, c.bobsName);
    EXPECT_TRUE(m_sync.StoreCurrent());
  }
  EXPECT_EQ(m_store.PersonCount(), 1);  // 1003 removed
}

// The answer to a request for the whole list leaves nothing stored before it to overlap: the
// next request asks from the newest time it brought. An answer to a request from a time keeps
// the ten minutes' overlap of the first request after a change.
TEST_F(OrganisationSync, TheWholeListIsContinuedFromItsNewestTime) {
  const auto rows = [](std::uint32_t time) {
    std::vector<ContactUpdateRecord> list{ListRow(1002, u"Bob"_qs), ListRow(1003, u"Carol"_qs)};
    for (ContactUpdateRecord& row : list)
      row.nUpdateTime = static_cast<std::int32_t>(time);
    return list;
  };
  const struct {
    const char* what;
    std::uint32_t asked;
    std::uint32_t time;  // of every row
    std::uint32_t next;  // the next request's time
  } cases[] = {
      {"the whole list", 0, 1700000000, 1700000000},
      {"the list since a time", 1700000000, 1700000100, 1700000100 - 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RequestContactList(c.asked);
    DeliverList(rows(c.time));
    ASSERT_TRUE(WaitForRebuild());
    EXPECT_EQ(GetContactMaxUpdateTime(MainDb(), 1), c.next);
    EXPECT_EQ(GetContactMaxUpdateTime(MainDb(), 1), c.time);  // then from the time itself
  }
}
