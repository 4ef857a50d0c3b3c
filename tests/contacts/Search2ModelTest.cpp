// The find dialog's model over a seeded contact table: searches of each kind, paging and the
// kinds' saved pages, the group search's request number and countdown, and the actions on a
// result (adding a friend by the person's validation setting, joining a group by its
// validation type), with the requests they queue.

#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "ContactModelState.h"
#include "ContactsTestSupport.h"
#include "FriendMainWindowCalls.h"
#include "FriendPendingState.h"
#include "QueuedRequests.h"
#include "Search2Model.h"

namespace {

// The signed-in user's id. The seeded people are 2001 to 2010, so this id never collides with a
// search result's id.
constexpr std::int32_t kOwnId = 1001;

// Receives the main window's verification callbacks in place of a window. The constructor
// registers the object and the destructor registers null, so no pointer to a destroyed recorder
// stays behind.
class RecordingVerifyCalls : public FriendMainWindowCalls {
 public:
  RecordingVerifyCalls() { Register(this); }
  ~RecordingVerifyCalls() override { Register(nullptr); }
  void OnFriendVerifyMessage(const FriendVerifyEvent& event) override {
    // Only the contact and the event type are kept, which lets a case compare whole event lists
    // with plain pairs.
    events.push_back({event.contactId, event.type});
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> events;
};

GroupApplyInfo Group(std::uint32_t sid, const QString& name, std::uint16_t validateType) {
  GroupApplyInfo group;
  group.sid = sid;
  group.name = name;
  group.validateType = validateType;
  return group;
}

// The commands of the packets queued since the last call.
std::vector<std::uint16_t> QueuedCommands() {
  std::vector<std::uint16_t> commands;
  // The command is a big-endian 16-bit number at offset 2 of a packet. Taking the packets empties
  // the queue, so a later call sees only what was queued in between.
  for (const PacketBytes& packet : TakeQueuedPackets())
    commands.push_back(LoadU16BE(packet.data() + 2));
  return commands;
}

// The model is constructed together with the fixture, before SetUp adds the contacts. It therefore
// has to look at the store when a search starts, not when it is built.
class Search2ModelTest : public ContactsFixture {
 protected:
  void SetUp() override {
    // The organisation type lives in a process-wide singleton. It is saved here and put back in
    // TearDown, otherwise the value 2 would leak into tests that run later.
    m_previousOrgType = ContactModelState::Instance().orgType;
    ContactModelState::Instance().orgType = 2;
    AddContact({.id = kOwnId,
                .account = u"me@demo.pelquardo"_qs,
                .nickname = u"Me"_qs,
                .fullName = u"Me"_qs});
    // Ten people, 2001 to 2010, are one more than a page of nine holds, so a search for 王 needs a
    // second page with a single cell.
    for (int i = 1; i <= 10; ++i) {
      const std::int32_t id = 2000 + i;
      AddContact({.id = id,
                  .account = QStringLiteral("wang%1@demo.pelquardo").arg(i),
                  .nickname = QStringLiteral("王%1").arg(i),
                  .fullName = QStringLiteral("王%1").arg(i)});
    }
    // The rows must be in the table before the store is rebuilt, and the own contact is loaded
    // before its record is changed below.
    ASSERT_TRUE(m_store.Rebuild());
    ASSERT_TRUE(m_store.LoadOwnContact(kOwnId));
    // State 2 stands for signed in throughout these tests. With state 0 the model answers
    // kSignInFirst to a group search or an added friend.
    m_store.OwnRecord().m_nState = 2;
    // The validation settings and the send queue are shared by the whole process. They are emptied
    // before and after each test so that neither old settings nor old packets reach an assertion.
    FriendPendingState::Instance().validationTypes.clear();
    SendQueue.Clear();
  }
  void TearDown() override {
    ContactModelState::Instance().orgType = m_previousOrgType;
    FriendPendingState::Instance().validationTypes.clear();
    SendQueue.Clear();
  }

