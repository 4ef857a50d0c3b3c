// The conversation window's menu commands that open other windows: "查看详细资料" opens the
// selected participant's card, "查看群资料" the group's data window (once; a second command
// brings the same window forward) and "联系组向导" a new contact group of the entered name
// with the conversation's members.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "ChatCommands.h"
#include "ChatDlg.h"
#include "ChatPeople.h"
#include "ChatWindowsForMainWindow.h"
#include "ContactPaneCalls.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "ContactViewWindowCalls.h"
#include "GeneratedSkin.h"
#include "GroupWindowCalls.h"
#include "KnownPeople.h"
#include "ParticipantRows.h"
#include "PublicGroupInfo.h"
#include "RecordingPaneDialogs.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "contactviews/bridges/GroupWindowMap.h"
#include "contactviews/dialogs/EditGroupDlg.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/panes/PublicGroupList.h"
#include "contactviews/trees/UserList.h"

namespace {

constexpr std::uint32_t kGroupSid = 4343;

// The contact cards the window asks for.
class RecordingCards : public ContactViewWindowCalls {
 public:
  RecordingCards() { ContactViewWindowCalls::Register(this); }
  // Clears the registration so that no pointer to this test-local object stays behind once the
  // test body ends.
  ~RecordingCards() override { ContactViewWindowCalls::Register(nullptr); }
  void ShowContactCard(std::int32_t id) override { cards.push_back(id); }
  std::vector<std::int32_t> cards;
};

// The contact-groups pane: a new group gets id 77 unless the pane is absent (-1).
class RecordingGroups : public ContactPaneCalls {
 public:
  RecordingGroups() { ContactPaneCalls::Register(this); }
  ~RecordingGroups() override { ContactPaneCalls::Register(nullptr); }
  std::int32_t CreateNamedContactGroup(const QString& name) override {
    // The name is recorded before the pane check, so a call with the pane absent still counts as
    // one name handed over although -1 comes back.
    created << name;
    return paneExists ? 77 : -1;
  }
  bool UpdateContactGroupMembers(const std::vector<std::int32_t>& ids, std::int32_t groupId,
                                 std::int32_t, std::int32_t) override {
    // Stored as group id first, then members, the reverse of the parameter order. The two unnamed
    // arguments are dropped, so no test checks them.
    filled.emplace_back(groupId, ids);
    return true;
  }
  bool paneExists = true;
  QStringList created;
  std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> filled;
};

// The name entry answers with the queued name (nothing: cancelled).
class NamingPrompts : public PanePrompts {
 public:
  NamingPrompts() { PanePrompts::Register(this); }
  ~NamingPrompts() override { PanePrompts::Register(nullptr); }
  std::optional<QString> EnterName(QWidget*, int mode, const QString&, bool,
                                   std::int32_t) override {
    // Noted on each call, a cancelled one included, which lets a test count how often the user was
    // asked.
    modes.push_back(mode);
    return name;
  }
  std::optional<QString> name;
  std::vector<int> modes;
};

class ChatCommandsTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no window is opened without a
  // ready account.
  void SetUp() override { ASSERT_TRUE(m_account.Ready()); }

  CChatDlg* OpenGroup(std::int32_t localId) {
    PublicGroupInfo group;
    // The group has two keys: the local id comes from the caller, here the inserted row's, while
    // the data window is later looked up by sid.
    group.id = localId;
    group.sid = kGroupSid;
    group.name = QStringLiteral("All hands");
    group.master = static_cast<std::uint32_t>(kAlice);
    group.admin = QStringLiteral("6");
    group.member = QStringLiteral("1,5,6,7");
    CChatDlg* window = m_windows.Window(GroupWindowCalls::Current().CreateGroupChatDlg(group));
    // A null window is passed back unshown, leaving the caller's ASSERT_NE to report it.
    if (window) ShowActive(window);
    return window;
  }
  CChatDlg* OpenMulti() {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.multiPerson = true;
    setup.creatorId = kAlice;
    setup.chatId = 91;
    // The creator and the chat id take the first two places and the other members follow, so the
    // wizard should hand over only kBob and kCarol.
    setup.members = {kAlice, 91, kBob, kCarol};
    CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
    if (window) ShowActive(window);
    return window;
  }

  // Members are built in this order and destroyed in reverse, so the account exists before the
  // windows and outlasts them.
  SignedInAccount m_account;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  ChatWindowsForMainWindow m_windows;
};

