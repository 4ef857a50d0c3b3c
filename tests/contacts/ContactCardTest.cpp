// The contact card's choice and the name lists over a seeded contact table, and what a
// presence change or a new contact list does to the open conversation windows.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ChatDlgCalls.h"
#include "ChatWindowRefresh.h"
#include "ContactCard.h"
#include "ContactsTestSupport.h"

namespace {

// Seeds the table with the signed-in user 1001 and the persons 1002 to 1004, then loads the store
// from it. A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
// filled store.
class ContactCards : public ContactsFixture {
 protected:
  void SetUp() override {
    AddContact({.id = 1001,
                .account = QStringLiteral("me@demo.pelquardo"),
                .nickname = QStringLiteral("我自己")});
    AddPersons(1002, 3);
    // The rebuild reads the table as it stands now, so it has to follow the inserts. A row added
    // later is in the table but not in the cache, which the name list test makes use of.
    ASSERT_TRUE(m_store.Rebuild());
    ASSERT_TRUE(m_store.LoadOwnContact(1001));
  }
};

}  // namespace

TEST_F(ContactCards, CardOfTheOwnIdAnUnknownIdAVisitorAndAPerson) {
  ContactInfo visitor;
  visitor.m_nId = 90001;
  visitor.m_nType = 2;
  visitor.m_bIsVisitor = 1;
  visitor.m_strName = QStringLiteral("访客");
  // The visitor goes straight into the cache and gets no table row; 4242 below is in neither
  // place.
  m_store.PutCached(visitor);
  EXPECT_EQ(ContactCardFor(m_store, 1001), ContactCardAction::OwnProfile);
  EXPECT_EQ(ContactCardFor(m_store, 1003), ContactCardAction::PersonCard);
  EXPECT_EQ(ContactCardFor(m_store, 90001), ContactCardAction::VisitorCard);
  EXPECT_EQ(ContactCardFor(m_store, 4242), ContactCardAction::NoSuchUser);
}

TEST_F(ContactCards, NameListsSkipUnknownIdsWithoutGrowingTheCache) {
  EXPECT_EQ(FormatNameList(m_store, {}), QString());
  EXPECT_EQ(FormatNameList(m_store, {1002}), QStringLiteral("P1002"));
  // The names follow the order of the ids given, not their numeric order, and 4242 drops out
  // without leaving an empty place between two semicolons.
  EXPECT_EQ(FormatNameList(m_store, {1003, 4242, 1001, 1004}),
            QStringLiteral("P1003;我自己;P1004"));
  EXPECT_EQ(m_store.FindCached(4242), nullptr);

  // A person the table holds but the cache does not (added after the last rebuild).
  AddContact({.id = 1009, .nickname = QStringLiteral("Late")});
  EXPECT_EQ(FormatNameList(m_store, {1009}), QStringLiteral("Late"));
  EXPECT_EQ(m_store.FindCached(1009), nullptr);
}

namespace {

// Stands in for both window interfaces and writes their calls to one log, so that the order across
// the two can be checked. An entry is the window's number and the action, such as "2:
// participants".
class FakeChatWindows : public ChatDlgCalls, public ChatRefreshCalls {
 public:
  FakeChatWindows() {
    ChatDlgCalls::Register(this);
    ChatRefreshCalls::Register(this);
  }
  ~FakeChatWindows() override {
    ChatDlgCalls::Register(nullptr);
    ChatRefreshCalls::Register(nullptr);
  }
  std::optional<ChatDlgFacts> DescribeChatDlg(HWND window) override {
    // A window without an entry in facts is answered as one that does not exist.
    const auto found = facts.find(window);
    if (found == facts.end()) return std::nullopt;
    return found->second;
  }
  bool WasShown(HWND window) override { return shown.count(window) != 0; }
  void ClearPeerOnline(HWND window) override { Log(window, "clear online"); }
  void ApplyPeerPresence(HWND window, std::int32_t id) override {
    Log(window, QStringLiteral("presence %1").arg(id));
  }
  void SetReplyTools(HWND window, bool enabled) override {
    Log(window, enabled ? "reply tools on" : "reply tools off");
  }
  void RefreshParticipants(HWND window) override { Log(window, "participants"); }
  void ForgetOfflinePeer(HWND window, bool peerOffline, bool computerOffline) override {
    Log(window, QStringLiteral("forget %1 %2").arg(peerOffline).arg(computerOffline));
  }
  void RefreshGroupWindow(HWND window) override { Log(window, "group"); }

  void Log(HWND window, const QString& what) {
    calls << QStringLiteral("%1: %2").arg(static_cast<int>(window)).arg(what);
  }

  std::map<HWND, ChatDlgFacts> facts;
  std::set<HWND> shown;
  QStringList calls;
};

HWND Window(int n) {
  return static_cast<HWND>(n);
}

}  // namespace

TEST_F(ContactCards, PresenceAndContactListsReachTheOpenChatWindows) {
  FakeChatWindows chats;
  ContactInfo visitor;
  visitor.m_nId = 90001;
  visitor.m_nType = 2;
  visitor.m_bIsVisitor = 1;
  visitor.m_bVisitorSessionOpen = 1;
  m_store.PutCached(visitor);
  chats.facts[Window(1)] = {.peerId = 1002};
  chats.facts[Window(2)] = {.peerId = 90001};
  chats.facts[Window(3)] = {.multiPerson = true, .creatorId = 1001, .chatId = 7};
  // Window 1 has facts but was not shown, which matters in the last check.
  chats.shown = {Window(2), Window(3)};
  const std::vector<ChatWindowEntry> windows{
      {0, QStringLiteral("a"), Window(1)},
      {0, QStringLiteral("b"), Window(2)},
      {0, QStringLiteral("c"), Window(3)},
      {0, QStringLiteral("gone"), Window(9)},  // no longer a window
  };

  // The presence goes to windows 1 to 3 whoever their peer is; the reply tools and participants
  // change only in window 2, whose peer is this visitor.
  UpdateChatWindowsForContact(windows, m_store, 90001, true);
  EXPECT_EQ(chats.calls, (QStringList{"1: presence 90001", "2: presence 90001", "2: reply tools on",
                                      "2: participants", "3: presence 90001"}));

  chats.calls.clear();
  // With false, the online mark is cleared before the presence is applied. Only window 1 has 1002
  // as its peer, so the forget call goes to it alone.
  UpdateChatWindowsForContact(windows, m_store, 1002, false);
  EXPECT_EQ(chats.calls,
            (QStringList{"1: clear online", "1: presence 1002", "1: forget 1 1", "2: clear online",
                         "2: presence 1002", "3: clear online", "3: presence 1002"}));

  chats.calls.clear();
  // The store still marks the visitor's session as open, yet the reply tools go off when the last
  // argument is false.
  RefreshOpenChatWindows(windows, m_store, false);
  EXPECT_EQ(chats.calls,
            (QStringList{"1: clear online", "1: forget 1 1", "2: clear online",
                         "2: reply tools off", "2: participants", "3: clear online", "3: group"}));

  chats.calls.clear();
  // Window 1 was not shown and window 3 is multi-person, which leaves window 2.
  RefreshPersonChatWindows(windows);
  EXPECT_EQ(chats.calls, (QStringList{"2: participants"}));
}
