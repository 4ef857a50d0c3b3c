// Members joining and leaving a multi-person conversation: a hidden window's conversation
// keeps the notice in the message box (not when quiet), a shown window asks for attention, the
// window writes the change, the recent pane's conversation follows its members, the user
// brought into a logged conversation gets it back in the pane; null records do nothing.

#include "ChatDlg.h"
#include "RichEditCtrlEx.h"
#include <QTextDocument>
#include "ChatLogStatements.h"
#include "ContactDirectory.h"
#include "MemberNotices.h"
#include "MultiChatRecords.h"
#include "PresenterFixture.h"

// The people the conversation windows know: carol (1003) and dave (1004).
class TwoKnownPeople : public ContactDirectory {
 public:
  TwoKnownPeople() { Register(this); }
  ~TwoKnownPeople() override { Register(nullptr); }
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    if (id != 1003 && id != 1004) return;
    info.m_nId = id;
    info.m_nType = 2;
    info.m_strName = id == 1003 ? QStringLiteral("carol") : QStringLiteral("dave");
  }
};

class MemberNoticesTest : public PresenterFixture {
 protected:
  TwoKnownPeople m_people;
  static constexpr std::int32_t kChat = 77;
  CMemberNotices m_notices{m_box, m_host, m_store};

  // Bob's conversation 77 with the user and carol, its window made hidden by a message.
  void ReceiveConversation() {
    auto message = std::make_unique<ReceivedMessage>();
    message->kind = 2;
    message->sender = QString::number(kBob);
    message->receivers = QStringLiteral("1002,77,1000,1003");
    message->content = QStringLiteral("大家好");
    message->time = kNow;
    m_messages.OnIncomingMessage(std::move(message));
  }
  static std::unique_ptr<MultiChatInviteRecord> Joined(const char* added, std::uint8_t stored = 0) {
    auto record = std::make_unique<MultiChatInviteRecord>();
    record->creatorId = QString::number(kBob);
    record->presentIds = QStringLiteral("1002,1000,1003,") + QString::fromUtf8(added);
    record->chatId = kChat;
    record->addedIds = QString::fromUtf8(added);
    record->time = kNow + 5;
    record->stored = stored;
    return record;
  }
  static std::unique_ptr<MultiChatMemberRecord> Left(std::int32_t member, std::uint8_t stored = 0) {
    auto record = std::make_unique<MultiChatMemberRecord>();
    record->time = kNow + 6;
    record->creatorId = kBob;
    record->chatId = kChat;
    record->memberId = static_cast<std::uint32_t>(member);
    record->stored = stored;
    return record;
  }
  // The conversation's window (made hidden by a message or shown by the test).
  CChatDlg* Window() {
    const ChatWindowEntry* entry = m_host.windows.FindGroupChatWindow(kBob, kChat);
    return entry ? m_chat.Window(entry->window) : nullptr;
  }
  std::vector<std::int32_t> WindowMembers() {
    CChatDlg* window = Window();
    return window ? window->Conversation().Members() : std::vector<std::int32_t>{};
  }
  // The notice lines the window keeps for its first showing, or shows.
  QStringList WindowNotices() {
    QStringList texts;
    CChatDlg* window = Window();
    if (!window) return texts;
    if (window->Conversation().State().created)
      return window->History()->document()->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    for (const PendingChatItem& item : window->Conversation().PendingItems())
      if (item.kind == PendingChatItem::kColouredNotice) texts << item.text.trimmed();
    return texts;
  }
  std::vector<MsgBoxItem> NoticeItems() {
    std::vector<MsgBoxItem> notices;
    for (const MsgBoxItem& item : m_store.Items()) {
      if (item.itemType == 4) notices.push_back(item);
    }
    return notices;
  }
};

