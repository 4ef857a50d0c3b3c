// People coming into and leaving a multi-person conversation through its window: the
// participants button (its limit of 200 people, the picker, the invitation), contacts dropped
// on a window, the server's join and leave notices (shown, kept in order for a window never
// shown, logged with the conversation's partners), the user's own leave freezing the tools
// until a join brings him back, what closing and leaving tell the main window, and the add-to
// menu putting the conversation's people into a contact group.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "ChatCommands.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatFrame.h"
#include "ChatMembership.h"
#include "ChatPeople.h"
#include "ChatWindowsForMainWindow.h"
#include "Colorref.h"
#include "ContactPaneCalls.h"
#include "ContactViewWindowCalls.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "MessageBoxCounts.h"
#include "NoticeLine.h"
#include "QueuedRequests.h"
#include "RecordingPrompts.h"
#include "RichEditCtrlEx.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "contactviews/trees/UserList.h"

namespace {

// The picker answers with the ids the test gives it; starting or opening a conversation is
// recorded.
class FakePicker : public ContactViewWindowCalls {
 public:
  // Registration is how the code under test reaches this object, so the destructor has to withdraw
  // the pointer before it dangles.
  FakePicker() { ContactViewWindowCalls::Register(this); }
  ~FakePicker() override { ContactViewWindowCalls::Register(nullptr); }
  // The preset is recorded before the answer is given, so an opened picker can be told from one
  // that never opened, even when the answer is a cancellation.
  std::optional<std::vector<std::int32_t>> PickParticipants(
      const std::vector<std::int32_t>& preset) override {
    presets.push_back(preset);
    return answer;
  }
  void StartMultiChat(const std::vector<std::int32_t>& ids, bool) override {
    started.push_back(ids);
  }
  void OpenChatWindow(std::int32_t id, bool chooseFiles) override {
    opened.emplace_back(id, chooseFiles);
  }
  // No value means the picker was cancelled, while an empty list is an answer with nobody in it.
  // The value stays in force for later calls until a test changes it.
  std::optional<std::vector<std::int32_t>> answer;
  // One entry for each opening, so the size also counts how often the picker came up.
  std::vector<std::vector<std::int32_t>> presets;
  std::vector<std::vector<std::int32_t>> started;
  // The person's id, and whether the file chooser was asked for.
  std::vector<std::pair<std::int32_t, bool>> opened;
};

// Writes the different calls as text into one list, so a comparison covers their order and number
// as well as their arguments. An unexpected extra call makes a whole-list comparison fail.
class RecordingRecentPane : public ContactPaneCalls {
 public:
  RecordingRecentPane() { ContactPaneCalls::Register(this); }
  ~RecordingRecentPane() override { ContactPaneCalls::Register(nullptr); }
  void AddRecentGroupMembers(std::int32_t createId, std::int32_t chatId,
                             const QString& members) override {
    calls << QStringLiteral("add %1,%2: %3").arg(createId).arg(chatId).arg(members);
  }
  void DeleteRecentGroup(std::int32_t createId, std::int32_t chatId) override {
    calls << QStringLiteral("delete %1,%2").arg(createId).arg(chatId);
  }
  // The ids are written in the order received, not sorted; a test whose order is not fixed must
  // accept each possible one. Returning true reports the update as done.
  bool UpdateContactGroupMembers(const std::vector<std::int32_t>& members, std::int32_t groupId,
                                 std::int32_t createId, std::int32_t chatId) override {
    QStringList ids;
    for (const std::int32_t id : members)
      ids << QString::number(id);
    calls << QStringLiteral("contact group %1 (%2,%3): %4")
                 .arg(groupId)
                 .arg(createId)
                 .arg(chatId)
                 .arg(ids.join(u','));
    return true;
  }
  QStringList calls;
};

class StampedPeople : public KnownPeople {
 public:
  // The request is recorded whether or not a stamp exists; only the result depends on that. Tests
  // can therefore check the removal without first creating a stamp.
  bool RemoveMessageStamp(std::int32_t type, std::int32_t creator, std::int32_t chatId) override {
    removed.push_back({type, creator, chatId});
    return stamps.erase({type, creator, chatId}) > 0;
  }
  // Type, creator and chat id. A multi-person conversation is asked for as (2, creator, chat id),
  // a one-to-one conversation as (1, peer, 0).
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> removed;
};

constexpr std::int32_t kChatId = 9;

// The message box keeps the notices of a conversation whose window was never shown; the
// window's history page leaves out as many stored rows.
class BoxHolding : public MessageBoxCounts {
 public:
  BoxHolding() { MessageBoxCounts::Register(this); }
  ~BoxHolding() override { MessageBoxCounts::Register(nullptr); }
  // Only the fixture's conversation has waiting notices, under chat id 9 and alice's id; another
  // pair gets the default value.
  MessageBoxWaiting CountWaiting(std::int32_t chatId, std::int32_t key) override {
    return chatId == kChatId && key == kAlice ? MessageBoxWaiting{notices, 0} : MessageBoxWaiting{};
  }
  int notices = 0;
};

// Starts with a space because the names come directly before it, as in "carol,dave 加入了本次会话". The
// user's own return has a different text and does not use this ending.
const QString kJoinedStyleLine = QStringLiteral(" 加入了本次会话");

class ChatMembersTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works on an account that is
  // not ready.
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    SendQueue.Clear();
  }
  void TearDown() override { SendQueue.Clear(); }

  // Returns the handle because joins, leaves and drops are addressed by handle, while most checks
  // need the window behind it. The members passed in leave out alice: {5, 6} becomes the setup
  // list {1, 9, 5, 6}, whose first two entries are creator and chat id.
  HWND OpenSessionHandle(const std::vector<std::int32_t>& members, bool shown = true) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.multiPerson = true;
    setup.creatorId = kAlice;
    setup.chatId = kChatId;
    setup.members = {kAlice, kChatId};
    setup.members.insert(setup.members.end(), members.begin(), members.end());
    // A hidden window exists and takes notices, but its view is filled only when it is first
    // shown.
    setup.hidden = !shown;
    return m_windows.CreateChatDlg(setup);
  }
  CChatDlg* OpenSession(const std::vector<std::int32_t>& members, bool shown = true) {
    return m_windows.Window(OpenSessionHandle(members, shown));
  }
  // Creator and chat id are left unset, which is why calls made for such a window carry (0,0).
  CChatDlg* OpenOneToOne(std::int32_t peer) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = peer;
    return m_windows.Window(m_windows.CreateChatDlg(setup));
  }
  // The middle of the participant's row in the participants list.
  static QPoint RowOf(CChatDlg* window, std::int32_t id) {
    CUserList* list = window->People().MemberList();
    for (HTREEITEM item = list->GetRootItem(); item != HTREEITEM{};
         item = list->GetNextSiblingItem(item)) {
      QRect row;
      if (list->GetItemContact(item)->m_nId == id && list->GetItemRect(item, &row, false))
        return row.center();
    }
    // A missing row fails the test but does not stop it: the caller goes on with the point (0,0).
    ADD_FAILURE() << "no row of " << id;
    return {};
  }
  // Empty parts are skipped because splitting an empty text would otherwise give one empty line,
  // and an untouched view could not compare equal to an empty list.
  static QStringList Lines(CChatDlg* window) {
    return window->History()->document()->toPlainText().split(u'\n', Qt::SkipEmptyParts);
  }
  // The conversation's own list leaves out the user, unlike the participants tree and the stored
  // partners, which include alice.
  static std::vector<std::int32_t> MembersOf(CChatDlg* window) {
    return window->Conversation().Members();
  }
  // Looks the row up by creator and chat id, so a test need not know the log id given to the
  // conversation.
  QString Partner() const {
    return SignedInAccount::QueryText(
        UserFolders::MainDbPath(),
        QStringLiteral("SELECT partner FROM multilog WHERE create_id=? AND chat_id=?"),
        {kAlice, kChatId});
  }
  // Notices are stored with sender 0. Counting the rows, instead of only looking for one, also
  // exposes a notice that was logged twice.
  std::int64_t LoggedNotices(const QString& text) const {
    return SignedInAccount::QueryInt(
        UserFolders::MainDbPath(),
        QStringLiteral("SELECT count(*) FROM multilogatt WHERE sender=0 AND content=?"), {text});
  }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  StampedPeople m_people;
  RecordingPrompts m_prompts{true};
  FakePicker m_picker;
  RecordingRecentPane m_recent;
  // Kept as the last member: members are destroyed in reverse order, so the windows go while the
  // account, the people and the registered recorders are still there to be called.
  ChatWindowsForMainWindow m_windows;
};