  int m_previousOrgType = 0;
  RecordingVerifyCalls m_verify;
  CSearch2Model m_model{m_store};
};

}  // namespace

// The second argument of StartSearch tells whether the text was typed. Without it the placeholder
// is ignored, and an empty text is ignored even when typed.
TEST_F(Search2ModelTest, TenPeopleFillTwoPagesAndEachKindKeepsItsPageAndKeyword) {
  using Outcome = CSearch2Model::StartOutcome;
  // The placeholder shown is not a search; typed, the same text is one.
  EXPECT_EQ(m_model.StartSearch(u"请输入联系人姓名/帐号"_qs, false), Outcome::kNothing);
  EXPECT_EQ(m_model.StartSearch(QString(), true), Outcome::kNothing);
  EXPECT_FALSE(m_model.Searched());

  ASSERT_EQ(m_model.StartSearch(u"王"_qs, true), Outcome::kSearched);
  EXPECT_EQ(m_model.ResultIds().size(), 10u);
  // Ten results lead to one packet, not to one for each person.
  EXPECT_EQ(QueuedCommands(), std::vector<std::uint16_t>{CMDG_CONTACT_SEARCH});  // their settings
  EXPECT_EQ(m_model.Pages(), 2);
  EXPECT_EQ(m_model.PageCells(QString()).size(), 9u);
  EXPECT_EQ(m_model.PageButtons(), (FindPageButtons{false, true}));
  // MovePage reports whether the page changed. From page 0 of two, a step back is refused, a step
  // forward reaches page 1, and another step forward is refused.
  EXPECT_FALSE(m_model.MovePage(-1));
  EXPECT_TRUE(m_model.MovePage(1));
  EXPECT_FALSE(m_model.MovePage(1));
  // The second page holds what the first nine cells leave: 10 - 9 = 1.
  const std::vector<FindCell> last = m_model.PageCells(QString());
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].name.front().color, kFindKeywordColor);  // "王" highlighted
  EXPECT_FALSE(last[0].canAddFriend);                        // a colleague of the merged list

  // SwitchKind returns false when the kind is already shown. A kind not searched yet starts at
  // page 0 with no keyword, no results and a hidden status line.
  EXPECT_TRUE(m_model.SwitchKind(2));
  EXPECT_FALSE(m_model.SwitchKind(2));
  EXPECT_EQ(m_model.Page(), 0);
  EXPECT_TRUE(m_model.Keyword().isEmpty());
  EXPECT_TRUE(m_model.ResultIds().empty());
  EXPECT_FALSE(m_model.StatusLine().visible);
  // Coming back to people restores the page, keyword and results as they were left, without a new
  // search.
  EXPECT_TRUE(m_model.SwitchKind(0));
  EXPECT_EQ(m_model.Page(), 1);
  EXPECT_EQ(m_model.Keyword(), u"王"_qs);
  EXPECT_EQ(m_model.ResultIds().size(), 10u);

  // Nothing found: no request, the no-result line.
  ASSERT_EQ(m_model.StartSearch(u"赵"_qs, true), Outcome::kSearched);
  EXPECT_TRUE(QueuedCommands().empty());
  // An empty result still counts as one page, so both page buttons are off.
  EXPECT_EQ(m_model.Pages(), 1);
  EXPECT_EQ(m_model.PageButtons(), (FindPageButtons{false, false}));
  EXPECT_EQ(m_model.StatusLine().text, u"没有找到符合搜索条件的联系人！"_qs);
}