TEST_F(ChatCommandsTest, TheCardCommandOpensTheSelectedParticipantsCard) {
  RecordingCards cards;
  CChatDlg* window = OpenMulti();
  ASSERT_NE(window, nullptr);
  // Nobody selected: nothing opens, the command is still the window's.
  EXPECT_TRUE(window->Commands().OnCommand(40008));
  EXPECT_TRUE(cards.cards.empty());
  const HTREEITEM carol = ParticipantItem(window, kCarol);
  ASSERT_NE(carol, HTREEITEM{});
  window->People().MemberList()->SelectItem(carol);
  EXPECT_TRUE(window->Commands().OnCommand(40008));
  // One entry in all: the earlier command without a selection added nothing, and this one added
  // the selected row's id.
  EXPECT_EQ(cards.cards, std::vector<std::int32_t>{kCarol});
}

TEST_F(ChatCommandsTest, TheGroupDataCommandOpensOneDataWindow) {
  PublicGroupInfo row;
  row.sid = kGroupSid;
  row.master = static_cast<std::uint32_t>(kAlice);
  row.name = QStringLiteral("All hands");
  row.admin = QStringLiteral("6");
  row.member = QStringLiteral("1,5,6,7");
  row.is_del = 1;
  // The row must be stored first, because its local id is what the conversation is opened with.
  const std::int32_t localId = InsertPublicGroup(row);
  ASSERT_GT(localId, 0);
  CContactStore store;
  // The same id as the row's master, which makes the signed-in user the owner that the modify
  // check below relies on.
  store.OwnRecord().m_nId = kAlice;
  store.OwnRecord().m_strName = QStringLiteral("alice");
  RecordingPaneDialogs dialogs;
  CPublicGroupList pane(store, dialogs);
  CChatDlg* window = OpenGroup(localId);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Commands().OnCommand(40011));
  // A QPointer turns null when its widget is destroyed, so the check below fails both for a window
  // never made and for one already gone.
  const QPointer<QWidget> data = GroupWindowMap::DataWindows().Live(kGroupSid);
  ASSERT_FALSE(data.isNull());
  EXPECT_TRUE(data->isVisible());
  // The owner may modify the group's data.
  auto* dialog = dynamic_cast<CEditGroupDlg*>(data.data());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->ElementAt(CEditGroupDlg::kModify).m_bEnabled);
  SaveScreenshot(Grab(data), QStringLiteral("ChatDlg-group-data"));
  // A second command brings the same window forward.
  EXPECT_TRUE(window->Commands().OnCommand(40011));
  EXPECT_EQ(GroupWindowMap::DataWindows().Live(kGroupSid), data.data());
  // Deleted here while the pane, store and dialogs declared above are still alive.
  delete data.data();
}

TEST_F(ChatCommandsTest, TheWizardMakesAContactGroupOfTheConversationsMembers) {
  RecordingGroups groups;
  NamingPrompts prompts;
  CChatDlg* window = OpenMulti();
  ASSERT_NE(window, nullptr);
  struct Step {
    const char* what;
    std::optional<QString> name;
    bool paneExists;
    int created;  // names handed to the pane
    bool filled;
  };
  const Step steps[] = {{"cancelled", std::nullopt, true, 0, false},
                        {"an empty name", QString(), true, 0, false},
                        {"without the pane", QStringLiteral("项目组"), false, 1, false},
                        {"named", QStringLiteral("项目组"), true, 1, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The recorders are emptied for each step, but prompts.modes is not: it gathers one entry per
    // step for the check after the loop.
    groups.created.clear();
    groups.filled.clear();
    prompts.name = step.name;
    groups.paneExists = step.paneExists;
    EXPECT_TRUE(window->Commands().OnCommand(40040));
    EXPECT_EQ(groups.created.size(), static_cast<qsizetype>(step.created));
    if (!step.filled) {
      EXPECT_TRUE(groups.filled.empty());
      continue;
    }
    EXPECT_EQ(groups.created, QStringList{QStringLiteral("项目组")});
    // Fatal, since the next lines index the first entry.
    ASSERT_EQ(groups.filled.size(), 1u);
    EXPECT_EQ(groups.filled[0].first, 77);
    EXPECT_EQ(groups.filled[0].second, (std::vector<std::int32_t>{kBob, kCarol}));
  }
  // Four steps, four prompts: the name is asked for even when the pane turns out to be absent.
  EXPECT_EQ(prompts.modes, (std::vector<int>{1, 1, 1, 1}));
}

}  // namespace