// The limit is checked at two moments, before the picker opens and again with its answer; the
// number of presets shows which of the two refused.
TEST_F(ChatMembersTest, TheParticipantsButtonKeepsTheLimitOf200People) {
  struct Case {
    const char* what;
    int members;
    int picked;  // new people the picker adds
    bool pickerOpens;
    bool sent;
  };
  // The user counts towards the 200 but is not in the member list. 199 members and alice are 200,
  // so there is no room and the picker stays shut. 198 and alice are 199: one more person makes
  // exactly 200 and is invited, two more would make 201 and are refused after picking.
  const Case cases[] = {
      {"199 members refuse at once", 199, 0, false, false},
      {"198 members and one more fill the conversation", 198, 1, true, true},
      {"198 members and two more are too many", 198, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_prompts.shown.clear();
    m_picker.presets.clear();
    std::vector<std::int32_t> members;
    for (int i = 0; i < c.members; ++i)
      members.push_back(10000 + i);
    CChatDlg* window = OpenSession(members);
    ASSERT_NE(window, nullptr);
    // Picked ids start at 20000 and members at 10000, so the ranges do not meet and each picked
    // person is new.
    std::vector<std::int32_t> picked;
    for (int i = 0; i < c.picked; ++i)
      picked.push_back(20000 + i);
    m_picker.answer = picked;
    window->OnControlClick(ChatElement::kParticipants);
    EXPECT_EQ(m_picker.presets.size(), c.pickerOpens ? 1u : 0u);
    const std::vector<QueuedRequest> sent = TakeQueuedRequests();
    EXPECT_EQ(sent.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(sent[0].command, CMDG_MULTICHAT_INVITE);
    }
    EXPECT_EQ(m_prompts.shown,
              c.sent ? QStringList{} : QStringList{QStringLiteral("多人会话最多支持200人！")});
    // The cases share creator 1 and chat id 9, so this window is closed before the next case opens
    // the same conversation.
    window->CloseChatWindow(true);
  }
}

// 4242 is a member whom the people list does not know, so the picker is not offered that id.
TEST_F(ChatMembersTest, ThePickerStartsWithTheKnownMembersAndPickingNobodyNewSendsNothing) {
  CChatDlg* window = OpenSession({kBob, kCarol, 4242});
  ASSERT_NE(window, nullptr);
  // The same two people as in the preset, so nobody new remains to be invited.
  m_picker.answer = std::vector<std::int32_t>{kBob, kCarol};
  window->People().Membership().InviteToMultiChat();
  ASSERT_EQ(m_picker.presets.size(), 1u);
  EXPECT_EQ(m_picker.presets[0], (std::vector<std::int32_t>{kBob, kCarol}));
  EXPECT_TRUE(TakeQueuedPackets().empty());
  EXPECT_TRUE(Lines(window).isEmpty());
  // 4242 stays although the picker's answer lacks it: the answer can add people but does not
  // remove anyone.
  EXPECT_EQ(MembersOf(window), (std::vector<std::int32_t>{kBob, kCarol, 4242}));
  // Cancelled: nothing either.
  m_picker.answer.reset();
  window->People().Membership().InviteToMultiChat();
  EXPECT_TRUE(TakeQueuedPackets().empty());
}

TEST_F(ChatMembersTest, PickingNewPeopleInvitesThemAndShowsOneJoinLine) {
  CChatDlg* window = OpenSession({kBob});
  ASSERT_NE(window, nullptr);
  // Bob is in the answer as well as in the conversation; he must be filtered out of the join line
  // and of the ids given to the recent list.
  m_picker.answer = std::vector<std::int32_t>{kBob, kCarol, kDave};
  window->People().Membership().InviteToMultiChat();
  // The request is taken as raw packets and its parts are joined before the command is read.
  const JoinedParts request = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(request.command, CMDG_MULTICHAT_INVITE);
  EXPECT_EQ(Lines(window), QStringList{QStringLiteral("carol,dave") + kJoinedStyleLine});
  EXPECT_EQ(MembersOf(window), (std::vector<std::int32_t>{kBob, kCarol, kDave}));
  // The recent entry (creator 1, chat id 9) gets only the added ids, not the full membership.
  EXPECT_EQ(m_recent.calls, QStringList{QStringLiteral("add 1,9: 6,7")});
}

// A one-to-one window cannot grow. Its peer becomes the preset, and the picked people go to
// StartMultiChat, so the existing window neither sends an invitation nor changes its own kind.
TEST_F(ChatMembersTest, AOneToOneWindowStartsANewConversationWithThePicked) {
  CChatDlg* window = OpenOneToOne(kBob);
  ASSERT_NE(window, nullptr);
  m_picker.answer = std::vector<std::int32_t>{kBob, kCarol};
  window->People().Membership().InviteToMultiChat();
  ASSERT_EQ(m_picker.presets.size(), 1u);
  EXPECT_EQ(m_picker.presets[0], std::vector<std::int32_t>{kBob});
  EXPECT_EQ(m_picker.started, (std::vector<std::vector<std::int32_t>>{{kBob, kCarol}}));
  EXPECT_TRUE(TakeQueuedPackets().empty());
}

TEST_F(ChatMembersTest, DroppedContactsAreInvitedOnceWithOneLineNamingTheNewOnes) {
  const HWND handle = OpenSessionHandle({kBob});
  CChatDlg* window = m_windows.Window(handle);
  ASSERT_NE(window, nullptr);
  // bob is a member already; carol and dave are new.
  const std::vector<std::int32_t> started = m_windows.InviteMembers(handle, {kBob, kCarol, kDave});
  // The returned ids are those a new conversation should be started with. A multi-person window
  // invites the people itself and so returns none.
  EXPECT_TRUE(started.empty());
  const std::vector<QueuedRequest> sent = TakeQueuedRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, CMDG_MULTICHAT_INVITE);
  EXPECT_EQ(Lines(window), QStringList{QStringLiteral("carol,dave") + kJoinedStyleLine});
  EXPECT_EQ(MembersOf(window), (std::vector<std::int32_t>{kBob, kCarol, kDave}));
  // The partners of the logged conversation hold the new people, each once.
  EXPECT_EQ(Partner(), QStringLiteral("5,1,6,7"));
  // The notice is stored with the same text as the line in the view, in a single row for both
  // people.
  EXPECT_EQ(LoggedNotices(QStringLiteral("carol,dave") + kJoinedStyleLine), 1);
  // Dropping a member again changes nothing.
  EXPECT_TRUE(m_windows.InviteMembers(handle, {kCarol}).empty());
  EXPECT_TRUE(TakeQueuedPackets().empty());
  // Still the one line from the first drop: a repeated member produces neither a request nor a
  // notice.
  EXPECT_EQ(Lines(window).size(), 1);
}

