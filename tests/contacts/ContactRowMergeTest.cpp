#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <set>

#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactIdSet.h"
#include "ContactsTestSupport.h"
#include "OrganisationSync.h"
#include "Sqlite.h"
#include "TestSupport.h"
#include "UserFolders.h"

// The merged write of a turn's contact rows against the rows written one by one, each with
// its own statement, as the contact list and the organisation tree were written before: the
// table must end byte for byte the same, and each contact is written at most once (not at all
// when nothing changed).

namespace {

constexpr std::int32_t kOwnId = 1001;

ContactUpdateRecord Person(std::int32_t id, const QString& name, std::int32_t parent = 0,
                           std::int32_t type = ContactUpdateRecord::kNoType) {
  ContactUpdateRecord row;
  row.nId = id;
  row.nParentId = parent;
  row.nType = type;
  row.strAccount = QStringLiteral("u%1@demo.pelquardo").arg(id);
  row.strName = name;
  row.strFullName = name + QStringLiteral(" Full");
  row.strEmail = row.strAccount;
  row.strMobile = QStringLiteral("1380%1").arg(id);
  row.nUpdateTime = 1700000000;
  return row;
}

// The same person placed in a department, as the organisation tree carries it.
ContactUpdateRecord Placed(std::int32_t id, const QString& name, std::int32_t parent) {
  return Person(id, name, parent, 2);
}

ContactUpdateRecord Department(std::int32_t id, const QString& name, std::int32_t parent) {
  ContactUpdateRecord row;
  row.nId = id;
  row.nParentId = parent;
  row.nType = 1;
  row.strName = name;
  row.strFullName = name;
  return row;
}

// One turn: the contact-list packets and organisation batches in arrival order.
struct Batch {
  bool tree = false;
  std::vector<ContactUpdateRecord> rows;
};

struct Case {
  const char* name;
  std::function<void()> seed;  // the stored rows before the turn
  bool skipOwnRow;
  std::vector<Batch> turn;
  std::set<std::int32_t> written;  // ids the merged write may touch, each once
};

// The write as it was: every row with its own statement, in arrival order.
void WriteOneByOne(const std::vector<ContactUpdateRecord>& rows, bool skipOwnRow) {
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  std::set<std::int32_t> stored;
  ASSERT_EQ(db.ExecuteQuery(u"SELECT id FROM contact"_qs), 0);
  while (db.NextRow() == 0)
    stored.insert(db.GetIntAt(0));
  db.Finalize();
  for (const ContactUpdateRecord& row : rows) {
    if (skipOwnRow && row.nId == kOwnId) {
      skipOwnRow = false;
      continue;
    }
    const bool structure = row.nType != ContactUpdateRecord::kNoType;
    const qsizetype at = row.strAccount.lastIndexOf(QLatin1Char('@'));
    const QString domain = at < 0 ? QString() : row.strAccount.mid(at + 1);
    int rc = 0;
    if (stored.count(row.nId) == 0) {
      rc = db.Execute(
          u"INSERT INTO contact (id,parent_id,type,account,name,nickname,avatar,sex,email,mobile,"
          u"tel,description,update_time,domain_name) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?);"_qs,
          {row.nId, structure ? row.nParentId : 0, structure ? row.nType : 2, row.strAccount,
           row.strFullName, row.strName, row.nAvatar, row.nSex, row.strEmail, row.strMobile,
           row.strTel, row.strDescription, row.nUpdateTime, domain});
    } else {
      std::vector<SqlValue> params{row.strAccount,     row.strFullName, row.strName,   row.nAvatar,
                                   row.nSex,           row.strEmail,    row.strMobile, row.strTel,
                                   row.strDescription, row.nUpdateTime, domain};
      if (structure) {
        params.emplace_back(row.nParentId);
        params.emplace_back(row.nType);
      }
      params.emplace_back(row.nId);
      rc = db.Execute(structure ? u"UPDATE contact SET account=?,name=?,nickname=?,avatar=?,sex=?,"
                                  u"email=?,mobile=?,tel=?,description=?,update_time=?,"
                                  u"domain_name=?,parent_id=?,type=? WHERE id=?;"_qs
                                : u"UPDATE contact SET account=?,name=?,nickname=?,avatar=?,sex=?,"
                                  u"email=?,mobile=?,tel=?,description=?,update_time=?,"
                                  u"domain_name=?,type=2 WHERE id=?;"_qs,
                      params);
    }
    ASSERT_EQ(rc, 0);
    stored.insert(row.nId);
  }
}

class ContactRowMerge : public ContactsFixture {
 protected:
  ContactRowMerge() {
    OwnUserId = kOwnId;
    ContactIdSet::Replace({});
    Exec(u"CREATE TABLE written (id INTEGER)"_qs);
    for (const char* change : {"INSERT", "UPDATE"}) {
      Exec(QStringLiteral("CREATE TRIGGER written_%1 AFTER %1 ON contact BEGIN "
                          "INSERT INTO written VALUES (NEW.id); END")
               .arg(QLatin1String(change)));
    }
  }
  ~ContactRowMerge() override { OwnUserId = 0; }
  void SetUp() override { m_store.SetBuiltInAvatarCount(60); }

