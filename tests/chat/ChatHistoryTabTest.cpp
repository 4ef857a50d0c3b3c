// The history tab of a conversation window alone, over a scripted pane and message manager:
// the pane made at the first opening (none without a factory), the category it gets, the
// newest page read once for a burst of stored messages and only while it shows that page, and
// the message manager opened on the conversation.

#include <gtest/gtest.h>

#include <QWidget>

#include "CallRecorder.h"
#include "ChatConversation.h"
#include "ChatHistoryPane.h"
#include "ChatHistoryTab.h"
#include "HistoryCalls.h"
#include "SkinTestSupport.h"

namespace {

// The record lives in the factory, not in the pane, so a test can read it and change the script
// without reaching into a pane that the tab created.
struct PaneCalls {
  std::vector<std::pair<bool, std::int32_t>> conversations;  // visitor, category
  std::vector<std::pair<std::int32_t, std::int32_t>> singlePages;
  std::vector<std::pair<std::int32_t, std::int32_t>> groupLogs;
  // An answer the test sets, not a record: the pane reads it through its reference at every
  // question, so a change reaches a pane that is already made.
  bool newestPage = true;
};

class ScriptedPane : public ChatHistoryPane {
 public:
  // Keeps a reference to the factory's record, so the factory has to outlive the pane; the tests
  // declare it before the tab, which is therefore destroyed first.
  explicit ScriptedPane(PaneCalls& calls) : m_calls(calls) {}
  QWidget* Widget() override { return &m_widget; }
  void SetConversation(bool visitor, std::int32_t category) override {
    m_calls.conversations.emplace_back(visitor, category);
  }
  void LoadGroupLogId(std::int32_t creatorId, std::int32_t chatId) override {
    m_calls.groupLogs.emplace_back(creatorId, chatId);
  }
  void LoadSinglePage(std::int32_t peerId, std::int32_t page) override {
    m_calls.singlePages.emplace_back(peerId, page);
  }
  // The widget's own visibility is the pane's one piece of state: what is set here is what
  // Refreshing() answers.
  void ShowOnPage(bool shown) override { m_widget.setVisible(shown); }
  bool Refreshing() const override { return m_widget.isVisible(); }
  bool ShowsNewestPage() const override { return m_calls.newestPage; }
  QWidget* ScrolledView() override { return &m_widget; }