TEST_F(MemberNoticesTest, AHiddenConversationKeepsJoinsAndLeavesInTheMessageBox) {
  ReceiveConversation();
  m_box.windowOpen = true;  // the message box window flashes for each notice
  m_notices.OnMultiChatJoined(Joined("1004"));
  m_notices.OnMultiChatMemberLeft(Left(kCarol));
  const std::vector<MsgBoxItem> notices = NoticeItems();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].content, QStringLiteral("名1004 加入了本次会话"));
  EXPECT_EQ(notices[0].senderId, 0);
  EXPECT_EQ(notices[1].content, QStringLiteral("名1003 退出了本次会话"));
  EXPECT_EQ(notices[1].senderId, kCarol);
  EXPECT_EQ(m_store.FindEntry(2, kBob, kChat)->lastTime, kNow + 6);
  EXPECT_EQ(BoxRows("select count(*) from msgboxmulti where type=3"), 2);
  EXPECT_EQ(m_box.flashes, 2);
  // The window keeps both changes for its first showing and applies them; the pane's
  // conversation follows.
  EXPECT_EQ(WindowMembers(), (std::vector<std::int32_t>{kBob, 1004}));
  EXPECT_EQ(WindowNotices(), (QStringList{QStringLiteral("dave 加入了本次会话"),
                                          QStringLiteral("carol 退出了本次会话")}));
  EXPECT_EQ(m_host.groupChanges, (QStringList{QStringLiteral("add 1002_77: 1004"),
                                              QStringLiteral("remove 1002_77: 1003")}));
  EXPECT_TRUE(m_attention.calls.empty());
  // No sound for either.
  EXPECT_EQ(m_sound.played.size(), 1u);
}

TEST_F(MemberNoticesTest, QuietNoticesAndTheUsersOwnChangesAreWordedAndKeptAsTheySay) {
  ReceiveConversation();
  m_notices.OnMultiChatJoined(Joined("1004", 1));
  m_notices.OnMultiChatMemberLeft(Left(1004, 1));
  EXPECT_TRUE(NoticeItems().empty());
  // Quiet or not, the window applies them.
  EXPECT_EQ(WindowMembers(), (std::vector<std::int32_t>{kBob, kCarol}));

  m_notices.OnMultiChatJoined(Joined("1000"));
  m_notices.OnMultiChatMemberLeft(Left(kAlice));
  const std::vector<MsgBoxItem> notices = NoticeItems();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].content, QStringLiteral("您已加入本次会话"));
  EXPECT_EQ(notices[1].content, QStringLiteral("您已退出本次会话"));
  EXPECT_EQ(m_host.groupChanges.back(), QStringLiteral("remove 1002_77: 1000"));
}

TEST_F(MemberNoticesTest, AShownConversationAsksForAttentionUnlessQuiet) {
  ChatDlgSetup setup;
  setup.ownId = kAlice;
  setup.multiPerson = true;
  setup.creatorId = kBob;
  setup.chatId = kChat;
  setup.members = {kBob, kChat, kCarol};
  const HWND window = m_chat.CreateChatDlg(setup);
  m_host.windows.Register(0, window);
  ASSERT_NE(m_host.windows.FindGroupChatWindow(kBob, kChat), nullptr);
  m_notices.OnMultiChatJoined(Joined("1004"));
  m_notices.OnMultiChatMemberLeft(Left(1004, 1));
  ASSERT_EQ(m_attention.calls.size(), 1u);
  EXPECT_TRUE(m_attention.calls.front().alert);
  EXPECT_TRUE(NoticeItems().empty());
  EXPECT_EQ(WindowMembers(), std::vector<std::int32_t>{kCarol});
  EXPECT_EQ(WindowNotices(), (QStringList{QStringLiteral("dave 加入了本次会话"),
                                          QStringLiteral("dave 退出了本次会话")}));
}

TEST_F(MemberNoticesTest, WithoutAWindowOnlyTheRecentPaneFollows) {
  // Added to a conversation never logged here: only its members are added.
  m_notices.OnMultiChatJoined(Joined("1000"));
  EXPECT_EQ(m_host.groupChanges, QStringList{QStringLiteral("add 1002_77: 1000")});
  // Added to a logged one: the pane gets it back with its members but the user.
  ASSERT_NE(InsertMultiLog(kBob, kChat, QStringLiteral("1002,1003"), QStringLiteral("旧"), kNow),
            0);
  m_host.groupChanges.clear();
  m_notices.OnMultiChatJoined(Joined("1000"));
  EXPECT_EQ(m_host.groupChanges, (QStringList{QStringLiteral("save 1002_77: 1002,1003"),
                                              QStringLiteral("add 1002_77: 1000")}));
  m_host.groupChanges.clear();
  m_notices.OnMultiChatMemberLeft(Left(kCarol));
  EXPECT_EQ(m_host.groupChanges, QStringList{QStringLiteral("remove 1002_77: 1003")});
  EXPECT_FALSE(m_store.HasEntries());
  EXPECT_TRUE(CallRecorder::Lines().isEmpty());

  // Null records and no main window.
  m_notices.OnMultiChatJoined(nullptr);
  m_notices.OnMultiChatMemberLeft(nullptr);
  m_host.withWindows = false;
  m_notices.OnMultiChatMemberLeft(Left(kCarol));
  EXPECT_EQ(m_host.groupChanges.size(), 2);
}