  // Every column of every row with the engine's type, in id order.
  QStringList Dump() {
    static const QStringList kColumns =
        QStringLiteral(
            "id,parent_id,id_old,parent_id_old,type,account,name,nickname,description,avatar,sex,"
            "post,email,address,mobile,tel,country,province,city,update_time,domain_name,"
            "login_cname,login_email,login_mobile,groupingsid,grouping_update_time,orgid")
            .split(QLatin1Char(','));
    QStringList rows;
    CSqlite db;
    if (db.Open(MainDb()) != 0 ||
        db.ExecuteQuery(QStringLiteral("SELECT %1 FROM contact ORDER BY id")
                            .arg(kColumns.join(QLatin1Char(',')))) != 0)
      return {u"unreadable"_qs};
    while (db.NextRow() == 0) {
      QStringList columns;
      for (int c = 0; c < kColumns.size(); ++c)
        columns << QStringLiteral("%1:%2").arg(db.GetTypeAt(c)).arg(db.GetTextAt(c));
      rows << columns.join(QLatin1Char('|'));
    }
    return rows;
  }
  // The turn's packets and batches as the connection posts them, written at the turn's end;
  // with partRows, each tree as an answer in parts of that many rows, written as they come,
  // and with pause, whose parts pause after the first until the write holds them.
  void RunTurn(const Case& c, std::size_t partRows = 0, bool pause = false) {
    COrganisationSync sync(m_store);
    sync.SetTreeWait(0);  // a list without a tree in the turn is written with the turn
    if (pause) sync.SetTreePause(0);
    sync.SetSkipOwnRowOnce(c.skipOwnRow);
    for (const Batch& batch : c.turn) {
      auto rows = std::make_unique<ContactUpdateRows>(batch.rows);
      if (batch.tree && partRows > 0) {
        for (std::size_t from = 0; from < batch.rows.size() || from == 0; from += partRows) {
          const auto begin = batch.rows.begin() + static_cast<std::ptrdiff_t>(from);
          const auto end = batch.rows.begin() + static_cast<std::ptrdiff_t>(
                                                    std::min(batch.rows.size(), from + partRows));
          sync.OnOrganisationRows(std::make_unique<ContactUpdateRows>(begin, end),
                                  from == 0 ? kTreeFirstRows : kTreeMoreRows);
          if (pause && from == 0) {
            ASSERT_TRUE(WaitUntil([&] { return sync.TreeHeld(); }));
          }
        }
        sync.OnOrganisationRows(std::make_unique<ContactUpdateRows>(), kTreeLastRows);
      } else if (batch.tree) {
        sync.OnOrganisationRows(std::move(rows));
      } else {
        const auto count = static_cast<LPARAM>(rows->size());
        sync.OnContactRows(std::move(rows));
        sync.OnFullContactList(0, count);
      }
    }
    ASSERT_TRUE(WaitUntil([&] { return !sync.RebuildPending(); }));
    EXPECT_EQ(sync.StagedRowCount(), 0u);
  }
  // Every field the table gives a record of the store, persons then departments, in order.
  static QStringList Records(const CContactStore& store) {
    QStringList records;
    const auto add = [&](const ContactInfo& r) {
      records << QStringList{QString::number(r.m_nId),
                             QString::number(r.m_nParentId),
                             QString::number(r.m_nOrgId),
                             QString::number(r.m_nType),
                             r.m_strAccount,
                             r.m_strName,
                             r.m_strRealName,
                             r.m_strDescription,
                             r.m_strDescriptionCopy,
                             QString::number(r.m_nAvatar),
                             QString::number(r.m_nSex),
                             r.m_strEmail,
                             r.m_strMobile,
                             r.m_strTel,
                             QString::number(r.m_nUpdateTime),
                             r.m_strDomain,
                             QString::number(r.m_nState),
                             QString::number(r.m_bMergedMember)}
                     .join(QLatin1Char('|'));
    };
    for (const ContactInfo& person : store.PersonsInTableOrder())
      add(person);
    records << u"departments"_qs;
    for (const ContactInfo& department : store.Departments())
      add(department);
    return records;
  }
  // The store the turn built against one read from the table.
  void ExpectTheTablesRecords() {
    CContactStore read;
    read.SetBuiltInAvatarCount(m_store.BuiltInAvatarCount());
    ASSERT_TRUE(read.Rebuild());
    EXPECT_EQ(Records(m_store), Records(read));
  }
  std::multiset<std::int32_t> Written() {
    std::multiset<std::int32_t> ids;
    CSqlite db;
    if (db.Open(MainDb()) != 0 || db.ExecuteQuery(u"SELECT id FROM written"_qs) != 0) return {};
    while (db.NextRow() == 0)
      ids.insert(db.GetIntAt(0));
    return ids;
  }
  void Reset(const Case& c) {
    Exec(u"DELETE FROM contact"_qs);
    c.seed();
    Exec(u"DELETE FROM written"_qs);
  }
};

}  // namespace