// Each count stands before its ids. With bob present and carol dropped, the values are 1, 9, 2, 5,
// 1, 1, 6. Carol is counted as added only, so the present people have to be those from before the
// drop, although she joins the member list in the same call.
TEST_F(ChatMembersTest, TheInvitationNamesThePresentPeopleAndTheNewOnes) {
  const HWND handle = OpenSessionHandle({kBob});
  m_windows.InviteMembers(handle, {kCarol});
  const JoinedParts request = JoinParts(TakeQueuedPackets());
  // creator, chat id, present count and ids (bob, then alice), added count and ids.
  EXPECT_EQ(request.data, BigEndian({kAlice, kChatId, 2, kBob, kAlice, 1, kCarol}));
}

TEST_F(ChatMembersTest, DropsOnAOneToOneWindowDependOnThePeersFriendship) {
  struct Case {
    const char* what;
    bool stranger;
    std::vector<std::int32_t> started;
    QStringList lines;
  };
  // The drop is carol, bob, dave. For a friend the peer is taken out of his place and put at the
  // end, giving 6, 7, 5 with bob only once. For a stranger the result is empty and the reason
  // appears in the view.
  const Case cases[] = {
      {"a friend: the dropped ones and the peer last", false, {kCarol, kDave, kBob}, {}},
      {"a stranger: refused", true, {}, {QStringLiteral("对方还不是你的好友，不能发起多人会话！")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = kBob;
    const HWND handle = m_windows.CreateChatDlg(setup);
    CChatDlg* window = m_windows.Window(handle);
    ASSERT_NE(window, nullptr);
    // Set on the open window's state, so both cases can use bob without changing who is a friend
    // in the people list.
    window->Conversation().State().stranger = c.stranger;
    EXPECT_EQ(m_windows.InviteMembers(handle, {kCarol, kBob, kDave}), c.started);
    EXPECT_EQ(Lines(window), c.lines);
    EXPECT_TRUE(TakeQueuedPackets().empty());
    // Both cases talk to bob, so the first window is closed before the second one is created.
    window->CloseChatWindow(true);
  }
}

// 198 members, alice and two dropped people would make 201. Unlike the participants button, which
// answers with a prompt, a drop is refused by a line in the view.
TEST_F(ChatMembersTest, TooManyDroppedContactsAreRefusedInTheView) {
  std::vector<std::int32_t> members;
  for (int i = 0; i < 198; ++i)
    members.push_back(10000 + i);
  const HWND handle = OpenSessionHandle(members);
  CChatDlg* window = m_windows.Window(handle);
  EXPECT_TRUE(m_windows.InviteMembers(handle, {kCarol, kDave}).empty());
  EXPECT_TRUE(TakeQueuedPackets().empty());
  EXPECT_EQ(Lines(window), QStringList{QStringLiteral("多人会话最多支持200人！")});
  // The drop is refused as a whole: carol alone would still have fitted, but she is not added
  // either.
  EXPECT_EQ(MembersOf(window).size(), 198u);
}

TEST_F(ChatMembersTest, NoticesForAWindowNeverShownWaitInOrder) {
  const HWND handle = OpenSessionHandle({kBob, kCarol}, false);
  CChatDlg* window = m_windows.Window(handle);
  ASSERT_NE(window, nullptr);
  // Joined people arrive as comma-separated ids in a text, a leaving person as a single number;
  // the last argument is the notice's time.
  m_windows.OnMemberJoined(handle, QStringLiteral("7"), 100);
  m_windows.OnMemberLeft(handle, kCarol, 101);
  m_windows.OnMemberLeft(handle, 4242, 102);  // nobody known: ignored
  // Bob (5) is already a member, so only erin (8) is added and named.
  m_windows.OnMemberJoined(handle, QStringLiteral("8,5"), 103);
  // Membership changes at once, even though the window is hidden; only the lines wait.
  EXPECT_EQ(MembersOf(window), (std::vector<std::int32_t>{kBob, kDave, kErin}));
  BoxHolding box;
  // Dave's join, carol's leave and erin's join were logged as well as kept. Reporting three
  // waiting notices makes the history page leave out those three stored rows; otherwise they could
  // appear in the view twice.
  box.notices = 3;
  window->ShowAndActivate();
  EXPECT_EQ(Lines(window), (QStringList{QStringLiteral("dave") + kJoinedStyleLine,
                                        QStringLiteral("carol 退出了本次会话"),
                                        QStringLiteral("erin") + kJoinedStyleLine}));
  // Showing the kept notice later must not log it a second time.
  EXPECT_EQ(LoggedNotices(QStringLiteral("carol 退出了本次会话")), 1);
}

// People without a known name cannot be put in a join line, yet they do take part, so both the
// member list and the stored partners must still receive them.
TEST_F(ChatMembersTest, UnknownPeopleJoinTheStoredPartnersWithoutALine) {
  const HWND handle = OpenSessionHandle({kBob});
  CChatDlg* window = m_windows.Window(handle);
  m_windows.OnMemberJoined(handle, QStringLiteral("6"), 100);  // makes the log row
  // The partners' order is bob, the user, then newcomers as they arrive. The later ids are
  // appended to this text, so the test stops here if the row was not made.
  ASSERT_EQ(Partner(), QStringLiteral("5,1,6"));
  m_windows.OnMemberJoined(handle, QStringLiteral("4242,4243"), 101);
  EXPECT_EQ(Lines(window), QStringList{QStringLiteral("carol") + kJoinedStyleLine});
  EXPECT_EQ(Partner(), QStringLiteral("5,1,6,4242,4243"));
  EXPECT_EQ(MembersOf(window), (std::vector<std::int32_t>{kBob, kCarol, 4242, 4243}));
}

TEST_F(ChatMembersTest, TheOwnLeaveFreezesTheToolsAndARejoinFreesThem) {
  const HWND handle = OpenSessionHandle({kBob, kCarol});
  CChatDlg* window = m_windows.Window(handle);
  ASSERT_NE(window, nullptr);
  // A sample of the tools that freeze: sending, inviting, leaving, inserting a picture and
  // changing the font.
  const int frozen[] = {ChatElement::kSend, ChatElement::kParticipants, ChatElement::kLeave,
                        ChatElement::kInsertPicture, ChatElement::kFont};
  const auto enabled = [&] {
    return std::all_of(std::begin(frozen), std::end(frozen),
                       [&](int id) { return window->Element(id)->m_bEnabled; });
  };
  // Written with none_of rather than as the negation of the check above, so a partly frozen
  // toolbar satisfies neither.
  const auto disabled = [&] {
    return std::none_of(std::begin(frozen), std::end(frozen),
                        [&](int id) { return window->Element(id)->m_bEnabled; });
  };
  ASSERT_TRUE(enabled());
  // The id is the user's own, which makes this leave freeze the window; another member's leave
  // only removes that person.
  m_windows.OnMemberLeft(handle, kAlice, 100);
  EXPECT_TRUE(disabled());
  EXPECT_TRUE(window->InputBox()->isReadOnly());
  EXPECT_TRUE(m_windows.HasLeftConversation(handle));
  // Frozen: the participants button and drops do nothing.
  m_picker.answer = std::vector<std::int32_t>{kDave};
  window->OnControlClick(ChatElement::kParticipants);
  EXPECT_TRUE(m_picker.presets.empty());
  // An empty result and an empty queue together show that the drop neither starts a new
  // conversation nor invites into the old one.
  EXPECT_TRUE(m_windows.InviteMembers(handle, {kDave}).empty());
  EXPECT_TRUE(TakeQueuedPackets().empty());
  // Brought back.
  m_windows.OnMemberJoined(handle, QStringLiteral("1"), 101);
  EXPECT_TRUE(enabled());
  EXPECT_FALSE(window->InputBox()->isReadOnly());
  EXPECT_FALSE(m_windows.HasLeftConversation(handle));
  EXPECT_EQ(Lines(window),
            (QStringList{QStringLiteral("您已退出本次会话"), QStringLiteral("您已加入本次会话")}));
  // The user's own leave and return do not touch the list, which holds only the others: alice is
  // not added to it by the join.
  EXPECT_EQ(MembersOf(window), (std::vector<std::int32_t>{kBob, kCarol}));
}

// The leave has to reach two places, the conversation's member list and the tree built from it.
// The tree has one row more than the list because it also shows the user.
TEST_F(ChatMembersTest, AnotherMemberLeavingLeavesTheTree) {
  const HWND handle = OpenSessionHandle({kBob, kCarol, kDave});
  CChatDlg* window = m_windows.Window(handle);
  m_windows.OnMemberLeft(handle, kCarol, 100);
  EXPECT_EQ(Lines(window), QStringList{QStringLiteral("carol 退出了本次会话")});
  EXPECT_EQ(MembersOf(window), (std::vector<std::int32_t>{kBob, kDave}));
  int items = 0;
  for (HTREEITEM item = window->People().MemberList()->GetRootItem(); item != HTREEITEM{};
       item = window->People().MemberList()->GetNextSiblingItem(item))
    ++items;
  EXPECT_EQ(items, 3);  // bob, dave and alice
}

// Leaving removes both the entry in the recent list and the message stamp; closing a one-to-one
// window removes the stamp as well, under the peer's id.
TEST_F(ChatMembersTest, ClosingDropsTheStampAndLeavingDropsTheRecentEntry) {
  CChatDlg* window = OpenSession({kBob});
  ASSERT_NE(window, nullptr);
  window->LeaveSession();
  EXPECT_EQ(m_recent.calls, QStringList{QStringLiteral("delete 1,9")});
  using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  EXPECT_EQ(m_people.removed, std::vector<Key>{Key(2, kAlice, kChatId)});
  CChatDlg* single = OpenOneToOne(kCarol);
  single->CloseChatWindow(false);
  // The record is cumulative: the first key comes from leaving the session, the second from
  // closing carol's window.
  EXPECT_EQ(m_people.removed, (std::vector<Key>{Key(2, kAlice, kChatId), Key(1, kCarol, 0)}));
}

}  // namespace

namespace {

// The window of a conversation that people joined and left, as the user sees it: the lines in
// the view and the participants that remain.
TEST_F(ChatMembersTest, TheWindowShowsWhoJoinedAndLeft) {
  const HWND handle = OpenSessionHandle({kBob, kCarol});
  CChatDlg* window = m_windows.Window(handle);
  ASSERT_NE(window, nullptr);
  // The window has to be shown before the notices arrive, so that they go straight into the view
  // and can be drawn in the picture taken below.
  ShowActive(window);
  m_windows.OnMemberJoined(handle, QStringLiteral("7,8"), 100);
  m_windows.OnMemberLeft(handle, kCarol, 101);
  const QImage shot = Grab(window);
  SaveScreenshot(shot, QStringLiteral("ChatDlg-multi-person-joins"));
  EXPECT_EQ(Lines(window), (QStringList{QStringLiteral("dave,erin") + kJoinedStyleLine,
                                        QStringLiteral("carol 退出了本次会话")}));
  // The notice lines are drawn in the notice colour, and the tree lists bob, dave, erin, alice.
  EXPECT_TRUE(HasInk(shot, window->History()->geometry(), ColorFromRef(kNoticeColour)));
  int items = 0;
  for (HTREEITEM item = window->People().MemberList()->GetRootItem(); item != HTREEITEM{};
       item = window->People().MemberList()->GetNextSiblingItem(item))
    ++items;
  EXPECT_EQ(items, 4);
  // The caption counts the user too: bob, dave and erin in the member list, plus alice.
  EXPECT_EQ(window->Frame().Caption().title, QStringLiteral("多人对话(4人)"));
}

}  // namespace

namespace {

// Runs the click, which opens a menu, and gives the menu's texts ("-" a separator, " (off)"
// after a greyed entry, a sub-menu's entries indented below it); the menu is closed unchosen.
QStringList TextsOfMenuOpenedBy(const std::function<void()>& click) {
  // Shared with the timer's callback because that may outlive this function: if the click opens no
  // menu, the timer is still pending on return and would otherwise write to a dead list.
  auto texts = std::make_shared<QStringList>();
  // Must be set before the click. An open menu holds the click in its own event loop, and the
  // timer fires inside that loop, while the menu is up.
  QTimer::singleShot(0, [texts] {
    // Without an open popup the list stays empty, which the caller's comparison then reports.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* action : menu->actions()) {
      const QString off = action->isEnabled() ? QString() : QStringLiteral(" (off)");
      *texts << (action->isSeparator() ? QStringLiteral("-") : action->text() + off);
      // Sub-menus are read through their action, without being opened. Their entries are listed by
      // text only, so a greyed inner entry would not be marked.
      if (action->menu())
        for (QAction* inner : action->menu()->actions())
          *texts << QStringLiteral("  ") + inner->text();
    }
    // Closing the menu ends its loop and lets the click return; without this the test would hang.
    menu->close();
  });
  click();
  return *texts;
}

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers) {
  // The held buttons describe the state after the event: a press includes its own button, a
  // release no longer does.
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, modifiers);
  QApplication::sendEvent(widget, &event);
}

