// The group administration of a super administrator without its window: the group list and
// its search (texts bound, apostrophes included), sorting, the member rows of one group with
// their roles, departments and owned-group counts, and the hand-over with its checks.

#include <QStringList>

#include "ByteOrder.h"
#include "ConnectionValues.h"
#include "ContactModelState.h"
#include "ContactStatements.h"
#include "ContactsTestSupport.h"
#include "SendQueue.h"
#include "SuperAdminModel.h"

namespace {

// The signed-in super administrator, who is also an ordinary contact and can be the master of
// groups.
constexpr std::int32_t kOwn = 1001;

// Seeds two departments and five people, and provides helpers that read the model and the send
// queue back as plain texts.
class SuperAdminModelTest : public ContactsFixture {
 protected:
  SuperAdminModelTest() {
    // OwnUserId, the send queue and the organisation type are global. The destructor resets the id
    // to 0, empties the queue and restores the type, so no test inherits them.
    OwnUserId = kOwn;
    SendQueue.Clear();
    m_previousOrgType = ContactModelState::Instance().orgType.load();
    AddContact({.id = 10, .type = 1, .nickname = QStringLiteral("总部")});
    AddContact({.id = 11, .parentId = 10, .type = 1, .nickname = QStringLiteral("研发部")});
    AddContact({.id = kOwn,
                .parentId = 11,
                .account = QStringLiteral("alice@demo.pelquardo"),
                .nickname = QStringLiteral("Alice"),
                .fullName = QStringLiteral("Alice Archer")});
    // The apostrophe in the full name is needed by the search for a master called "o'brien".
    AddContact({.id = 1002,
                .parentId = 11,
                .account = QStringLiteral("bob@demo.pelquardo"),
                .nickname = QStringLiteral("Bob"),
                .fullName = QStringLiteral("Bob O'Brien")});
    AddContact({.id = 1003,
                .parentId = 10,
                .account = QStringLiteral("carol@demo.pelquardo"),
                .nickname = QStringLiteral("Carol"),
                .fullName = QStringLiteral("Carol Chen")});
    // Department 99 has no row here, so Dave's department cannot be resolved until a test adds
    // one.
    AddContact({.id = 1004,
                .parentId = 99,
                .account = QStringLiteral("dave@demo.pelquardo"),
                .nickname = QStringLiteral("Dave"),
                .fullName = QStringLiteral("Dave Dunn")});
    AddContact({.id = 1005,
                .parentId = 11,
                .account = QStringLiteral("erin@demo.pelquardo"),
                .nickname = QStringLiteral("Erin"),
                .fullName = QStringLiteral("Erin Evans")});
    // GoogleTest's ASSERT macros cannot be used in a constructor, so a failure here is only
    // recorded and the test body still runs.
    EXPECT_TRUE(m_store.Rebuild());
    EXPECT_TRUE(m_store.LoadOwnContact(kOwn));
    m_store.OwnRecord().m_nState = 2;
  }
  ~SuperAdminModelTest() override {
    SendQueue.Clear();
    OwnUserId = 0;
    ContactModelState::Instance().orgType = m_previousOrgType;
  }

  // Returns the local row id, which differs from the sid that the server and the lists use. An
  // is_del of 1 marks a live group and 2 a dismissed one.
  std::int32_t AddGroup(std::uint32_t sid, const QString& name, std::uint32_t master,
                        const QString& admin, const QString& member, std::uint16_t isDel = 1) {
    PublicGroupInfo group;
    group.sid = sid;
    group.name = name;
    group.master = master;
    group.admin = admin;
    group.member = member;
    group.is_del = isDel;
    // Any value but 0 would do: the hand-over is expected to set update_time to 0, and that must
    // be visible as a change.
    group.update_time = 5;
    return InsertPublicGroup(group);
  }
  static QStringList Column(const CSuperAdminModel& model, int column) {
    QStringList texts;
    // Order() gives the row numbers in display order, while Cell takes the row number itself.
    // Walking the order makes the texts come out as the window would list them.
    for (const int row : model.Order())
      texts << model.Cell(row, column);
    return texts;
  }
  // The first callback records a message, the second records a question and returns the answer
  // member. A test can thus decline by setting answer to false before the hand-over.
  SuperAdminPrompts Prompts() {
    return {[this](const QString& text) { told << text; },
            [this](const QString& text) {
              asked << text;
              return answer;
            }};
  }
  // The level requests queued since the last call: "member:level" each.
  static QStringList LevelRequests() {
    QStringList requests;
    for (const auto& packet : SendQueue.TakeAll()) {
      // The member is a 32-bit number at offset 20 and the level a 16-bit one at 24, so 26 bytes
      // are needed. The size is tested first, as a shorter packet must not be read at those
      // offsets. Packets with other commands are skipped but are removed from the queue all the
      // same.
      if (packet.size() < 26 || LoadU16BE(packet.data() + 2) != 148) continue;
      requests << QStringLiteral("%1:%2")
                      .arg(LoadU32BE(packet.data() + 20))
                      .arg(LoadU16BE(packet.data() + 24));
    }
    return requests;
  }