TEST_F(ContactRowMerge, GivesTheRowsOfTheOneByOneWriteWritingEachContactOnce) {
  const auto nothing = [] {};
  const auto salesWithBob = [this] {
    AddContact({.id = 7, .type = 1, .nickname = u"Sales"_qs});
    AddContact({.id = 8, .type = 1, .nickname = u"Support"_qs});
    AddContact(
        {.id = 1002, .parentId = 7, .account = u"u1002@demo.pelquardo"_qs, .nickname = u"Old"_qs});
  };
  const Case cases[] = {
      {"new person, list then tree",
       nothing,
       false,
       {{false, {Person(1002, u"Bob"_qs)}},
        {true, {Department(7, u"Sales"_qs, 0), Placed(1002, u"Bob"_qs, 7)}}},
       {7, 1002}},
      {"new person, tree then list",
       nothing,
       false,
       {{true, {Department(7, u"Sales"_qs, 0), Placed(1002, u"Bob"_qs, 7)}},
        {false, {Person(1002, u"Bobby"_qs)}}},
       {7, 1002}},
      {"changed person keeps the stored department",
       salesWithBob,
       false,
       {{false, {Person(1002, u"Bob"_qs), Person(1003, u"O'Brien 100%_x"_qs)}}},
       {1002, 1003}},
      {"person moved between departments",
       salesWithBob,
       false,
       {{false, {Person(1002, u"Bob"_qs)}}, {true, {Placed(1002, u"Bob"_qs, 8)}}},
       {1002}},
      {"a list row after the tree makes a department a person",
       salesWithBob,
       false,
       {{true, {Department(9, u"North"_qs, 7)}}, {false, {Person(9, u"North"_qs)}}},
       {9}},
      {"own row skipped after a profile save, the tree's own row written",
       nothing,
       true,
       {{false, {Person(kOwnId, u"Server copy"_qs), Person(1002, u"Bob"_qs)}},
        {true, {Placed(kOwnId, u"Tree copy"_qs, 7)}}},
       {kOwnId, 1002}},
      {"own row skipped after a profile save, nothing else of it",
       salesWithBob,
       true,
       {{false, {Person(kOwnId, u"Server copy"_qs), Person(1002, u"Bob"_qs)}}},
       {1002}},
      {"pictures, a stored row of no type, rows left as stored",
       [this] {
         AddContact({.id = 7, .type = 1, .nickname = u"Sales"_qs, .domain = {}});
         AddContact({.id = 1002, .parentId = 7, .type = 0, .nickname = u"Gone"_qs});
         AddContact({.id = 1004, .parentId = 7, .type = 0, .nickname = u"Still gone"_qs});
         AddContact({.id = 1005,
                     .parentId = 7,
                     .account = u"u1005@other.example"_qs,
                     .nickname = u"Kept"_qs,
                     .avatar = 10000,
                     .description = u"hi"_qs});
         Exec(u"UPDATE contact SET orgid=12 WHERE id IN (7,1002,1005)"_qs);
       },
       false,
       {{false, {Person(1002, u"Back"_qs), Person(1003, u"张伟"_qs), Person(1006, u"No mail"_qs)}},
        {true,
         {Department(9, u"研发部"_qs, 7), Placed(1003, u"张伟"_qs, 9),
          [] {
            ContactUpdateRecord row = Placed(1006, u"No mail"_qs, 9);
            row.strEmail.clear();
            row.strTel = u"010-1234"_qs;
            row.nAvatar = 70;  // beyond the built-in pictures
            row.nSex = 1;
            return row;
          }()}}},
       {9, 1002, 1003, 1006}},
      {"a person in two departments, the list first, departments out of id order",
       nothing,
       false,
       {{false, {Person(1002, u"Bob"_qs), Person(1003, u"Carol"_qs), Person(1005, u"Eve"_qs)}},
        {true,
         {Department(8, u"Support"_qs, 0), Department(7, u"Sales"_qs, 0),
          Placed(1002, u"Bob"_qs, 7), Placed(1003, u"Carol"_qs, 8), Placed(1002, u"Bobby"_qs, 8)}}},
       {7, 8, 1002, 1003, 1005}},
      {"a row repeated in one packet",
       nothing,
       false,
       {{false, {Person(1002, u"First"_qs), Person(1002, u"Second"_qs)}}},
       {1002}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ContactUpdateRecord> all;
    for (const Batch& batch : c.turn)
      all.insert(all.end(), batch.rows.begin(), batch.rows.end());

    Reset(c);
    WriteOneByOne(all, c.skipOwnRow);
    const QStringList expected = Dump();

    Reset(c);
    RunTurn(c);
    EXPECT_EQ(Dump(), expected);
    EXPECT_EQ(Written(), std::multiset<std::int32_t>(c.written.begin(), c.written.end()));
    // The store is built from the rows written, as a reading of the table would build it.
    ExpectTheTablesRecords();

    // The same turn again finds every row as it would leave it and writes nothing.
    Exec(u"DELETE FROM written"_qs);
    RunTurn(c);
    EXPECT_EQ(Dump(), expected);
    EXPECT_EQ(Written(), std::multiset<std::int32_t>());
    ExpectTheTablesRecords();

    // Each tree as an answer in parts, written as its rows come (a contact placed twice may be
    // written twice): the same table and records, whatever the parts' size, and when the parts
    // pause after the first, so that the write gives up its transaction and holds the rows.
    const struct {
      std::size_t partRows;
      bool pause;
    } inParts[] = {{1, false}, {2, false}, {100, false}, {1, true}, {100, true}};
    for (const auto& parts : inParts) {
      SCOPED_TRACE(testing::Message() << parts.partRows << " rows a part, pause " << parts.pause);
      Reset(c);
      RunTurn(c, parts.partRows, parts.pause);
      EXPECT_EQ(Dump(), expected);
      ExpectTheTablesRecords();
    }
  }
}