TEST_F(Search2ModelTest, APeopleSearchKeepsBlanksAGroupSearchTrimsThemAndSendsAnAllDigitId) {
  using Outcome = CSearch2Model::StartOutcome;
  // The blank stays part of the keyword. No name such as 王1 contains a blank before 王, so the
  // search runs and finds nobody.
  EXPECT_EQ(m_model.StartSearch(u" 王"_qs, true), Outcome::kSearched);
  EXPECT_EQ(m_model.Keyword(), u" 王"_qs);
  EXPECT_TRUE(m_model.ResultIds().empty());
  m_model.SwitchKind(2);
  // Trimming leaves nothing of three blanks, which makes this the same as an empty text.
  EXPECT_EQ(m_model.StartSearch(u"   "_qs, true), Outcome::kNothing);
  SendQueue.Clear();
  ASSERT_EQ(m_model.StartSearch(u" 123 "_qs, true), Outcome::kGroupSearch);
  EXPECT_EQ(m_model.Keyword(), u"123"_qs);
  const auto packets = TakeQueuedPackets();
  ASSERT_EQ(packets.size(), 1u);
  ASSERT_EQ(LoadU16BE(packets[0].data() + 2), CMDG_GROUP_FIND);
  std::uint32_t requestId = 0;
  ASSERT_TRUE(m_model.PendingSearch(requestId));
  // The request number is at offset 12 of the packet and the group id at offset 16, both
  // big-endian 32-bit. The digits of the trimmed "123" are sent as the number 123.
  EXPECT_EQ(LoadU32BE(packets[0].data() + 12), requestId);
  EXPECT_EQ(LoadU32BE(packets[0].data() + 16), 123u);
  EXPECT_EQ(m_model.StatusLine().text, u"正在努力搜索，请耐心等待..."_qs);

  // A newer search replaces the request number the answer must carry.
  ASSERT_EQ(m_model.StartSearch(u"研发"_qs, true), Outcome::kGroupSearch);
  std::uint32_t newer = 0;
  ASSERT_TRUE(m_model.PendingSearch(newer));
  EXPECT_NE(newer, requestId);

  // Signed out, a group search is refused.
  m_store.OwnRecord().m_nState = 0;
  // Drops the packet of the accepted search above, so that an empty queue afterwards proves the
  // refused search queued nothing.
  SendQueue.Clear();
  EXPECT_EQ(m_model.StartSearch(u"研发"_qs, true), Outcome::kSignInFirst);
  EXPECT_TRUE(QueuedCommands().empty());
}

TEST_F(Search2ModelTest, TheCountdownEndsTheWaitAfterThirtySecondsUnlessTheAnswerCameFirst) {
  using Tick = CSearch2Model::Tick;
  m_model.SwitchKind(2);
  ASSERT_EQ(m_model.StartSearch(u"研发"_qs, true), CSearch2Model::StartOutcome::kGroupSearch);
  // Each tick before the one numbered kFindGroupWaitSeconds goes on waiting. That last tick ends
  // the wait and asks for a refresh, because the status line changes from the waiting text to the
  // no-result text.
  for (int second = 1; second < kFindGroupWaitSeconds; ++second)
    ASSERT_EQ(m_model.CountdownTick(), Tick::kContinue) << second;
  EXPECT_EQ(m_model.CountdownTick(), Tick::kStopAndRefresh);
  EXPECT_EQ(m_model.StatusLine().text, u"没有找到符合搜索条件的群！"_qs);

  // A new search starts the countdown afresh although the previous one ran out, so its first tick
  // continues.
  ASSERT_EQ(m_model.StartSearch(u"研发"_qs, true), CSearch2Model::StartOutcome::kGroupSearch);
  EXPECT_EQ(m_model.CountdownTick(), Tick::kContinue);
  // Plays the arrival of an answer: old groups are cleared, the new ones appended, and only then
  // is the search marked as answered. The next tick is then a plain kStop, with no refresh asked
  // for.
  m_model.ClearGroups();
  m_model.AppendGroup(Group(7, u"研发群"_qs, 0));
  m_model.GroupsAnswered();
  EXPECT_EQ(m_model.CountdownTick(), Tick::kStop);
  const std::vector<FindCell> cells = m_model.PageCells(QString());
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_TRUE(cells[0].group);
  EXPECT_EQ(m_model.ResultIds(), std::vector<std::int32_t>{7});
  EXPECT_FALSE(m_model.StatusLine().visible);
}