// A click on the add-to element lists the contact groups, read anew in their order. A chosen
// group takes the whole conversation (the peer of a one-to-one window); the same command after
// the participants menu takes the people selected in the list. Signed out, the menu is greyed.
TEST_F(ChatMembersTest, TheAddToMenuPutsTheConversationsPeopleIntoAContactGroup) {
  {
    // The block ends the connection's life before the window reads the same database.
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::UserDbPath()), 0);
    // The order numbers run against the insertion order: "R&D" has 1 and "客户" has 2, so a menu
    // sorted by id instead would be noticed.
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO customgroup(id,name,member,orderid) "
                                        "VALUES(11,'客户','',2),(12,'R&D','',1)")),
              0);
  }
  CChatDlg* window = OpenSession({kBob, kCarol, kDave});
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  // The add-to element's click as the element dispatch hands it on (the layout keeps the
  // element hidden, as the system's does).
  const auto clickAddTo = [](CChatDlg* on) {
    return TextsOfMenuOpenedBy([on] { on->OnControlClick(ChatElement::kAddTo); });
  };
  // The ampersand is doubled because a single one in a menu text marks the shortcut letter and
  // would not be shown.
  const QStringList menu = {"联系组", "  R&&D", "  客户", "-", "联系组向导"};
  EXPECT_EQ(clickAddTo(window), menu);
  // "客户", the second entry, takes the conversation's people.
  EXPECT_TRUE(window->Commands().OnCommand(41042));
  // Taking the entry out makes the next check read its own call instead of this one. The ids are
  // the members without alice.
  EXPECT_EQ(m_recent.calls.takeLast(), QStringLiteral("contact group 11 (1,9): 5,6,7"));

  // Bob and dave selected in the participants list, the participants menu, then "R&D".
  CUserList* list = window->People().MemberList();
  QWidget* rows = list->viewport();
  // The first click is plain and starts a fresh selection; the second holds Ctrl, so it adds its
  // row instead of replacing the first.
  bool first = true;
  for (HTREEITEM item = list->GetRootItem(); item != HTREEITEM{};
       item = list->GetNextSiblingItem(item)) {
    const std::int32_t id = list->GetItemContact(item)->m_nId;
    if (id != kBob && id != kDave) continue;
    QRect row;
    ASSERT_TRUE(list->GetItemRect(item, &row, false));
    const Qt::KeyboardModifiers keys = first ? Qt::NoModifier : Qt::ControlModifier;
    SendMouse(rows, QEvent::MouseButtonPress, row.center(), Qt::LeftButton, keys);
    SendMouse(rows, QEvent::MouseButtonRelease, row.center(), Qt::LeftButton, keys);
    first = false;
  }
  // Stops here unless both rows are selected, since the group command below depends on this
  // selection.
  ASSERT_EQ(list->Selection().size(), 2u);
  const QStringList selectionMenu = TextsOfMenuOpenedBy([&] {
    // The release of the right button opens the participants menu. It is sent without a press, and
    // the two selected people must survive it.
    SendMouse(rows, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::RightButton, Qt::NoModifier);
  });
  EXPECT_EQ(selectionMenu.size(), 3) << selectionMenu.join(u'|').toStdString();
  // Numbers follow the position in the menu: 41041 is the first entry, "R&D" with id 12, just as
  // 41042 was the second, "客户" with id 11.
  EXPECT_TRUE(window->Commands().OnCommand(41041));
  const QString selected = m_recent.calls.takeLast();
  // The order within the selection is not part of the rule, so bob and dave may come either way
  // round; carol must be missing.
  EXPECT_TRUE(selected == QStringLiteral("contact group 12 (1,9): 5,7") ||
              selected == QStringLiteral("contact group 12 (1,9): 7,5"))
      << selected.toStdString();

  // A one-to-one window gives its peer; signed out, the groups and the wizard are greyed.
  CChatDlg* single = OpenOneToOne(kErin);
  ASSERT_NE(single, nullptr);
  ShowActive(single);
  EXPECT_EQ(clickAddTo(single), menu);
  EXPECT_TRUE(single->Commands().OnCommand(41041));
  // (0,0) because a one-to-one window has no creator or chat id; the only member handed over is
  // the peer, erin (8).
  EXPECT_EQ(m_recent.calls.takeLast(), QStringLiteral("contact group 12 (0,0): 8"));
  // State 0 in the user's own record is what signed out means here. The menu is built anew for
  // each click, so the change shows in the next one.
  m_people.OwnRecord().m_nState = 0;
  EXPECT_EQ(clickAddTo(single),
            (QStringList{"联系组 (off)", "  R&&D", "  客户", "-", "联系组向导 (off)"}));
}