 private:
  PaneCalls& m_calls;
  QWidget m_widget;
};

// Stands as the registered factory for exactly its own lifetime. The destructor registers null
// again, which leaves a later test that declares no factory without one.
class ScriptedPanes : public ChatHistoryPaneFactory {
 public:
  ScriptedPanes() { Register(this); }
  ~ScriptedPanes() override { Register(nullptr); }
  std::unique_ptr<ChatHistoryPane> CreatePane(CWnd*) override {
    ++made;
    return std::make_unique<ScriptedPane>(calls);
  }
  PaneCalls calls;
  int made = 0;
};

class ScriptedManager : public HistoryCalls {
 public:
  ScriptedManager() { Register(this); }
  ~ScriptedManager() override { Register(nullptr); }
  void OpenHistoryFor(int kind, std::int32_t id, bool group) override {
    opened.push_back({kind, id, group});
  }
  struct Opened {
    int kind;
    std::int32_t id;
    bool group;
    // Lets EXPECT_EQ compare whole vectors of openings, order included.
    bool operator==(const Opened&) const = default;
  };
  std::vector<Opened> opened;
};

constexpr std::int32_t kOwn = 1;
constexpr std::int32_t kPeer = 5;

// A visitor type of 0 leaves the conversation an ordinary one with kPeer; other values mark the
// peer as a visitor of that type.
ChatConversation OneToOne(std::int32_t visitorType = 0) {
  ChatConversation chat(ChatKind::OneToOne, kOwn);
  chat.SetPeer(kPeer);
  if (visitorType != 0) chat.MarkVisitor(visitorType);
  return chat;
}

TEST(ChatHistoryTab, WithoutAFactoryTheTabStaysClosed) {
  CallRecorder::Clear();
  ChatConversation chat = OneToOne();
  ChatHistoryTab tab(chat);
  EXPECT_FALSE(tab.Toggle(nullptr));
  EXPECT_FALSE(tab.Shown());
  EXPECT_EQ(tab.Pane(), nullptr);
  EXPECT_EQ(tab.ScrolledView(), nullptr);
  // Clear() at the start dropped earlier lines, so the count covers this test alone: the refused
  // opening leaves one recorded line.
  EXPECT_EQ(CallRecorder::Lines().size(), 1);
}

TEST(ChatHistoryTab, ThePaneIsMadeOnceAndTakesTheConversationsCategory) {
  struct Case {
    int visitorType;
    std::pair<bool, std::int32_t> conversation;
  };
  // A person gets category 1 with the visitor flag off; visitor types 1, 2 and 4 get 8, 9 and 10
  // with it on.
  const Case cases[] = {{0, {false, 1}}, {1, {true, 8}}, {2, {true, 9}}, {4, {true, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visitorType);
    // A fresh factory for each case, so the count of panes and the recorded calls start empty.
    ScriptedPanes panes;
    ChatConversation chat = OneToOne(c.visitorType);
    ChatHistoryTab tab(chat);
    ASSERT_TRUE(tab.Toggle(nullptr));
    EXPECT_TRUE(tab.Shown());
    ASSERT_NE(tab.Pane(), nullptr);
    EXPECT_EQ(tab.ScrolledView(), tab.Pane()->ScrolledView());
    // Toggle() returns true for closing as well: the result tells that the toggle was carried out,
    // and Shown() tells which way it went.
    ASSERT_TRUE(tab.Toggle(nullptr));
    EXPECT_FALSE(tab.Shown());
    EXPECT_EQ(tab.ScrolledView(), nullptr);
    EXPECT_EQ(panes.made, 1);
    // Two toggles leave two equal entries although one pane was made; for visitor type 2 that is
    // {true, 9} twice.
    EXPECT_EQ(panes.calls.conversations,
              (std::vector<std::pair<bool, std::int32_t>>(2, c.conversation)));
  }
}

TEST(ChatHistoryTab, ABurstOfStoredMessagesIsReadOnceWhileTheNewestPageShows) {
  ScriptedPanes panes;
  ChatConversation chat = OneToOne();
  ChatHistoryTab tab(chat);
  // Closed: nothing is read.
  tab.MessageStored();
  ProcessEvents();
  EXPECT_TRUE(panes.calls.singlePages.empty());

  ASSERT_TRUE(tab.Toggle(nullptr));
  for (int i = 0; i < 3; ++i)
    tab.MessageStored();
  EXPECT_TRUE(panes.calls.singlePages.empty());  // not before the event loop turns
  ProcessEvents();
  // Three stored messages end in a single read of {5, -1}: the peer's id, and -1 as the page that
  // stands for the newest.
  EXPECT_EQ(panes.calls.singlePages,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{kPeer, -1}}));

  // The user turned to an older page: it stays.
  panes.calls.newestPage = false;
  tab.MessageStored();
  ProcessEvents();
  EXPECT_EQ(panes.calls.singlePages.size(), 1u);
  // Closed while a read waits: none happens.
  panes.calls.newestPage = true;
  // The read is now waiting for the event loop, and the toggle below closes the tab before the
  // loop turns, so the count stays at 1.
  tab.MessageStored();
  ASSERT_TRUE(tab.Toggle(nullptr));
  ProcessEvents();
  EXPECT_EQ(panes.calls.singlePages.size(), 1u);
}

TEST(ChatHistoryTab, GroupsReadTheirLogAndTheManagerOpensOnTheConversation) {
  ScriptedPanes panes;
  ScriptedManager manager;
  ChatConversation group(ChatKind::MultiPerson, kOwn);
  group.SetSession(kPeer, 9, {kPeer, 6});
  // The log id 44 differs from the chat id 9 on purpose of the checks below: the pane must be
  // given creator 5 and chat 9, the manager 44.
  group.SetMultiLogId(44);
  ChatHistoryTab groupTab(group);
  ASSERT_TRUE(groupTab.Toggle(nullptr));
  groupTab.LoadNewest();
  EXPECT_EQ(panes.calls.groupLogs,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{kPeer, 9}}));
  groupTab.OpenManager();

  ChatConversation visitor = OneToOne(2);
  // The tab is a temporary that was never opened: opening the manager needs no pane, and the call
  // is recorded before the tab is gone.
  ChatHistoryTab(visitor).OpenManager();
  ChatConversation person = OneToOne();
  ChatHistoryTab(person).OpenManager();
  // In the order of the calls: the group by its log id, the visitor of type 2 under kind 9 (the
  // same number as its category), the person under kind 1.
  EXPECT_EQ(manager.opened, (std::vector<ScriptedManager::Opened>{
                                {1, 44, true}, {9, kPeer, false}, {1, kPeer, false}}));
}

}  // namespace