TEST_F(Search2ModelTest, AddingAFriendFollowsThePersonsValidationSetting) {
  using Outcome = CSearch2Model::AddFriendOutcome;
  Exec(
      u"INSERT INTO friend(friendid,domain,state,update_time) VALUES(2009,'demo.pelquardo',1,1)"_qs);
  auto& settings = FriendPendingState::Instance().validationTypes;
  // 2009 and the user have setting 1, which would let anyone add them. Their kNothing below can
  // thus come only from being a friend already or being the user. 2005 has no entry at all.
  settings = {{2001, 1}, {2002, 2}, {2003, 3}, {2004, 4}, {2009, 1}, {kOwnId, 1}};
  struct Case {
    const char* name;
    std::int32_t id;
    bool signedIn;
    Outcome outcome;
    std::vector<std::uint16_t> commands;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> events;
  };
  const Case cases[] = {
      {"signed out", 2001, false, Outcome::kSignInFirst, {}, {}},
      {"anyone may add", 2001, true, Outcome::kRequestSent, {CMDG_FRIEND_REQUEST}, {}},
      {"verification text", 2002, true, Outcome::kVerifyDialog, {}, {{2002, 10}}},
      {"nobody may add", 2003, true, Outcome::kRefused, {}, {{2003, 21}}},
      {"unknown setting", 2004, true, Outcome::kNothing, {}, {}},
      {"setting not arrived", 2005, true, Outcome::kNothing, {}, {}},
      {"a friend already", 2009, true, Outcome::kNothing, {}, {}},
      {"the user", kOwnId, true, Outcome::kNothing, {}, {}},
  };
  for (const Case& c : cases) {
    // The sign-in state is set for each case, since the first one leaves the user signed out for
    // those that follow.
    m_store.OwnRecord().m_nState = c.signedIn ? 2 : 0;
    m_verify.events.clear();
    EXPECT_EQ(m_model.AddFriend(c.id), c.outcome) << c.name;
    EXPECT_EQ(QueuedCommands(), c.commands) << c.name;
    EXPECT_EQ(m_verify.events, c.events) << c.name;
  }
  // The refusal of 2003 writes one log row with the same type, 21, as its event. The total of 1
  // shows that no other case writes to the log.
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM friendlog WHERE type=21 AND partner=2003"_qs), 1);
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM friendlog"_qs), 1);
}

TEST_F(Search2ModelTest, JoiningFollowsTheGroupsValidationType) {
  using Outcome = CSearch2Model::JoinOutcome;
  // JoinGroup only decides and queues nothing. Types 0, 1 and 2 each have their outcome, while
  // type 9 and the sid 5, which is not in the list, both give kNothing.
  m_model.AppendGroup(Group(1, u"开放群"_qs, 0));
  m_model.AppendGroup(Group(2, u"验证群"_qs, 1));
  m_model.AppendGroup(Group(3, u"拒绝群"_qs, 2));
  m_model.AppendGroup(Group(4, u"未知群"_qs, 9));
  const std::pair<std::uint32_t, Outcome> cases[] = {
      {1, Outcome::kJoinAtOnce}, {2, Outcome::kJoinDialog}, {3, Outcome::kNobody},
      {4, Outcome::kNothing},    {5, Outcome::kNothing},
  };
  for (const auto& [sid, outcome] : cases)
    EXPECT_EQ(m_model.JoinGroup(sid), outcome) << sid;
  EXPECT_TRUE(QueuedCommands().empty());
  m_model.SendJoinRequest(1);
  const auto packets = TakeQueuedPackets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(LoadU16BE(packets[0].data() + 2), CMDG_GROUP_JOIN);
  EXPECT_EQ(LoadU32BE(packets[0].data() + 16), 1u);
  // Byte 20 directly follows the four bytes of the group id at offset 16.
  EXPECT_EQ(packets[0][20], 0);  // an empty request text
}

TEST_F(Search2ModelTest, ADepartmentSearchWalksSubDepartmentsOnceEvenWhenTheirLinksLoop) {
  // Departments 10 and 11 are each other's parent, so a walk that did not remember visited
  // departments would never end. Only the name of 10 contains 研发, and 2003 is reached through 11.
  AddContact(
      {.id = 10, .parentId = 11, .type = 1, .nickname = u"研发部"_qs, .fullName = u"研发部"_qs});
  AddContact(
      {.id = 11, .parentId = 10, .type = 1, .nickname = u"平台组"_qs, .fullName = u"平台组"_qs});
  // The links are changed in the table and no Rebuild follows, so the expected people are found
  // only if the search reads parent_id from there.
  Exec(u"UPDATE contact SET parent_id=10 WHERE id IN (2001,2002)"_qs);
  Exec(u"UPDATE contact SET parent_id=11 WHERE id=2003"_qs);
  m_model.SwitchKind(1);
  ASSERT_EQ(m_model.StartSearch(u"研发"_qs, true), CSearch2Model::StartOutcome::kSearched);
  std::vector<std::int32_t> ids = m_model.ResultIds();
  // The order in which the walk meets people is not part of this check, only that each appears
  // once.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int32_t>{2001, 2002, 2003}));
  const std::vector<FindCell> cells = m_model.PageCells(QString());
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].name.front().color, kFindBlackColor);  // departments' results are plain
}