// A double click on a participant opens the conversation with him (without the file
// chooser); on the user's own row nothing opens.
TEST_F(ChatMembersTest, DoubleClickingAParticipantOpensTheConversationWithHim) {
  CChatDlg* window = OpenSession({kBob, kCarol});
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  QWidget* rows = window->People().MemberList()->viewport();
  // The row's centre is in the coordinates of the list's viewport, so the click has to go to that
  // widget and not to the list around it.
  DoubleClickMouse(rows, RowOf(window, kCarol));
  EXPECT_EQ(m_picker.opened, (std::vector<std::pair<std::int32_t, bool>>{{kCarol, false}}));
  DoubleClickMouse(rows, RowOf(window, kAlice));
  // The count is still the one from carol's row, so the double click on alice's added nothing.
  EXPECT_EQ(m_picker.opened.size(), 1u);
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-participant-opened"));
}

// Removing a participant before the conversation's first message also unbinds the contact
// group bound to a conversation the user started; one started by somebody else keeps it.
TEST_F(ChatMembersTest, RemovingAParticipantUnbindsTheContactGroupOfTheUsersConversation) {
  {
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::UserDbPath()), 0);
    // Two groups, each bound to a different conversation: 11 to chat id 9 and 12 to chat id 10.
    // Each case can then look at its own group without being affected by the other.
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO customgroup(id,name,member,orderid,chatid) "
                                        "VALUES(11,'客户','5,6,7',1,?),(12,'R&D','5,6',2,?)"),
                         {kChatId, kChatId + 1}),
              0);
  }
  // Reads the stored value anew on each call, so it shows what the removal wrote to the database;
  // 0 means the group is bound to no conversation.
  const auto bound = [](std::int32_t group) {
    return SignedInAccount::QueryInt(UserFolders::UserDbPath(),
                                     QStringLiteral("SELECT chatid FROM customgroup WHERE id=?"),
                                     {group});
  };
  struct Case {
    const char* what;
    std::int32_t creator;
    std::int32_t chatId;
    std::int32_t group;
    std::int64_t boundAfter;
  };
  // Alice started conversation 9, so group 11 goes from 9 to 0. Bob started conversation 10, so
  // group 12 keeps 10 although alice removes the same person there.
  const Case cases[] = {{"the user's", kAlice, kChatId, 11, 0},
                        {"bob's", kBob, kChatId + 1, 12, kChatId + 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.multiPerson = true;
    setup.creatorId = c.creator;
    setup.chatId = c.chatId;
    setup.members = {c.creator, c.chatId, kBob, kCarol, kDave};
    CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
    ASSERT_NE(window, nullptr);
    ShowActive(window);
    // Taken after the window is shown, and kept for both press and release so that they hit the
    // same row.
    const QPoint dave = RowOf(window, kDave);
    PressMouse(window->People().MemberList()->viewport(), dave);
    ReleaseMouse(window->People().MemberList()->viewport(), dave);
    // The command acts on the row selected by the click above, so dave is the one who goes.
    EXPECT_TRUE(window->Commands().OnCommand(40010));
    // Checked in both cases: the participant is removed whoever started the conversation, and only
    // the group's binding differs.
    EXPECT_EQ(MembersOf(window), (std::vector<std::int32_t>{kBob, kCarol}));
    EXPECT_EQ(bound(c.group), c.boundAfter);
  }
}

}  // namespace