  // Both lists grow for the whole test unless it clears them.
  QStringList told, asked;
  bool answer = true;
  std::int32_t m_previousOrgType = 0;
};

TEST_F(SuperAdminModelTest, ListsLiveGroupsAndSearchesWithBoundTexts) {
  // The group with the higher sid is inserted first, which lets the check of the order tell local
  // id from sid. The dismissed group and the one with sid 0 must not be listed.
  AddGroup(10003, QStringLiteral("Bob's team"), 1002, {}, QStringLiteral("1002,1003"));
  AddGroup(10001, QStringLiteral("All hands"), kOwn, QStringLiteral("1002"),
           QStringLiteral("1001,1002,1003,1005"));
  AddGroup(10002, QStringLiteral("Gone"), 1003, {}, QStringLiteral("1003"), 2);
  AddGroup(0, QStringLiteral("Unconfirmed"), kOwn, {}, QStringLiteral("1001"));
  CSuperAdminModel model(m_store, CSuperAdminModel::kGroups);
  model.ReloadGroups();
  EXPECT_EQ(Column(model, 0), QStringList({"10003", "10001"}));  // by local id
  EXPECT_EQ(Column(model, 2), QStringList({"Bob", "Alice"}));
  // The number of members is counted from the comma-separated list: "1002,1003" gives 2.
  EXPECT_EQ(Column(model, 3), QStringList({"2", "4"}));
  EXPECT_EQ(model.Cell(0, 6), QStringLiteral("移交群主权限"));
  model.SetInitialised();
  model.Sort();  // column 0, descending, as the window opens
  EXPECT_EQ(Column(model, 0), QStringList({"10003", "10001"}));

  // An empty field sets no condition, and the fields that are filled in must all match.
  struct Case {
    QString name, number, master;
    QStringList found;
  };
  // "' or 1=1 --" finds nothing because it is compared as a plain text; as part of the statement
  // it would match every group. "0001" is found inside 10001 but not in 10003. In the last row the
  // number 1000 fits both groups, and the trimmed name and the master leave only 10001.
  const Case cases[] = {
      {QStringLiteral("Bob's"), {}, {}, {"10003"}},
      {QStringLiteral("' or 1=1 --"), {}, {}, {}},
      {{}, QStringLiteral("0001"), {}, {"10001"}},
      {{}, {}, QStringLiteral("o'brien"), {"10003"}},  // the master's full name
      {{}, {}, QStringLiteral("nobody"), {}},
      {{}, {}, QStringLiteral("lic"), {"10001"}},  // the own display name
      {{}, {}, QStringLiteral("LIC"), {}},         // whose case counts
      {QStringLiteral(" hands "), QStringLiteral("1000"), QStringLiteral("Alice"), {"10001"}},
  };
  for (const Case& c : cases) {
    // Each search starts from all groups rather than from the previous result, otherwise nothing
    // could be found after the second case, which comes back empty.
    model.SearchGroups(c.name, c.number, c.master);
    EXPECT_EQ(Column(model, 0), c.found) << c.name.toStdString() << c.master.toStdString();
    EXPECT_FALSE(model.ShowingAll());
  }
  model.ResetSearch();
  EXPECT_TRUE(model.ShowingAll());
  EXPECT_EQ(model.RowCount(), 2);
}

TEST_F(SuperAdminModelTest, HeaderClicksSortNumbersAndTexts) {
  AddGroup(9, QStringLiteral("beta"), kOwn, {}, QStringLiteral("1001,1002,1003"));
  AddGroup(10, QStringLiteral("Alpha"), 1002, {}, QStringLiteral("1002"));
  AddGroup(100, QStringLiteral("gamma"), 1003, {}, QStringLiteral("1003,1005"));
  CSuperAdminModel model(m_store, CSuperAdminModel::kGroups);
  model.ReloadGroups();
  model.SetInitialised();
  model.Sort();
  // Compared as texts, 9 would come before 100 in descending order. The numeric order is 100, 10,
  // 9.
  EXPECT_EQ(Column(model, 0), QStringList({"100", "10", "9"}));  // as numbers
  EXPECT_TRUE(model.ClickColumn(0));                             // flips to ascending
  EXPECT_EQ(Column(model, 0), QStringList({"9", "10", "100"}));
  EXPECT_TRUE(model.ClickColumn(1));  // a new column: descending, case ignored
  EXPECT_EQ(Column(model, 1), QStringList({"gamma", "beta", "Alpha"}));
  EXPECT_TRUE(model.ClickColumn(3));
  EXPECT_EQ(Column(model, 3), QStringList({"3", "2", "1"}));
  // The refused click leaves the sort as it was, so the column is still 3.
  EXPECT_FALSE(model.ClickColumn(5));  // link columns never sort
  EXPECT_EQ(model.SortColumn(), 3);
  model.ReloadGroups();  // a reload keeps the sort
  EXPECT_EQ(Column(model, 3), QStringList({"3", "2", "1"}));
}

TEST_F(SuperAdminModelTest, MemberRowsWithRolesDepartmentsAndOwnedGroups) {
  ContactModelState::Instance().orgType = 1;
  // The groups of the window that opened this one, from which the owned groups are counted: 1002
  // is master of two and the user of one. The vector is declared before the model and so outlives
  // the pointer given to it.
  std::vector<PublicGroupInfo> opener(3);
  opener[0].master = 1002;
  opener[1].master = 1002;
  opener[2].master = kOwn;
  PublicGroupInfo group;
  group.sid = 10001;
  group.master = kOwn;
  group.admin = QStringLiteral("1005,1002");
  group.member = QStringLiteral("1003,1001,1002,1004,1005");
  CSuperAdminModel model(m_store, CSuperAdminModel::kMembers);
  model.SetGroup(group, &opener);
  model.LoadMembers();
  // The master comes first, then the administrators in the order of the admin list, 1005 before
  // 1002, then the others in the order of the member list. The 1001 in the middle of that list is
  // therefore moved to the top.
  EXPECT_EQ(Column(model, 1), QStringList({"Alice", "Erin", "Bob", "Carol", "Dave"}));
  EXPECT_EQ(Column(model, 0), QStringList({"群主", "管理员", "管理员", "普通成员", "普通成员"}));
  EXPECT_EQ(Column(model, 2).at(2), QStringLiteral("bob@demo.pelquardo"));
  // The path runs from the top department down to the person's own. Carol sits directly in the top
  // one, and Dave's unknown department gives an empty text.
  EXPECT_EQ(Column(model, 3),
            QStringList({"总部->研发部", "总部->研发部", "总部->研发部", "总部", ""}));
  EXPECT_EQ(Column(model, 5), QStringList({"1", "0", "2", "0", "0"}));
  EXPECT_EQ(model.AdministratorCount(), 2);

  // In an organisation of type 2 a department the store does not hold is named by the table.
  ContactModelState::Instance().orgType = 2;
  // No Rebuild follows, so the store still does not know department 99 and the name has to come
  // from the contact table.
  AddContact({.id = 99, .type = 1, .fullName = QStringLiteral("外包部")});  // column name
  model.LoadMembers();
  EXPECT_EQ(Column(model, 3).last(), QStringLiteral("外包部"));

  // With an empty admin list the count is -1, not 0, so code that uses it must not treat it as a
  // plain number of people. Without the opener's groups every owned-group count is 0.
  group.admin.clear();
  model.SetGroup(group, nullptr);
  model.LoadMembers();
  EXPECT_EQ(model.AdministratorCount(), -1);
  EXPECT_EQ(Column(model, 0),
            QStringList({"群主", "普通成员", "普通成员", "普通成员", "普通成员"}));
  EXPECT_EQ(Column(model, 5), QStringList({"0", "0", "0", "0", "0"}));
}

TEST_F(SuperAdminModelTest, HandsOverToAnAdministratorOrAMemberWithOneRequest) {
  // Rows will be Carol as master, Bob as administrator and Erin as member, so one test covers a
  // hand-over to each of the two lower roles.
  const std::int32_t id = AddGroup(10001, QStringLiteral("All hands"), 1003, QStringLiteral("1002"),
                                   QStringLiteral("1003,1002,1005"));
  PublicGroupInfo group;
  ASSERT_TRUE(GetPublicGroupById(id, group));
  // The opener's list holds a copy of the group, which gives Carol an owned-group count of 1 that
  // can move to the new master.
  std::vector<PublicGroupInfo> opener{group};
  CSuperAdminModel model(m_store, CSuperAdminModel::kHandOver);
  model.SetGroup(group, &opener);
  model.LoadMembers();
  // The group cannot be handed to the person who already has it, and -1 stands for no row.
  EXPECT_FALSE(model.SelectMemberRow(0));  // the master's row
  EXPECT_FALSE(model.SelectMemberRow(-1));
  ASSERT_TRUE(model.SelectMemberRow(1));  // Bob, an administrator
  EXPECT_EQ(model.TransferOwner(0, Prompts()), CSuperAdminModel::HandOver::Done);
  EXPECT_EQ(asked, QStringList({"您确定将群主权限移交给 Bob 吗？"}));
  // One request is sent, for the new master with level 1. None is sent for the old master's change
  // of role.
  EXPECT_EQ(LevelRequests(), QStringList({"1002:1"}));
  // Read back from the table to show that the change was stored, not only displayed. Bob leaves
  // the admin list as he becomes master, and Carol takes a place in it.
  ASSERT_TRUE(GetPublicGroupById(id, group));
  EXPECT_EQ(group.master, 1002u);
  EXPECT_EQ(group.admin, QStringLiteral("1003"));  // the old master at the end of the list
  EXPECT_EQ(group.update_time, 0u);
  EXPECT_EQ(Column(model, 1), QStringList({"Bob", "Carol", "Erin"}));
  EXPECT_EQ(Column(model, 0), QStringList({"群主", "管理员", "普通成员"}));
  EXPECT_EQ(Column(model, 5), QStringList({"1", "0", "0"}));  // the count moved with the role
  EXPECT_TRUE(model.OwnerChanged());
  // The selection is dropped after a hand-over because the rows have been reordered. A row must be
  // selected again before the next one.
  EXPECT_EQ(model.SelectedMember(), -1);

  ASSERT_TRUE(model.SelectMemberRow(2));  // Erin, an ordinary member
  EXPECT_EQ(model.TransferOwner(0, Prompts()), CSuperAdminModel::HandOver::Done);
  EXPECT_EQ(LevelRequests(), QStringList({"1005:1"}));
  ASSERT_TRUE(GetPublicGroupById(id, group));
  EXPECT_EQ(group.master, 1005u);
  // Erin was an ordinary member, so Bob, the old master, becomes one too and the admin list stays
  // as it was. Only a hand-over to an administrator turns the old master into an administrator.
  EXPECT_EQ(group.admin, QStringLiteral("1003"));
  EXPECT_EQ(Column(model, 0), QStringList({"群主", "管理员", "普通成员"}));
  EXPECT_EQ(Column(model, 1), QStringList({"Erin", "Carol", "Bob"}));
  EXPECT_EQ(Column(model, 5), QStringList({"1", "0", "0"}));
}

// Nothing is sent or written when a check stops the hand-over.
TEST_F(SuperAdminModelTest, RefusedHandOversChangeNothing) {
  const std::int32_t id =
      AddGroup(10001, QStringLiteral("All hands"), 1003, {}, QStringLiteral("1003,1002,1005"));
  PublicGroupInfo group;
  ASSERT_TRUE(GetPublicGroupById(id, group));
  group.sid = 10001;
  CSuperAdminModel model(m_store, CSuperAdminModel::kHandOver);
  // Loads the model from the group as read before the cases and selects Bob, 1002. Messages of the
  // previous case are dropped, so told holds only those of the current one.
  auto open = [&] {
    model.SetGroup(group, nullptr);
    model.LoadMembers();
    EXPECT_TRUE(model.SelectMemberRow(1));
    told.clear();
  };
  struct Case {
    const char* what;
    // Runs after the model has loaded its members, so a change made here leaves the model with an
    // outdated copy that TransferOwner has to notice.
    std::function<void()> before;
    int accountStatus;
    CSuperAdminModel::HandOver result;
    QString told;
  };
  // Account status 2 means deleted and 3 disabled, while 0 lets the later checks decide. A changed
  // member list or a dismissed group has a result of its own instead of Refused.
  const Case cases[] = {
      {"deleted account", [] {}, 2, CSuperAdminModel::HandOver::Refused,
       QStringLiteral("您的帐号已被删除，如有疑问，请联系管理员。")},
      {"disabled account", [] {}, 3, CSuperAdminModel::HandOver::Refused,
       QStringLiteral("您的帐号已被禁用，如有疑问，请联系管理员。")},
      {"offline", [&] { m_store.OwnRecord().m_nState = 0; }, 0, CSuperAdminModel::HandOver::Refused,
       QStringLiteral("您还未登录！")},
      {"not confirmed", [&] { answer = false; }, 0, CSuperAdminModel::HandOver::Refused, {}},
      {"member left",
       [&] { Exec(QStringLiteral("UPDATE publicgroup SET member='1003,1005' where id=?"), {id}); },
       0, CSuperAdminModel::HandOver::ListRefreshed, QStringLiteral("该成员已被踢出！")},
      // The same length as before: a list compared by length alone would pass.
      {"list changed",
       [&] {
         // Bob is still in the new list, only 1005 has become 1004. The person chosen is therefore
         // valid, and the difference in the list alone stops the hand-over.
         Exec(QStringLiteral("UPDATE publicgroup SET member='1003,1002,1004' where id=?"), {id});
       },
       0, CSuperAdminModel::HandOver::ListRefreshed, QStringLiteral("该群成员已刷新！")},
      {"group dismissed",
       [&] { Exec(QStringLiteral("UPDATE publicgroup SET is_del=2 where id=?"), {id}); }, 0,
       CSuperAdminModel::HandOver::GroupGone, QStringLiteral("该群已不存在！")},
  };
  for (const Case& c : cases) {
    // Undoes what an earlier case did to the group row, and the lines after it restore the sign-in
    // state and the answer. Without this a case could be stopped by the check of the one before.
    Exec(QStringLiteral("UPDATE publicgroup SET member='1003,1002,1005',is_del=1 where id=?"),
         {id});
    m_store.OwnRecord().m_nState = 2;
    answer = true;
    // The order matters: the model loads the intact group first, and only then does the case
    // change the table or the state.
    open();
    c.before();
    EXPECT_EQ(model.TransferOwner(c.accountStatus, Prompts()), c.result) << c.what;
    // An empty text means that no message may appear. That is the case where the user declined and
    // needs no explanation.
    EXPECT_EQ(told, c.told.isEmpty() ? QStringList() : QStringList({c.told})) << c.what;
    EXPECT_TRUE(LevelRequests().isEmpty()) << c.what;
    PublicGroupInfo row;
    // A dismissed group keeps its row, so it can still be read here and its master compared.
    ASSERT_TRUE(GetPublicGroupById(id, row));
    EXPECT_EQ(row.master, 1003u) << c.what;
    EXPECT_FALSE(model.OwnerChanged()) << c.what;
  }
}

// A removed or disabled person (type 0) is not handed the group.
TEST_F(SuperAdminModelTest, ARemovedPersonIsNotHandedTheGroup) {
  // The type is changed in the table, so the store must be rebuilt to learn of it.
  Exec(QStringLiteral("UPDATE contact SET type=0 where id=1005"));
  ASSERT_TRUE(m_store.Rebuild());
  const std::int32_t id =
      AddGroup(10001, QStringLiteral("All hands"), 1003, {}, QStringLiteral("1003,1005"));
  PublicGroupInfo group;
  ASSERT_TRUE(GetPublicGroupById(id, group));
  group.sid = 10001;
  CSuperAdminModel model(m_store, CSuperAdminModel::kHandOver);
  model.SetGroup(group, nullptr);
  model.LoadMembers();
  // The removed person is still listed and can be selected. The refusal comes only from
  // TransferOwner.
  ASSERT_TRUE(model.SelectMemberRow(1));
  ContactInfo removed;
  m_store.GetContactInfo(1005, removed, true);
  // Makes sure the store really reports type 0 before the hand-over is tried, so the refusal below
  // is tested for the intended reason. The expected message takes the name from the same record.
  ASSERT_EQ(removed.m_nType, 0);
  EXPECT_EQ(model.TransferOwner(0, Prompts()), CSuperAdminModel::HandOver::Refused);
  EXPECT_EQ(told, QStringList({QStringLiteral("%1 已经被禁用或者删除！").arg(removed.m_strName)}));
  EXPECT_TRUE(LevelRequests().isEmpty());
}

}  // namespace
