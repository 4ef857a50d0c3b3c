/*
 * Checks how ChatWindows opens, registers, finds and forgets conversation windows, and how it
 * keeps the unread marks in step. The tests drive a real ChatWindows and PendingNotices, while
 * FakeChatDlgs numbers the windows from 1 and writes down the calls made on them. Expectations
 * therefore compare call lists such as "create 1", the registered entries and the setups the fake
 * has kept. Own id and clock are fixed by the lambdas given to ChatWindows, which makes chat ids
 * predictable.
 */
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ChatWindows.h"
#include "ContactSettings.h"
#include "FakeChatDlgs.h"
#include "KnownContacts.h"
#include "PendingNotices.h"
#include "PostQueue.h"

namespace {

constexpr std::int32_t kOwnId = 100;
constexpr std::int64_t kNow = 0x1'2345'6789;  // above 32 bits: the chat id keeps the low ones

// Gives each test a fresh set of contacts, an empty window list and a fake whose window numbers
// start again at 1.
class ChatWindowsTest : public ::testing::Test {
 protected:
  ChatWindowsTest() {
    // This list is reached through a function and is no member of the fixture, so it is emptied
    // here to keep one test's entries out of the next.
    NoHintList(0).clear();
    // The own id is a known contact too, so when a multi-person chat leaves it out of the invited
    // ids, that is not because it is unknown.
    for (int id : {7, 8, 9, kOwnId})
      m_contacts.Add(id);
    m_contacts.Add(40, 0, 2);  // a visitor online
    m_contacts.Add(41, 0, 0);  // a visitor offline
  }

  // Empties the list as it hands it over, so an expectation covers just the calls since the
  // previous take.
  QStringList TakeCalls() {
    QStringList calls = m_chat.calls;
    m_chat.calls.clear();
    return calls;
  }

  KnownContacts m_contacts;
  FakeChatDlgs m_chat;
  // Must stay declared before m_windows, which is built with it and works on this same object:
  // opening a chat there removes notices here.
  PendingNotices m_pending;
  ChatWindows m_windows{m_pending, [] { return kOwnId; }, [] { return kNow; }};
};

// Opens peer 7 twice and then peer 8: the second opening must reuse window 1 and its key, the
// third must make window 2.
TEST_F(ChatWindowsTest, OpeningTheSameChatTwiceRegistersOneWindow) {
  m_windows.OpenChatWindow(7, false);
  EXPECT_EQ(TakeCalls(), (QStringList{"create 1", "focus 1", "key 1"}));
  ASSERT_EQ(m_windows.Entries().size(), 1u);
  const ChatWindowEntry first = m_windows.Entries().front();
  EXPECT_EQ(first.kind, 0);
  EXPECT_EQ(first.window, HWND{1});
  // The key begins with the own id 100; the middle number may be negative, hence the optional
  // minus sign.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^100_-?\\d+_\\d+$")).match(first.key).hasMatch())
      << first.key.toStdString();
  // The window must be told the very key its entry is registered under, as notices and unread
  // lists refer to the conversation by it.
  EXPECT_EQ(m_chat.m_keys[HWND{1}], first.key);
  const ChatDlgSetup& setup = m_chat.m_setups[HWND{1}];
  EXPECT_EQ(setup.peerId, 7);
  EXPECT_EQ(setup.ownId, kOwnId);
  EXPECT_FALSE(setup.multiPerson);

  // The second time the same window comes forward, with its unread marks cleared.
  m_pending.QueueSingleChatNotice(7, 5, first.key, -1);
  // The key now waits in the notices, the contact's unread keys and the unread sessions, so the
  // three empty checks below prove that opening cleared them.
  m_windows.UnreadSessions().append(first.key);
  m_windows.OpenChatWindow(7, true);
  // No "create" and no "key" here: the existing window keeps its key. The true flag asks for the
  // file choice, which takes the place of the focus call.
  EXPECT_EQ(TakeCalls(), (QStringList{"show 1", "front 1", "files 1"}));
  ASSERT_EQ(m_windows.Entries().size(), 1u);
  EXPECT_EQ(m_windows.Entries().front().key, first.key);
  EXPECT_TRUE(m_pending.Notices().empty());
  EXPECT_TRUE(m_pending.UnreadKeys(7).isEmpty());
  EXPECT_TRUE(m_windows.UnreadSessions().isEmpty());

  // Another peer gets a window and a key of its own.
  m_windows.OpenChatWindow(8, true);
  // The files are chosen after the key is set, whereas the opening with false above focuses the
  // input before it.
  EXPECT_EQ(TakeCalls(), (QStringList{"create 2", "key 2", "files 2"}));
  ASSERT_EQ(m_windows.Entries().size(), 2u);
  EXPECT_NE(m_windows.Entries()[1].key, first.key);
}

// A known contact opens a window unless it is an offline visitor, and an unknown id opens nothing.
TEST_F(ChatWindowsTest, WhoGetsAWindow) {
  struct Case {
    const char* name;
    std::int32_t id;
    bool opens;
  };
  const Case cases[] = {
      {"a colleague", 9, true},
      {"an online visitor", 40, true},
      {"an offline visitor", 41, false},
      {"an unknown id", 12345, false},
  };
  for (const Case& c : cases) {
    // The cases share one window list, so each is judged by the growth of the list and not by its
    // total.
    const std::size_t before = m_windows.Entries().size();
    m_windows.OpenChatWindow(c.id, false);
    EXPECT_EQ(m_windows.Entries().size(), before + (c.opens ? 1 : 0)) << c.name;
  }
  // Window numbers advance only when a window is made: contact 9 took 1 and the online visitor 40
  // took 2.
  EXPECT_TRUE(m_chat.m_setups[HWND{2}].isVisitor);
}

TEST_F(ChatWindowsTest, AClosedWindowIsNotReused) {
  m_windows.OpenChatWindow(7, false);
  // The fake forgets the setup and from now on describes window 1 as nothing, while its entry
  // stays in the list.
  m_chat.Destroy(HWND{1});
  m_windows.OpenChatWindow(7, false);
  // The stale entry is still counted, so the search for peer 7 has to pass over it and give window
  // 2.
  ASSERT_EQ(m_windows.Entries().size(), 2u);
  EXPECT_EQ(m_windows.FindSingleChatWindow(7)->window, HWND{2});
}

TEST_F(ChatWindowsTest, AMultiPersonChatListsItsKnownMembers) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> ids;
    std::vector<std::int32_t> members;  // empty: no window
  };
  // The low 32 bits of 0x123456789 are 0x23456789, which is 591751049 and still positive as a
  // signed number.
  const auto chatId = static_cast<std::int32_t>(kNow & 0xFFFFFFFF);
  const Case cases[] = {
      {"unknown ids are dropped and the own id is left out",
       {8, 555, kOwnId, 9},
       {kOwnId, chatId, 8, 9}},
      {"only unknown ids: nothing", {555, 556}, {}},
      {"no ids: nothing", {}, {}},
  };
  for (const Case& c : cases) {
    // The ids {8, 555, 100, 9} become the members {100, 591751049, 8, 9}: creator and chat id lead
    // the list, then come the known ids in their given order without 555 and the own 100.
    const HWND window = m_windows.StartMultiChat(false, c.ids);
    if (c.members.empty()) {
      EXPECT_EQ(window, HWND{}) << c.name;
      continue;
    }
    ASSERT_NE(window, HWND{}) << c.name;
    const ChatDlgSetup& setup = m_chat.m_setups[window];
    EXPECT_TRUE(setup.multiPerson) << c.name;
    EXPECT_EQ(setup.creatorId, kOwnId) << c.name;
    EXPECT_EQ(setup.chatId, chatId) << c.name;
    EXPECT_EQ(setup.members, c.members) << c.name;
    // A multi-person chat is looked up by creator and chat id together, not by the chat id alone.
    EXPECT_EQ(m_windows.FindGroupChatWindow(kOwnId, chatId)->window, window) << c.name;
  }
}

TEST_F(ChatWindowsTest, TheMemberLimitIs199Ids) {
  // All 200 ids are made known, including 1199, so the later refusal can come only from their
  // number.
  for (int id = 1000; id < 1200; ++id)
    m_contacts.Add(id);
  std::vector<std::int32_t> ids;
  for (int id = 1000; id < 1199; ++id)
    ids.push_back(id);
  // Posts left by earlier work would otherwise be taken first below and be mistaken for the
  // refusal.
  PostQueueClear();
  const HWND window = m_windows.StartMultiChat(false, ids);
  ASSERT_NE(window, HWND{});
  // The 199 ids 1000 to 1198 plus the leading creator and chat id make 201 entries.
  EXPECT_EQ(m_chat.m_setups[window].members.size(), 201u);

  ids.push_back(1199);
  // The 200th id tips it over: no window is made and the list keeps its one entry.
  EXPECT_EQ(m_windows.StartMultiChat(false, ids), HWND{});
  EXPECT_EQ(m_windows.Entries().size(), 1u);
  // The refusal waits in the post queue for the main window.
  const std::atomic<bool> stop{false};
  std::optional<PostRecord> posted = PostQueueTake(stop);
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->message, kMsgShowTextNotice);
  EXPECT_EQ(posted->wParam, kNoticeShowText);
  // Take turns the payload back into an owned string, which the unique_ptr frees at the end of the
  // test.
  const std::unique_ptr<QString> text = kMsgShowText.Take(posted->payload);
  ASSERT_TRUE(text);
  // The text speaks of 200 people, which agrees with 199 invited ids plus the own person.
  EXPECT_EQ(*text, QStringLiteral("多人会话最多支持200人！"));
}

TEST_F(ChatWindowsTest, RemovingAnUnreadKeyTouchesOnlyTheFlaggedLists) {
  struct Case {
    const char* name;
    bool contacts, sessions, notices, windows;
  };
  const Case cases[] = {
      {"nothing", false, false, false, false},      {"contacts only", true, false, false, false},
      {"sessions only", false, true, false, false}, {"notices only", false, false, true, false},
      {"windows only", false, false, false, true},  {"all four", true, true, true, true},
  };
  for (const Case& c : cases) {
    // A new pair for each case, so one case's removals don't reach the next; the fake is shared
    // and goes on numbering its windows.
    PendingNotices pending;
    ChatWindows windows(
        pending, [] { return kOwnId; }, [] { return kNow; });
    windows.OpenChatWindow(7, false);
    windows.OpenChatWindow(8, false);
    const QString key = windows.Entries().front().key;
    const QString other = windows.Entries().back().key;
    pending.QueueSingleChatNotice(7, 1, key, -1);
    pending.QueueSingleChatNotice(8, 1, other, -1);
    windows.UnreadSessions() = {other, key};

    // The flags select, in this order, the contact's unread keys, the unread sessions, the waiting
    // notices and the window entry.
    windows.RemoveUnreadSessionKey(key, c.contacts, c.sessions, c.notices, c.windows);
    // A set flag must empty the contact's keys, so the two values are equal; the session check
    // below negates its flag because it asks whether the key is still there.
    EXPECT_EQ(pending.UnreadKeys(7).isEmpty(), c.contacts) << c.name;
    EXPECT_EQ(windows.UnreadSessions().contains(key), !c.sessions) << c.name;
    EXPECT_EQ(pending.Notices().size(), c.notices ? 1u : 2u) << c.name;
    EXPECT_EQ(windows.Entries().size(), c.windows ? 1u : 2u) << c.name;
    // The other conversation keeps everything.
    EXPECT_EQ(pending.UnreadKeys(8), QStringList{other}) << c.name;
    EXPECT_TRUE(windows.UnreadSessions().contains(other)) << c.name;
    EXPECT_EQ(windows.Entries().back().key, other) << c.name;
  }
}

TEST_F(ChatWindowsTest, AmongManyWindowsAConversationsWindowIsFoundByItsKey) {
  // 300 one-to-one windows, 300 multi-person ones and a public group's, as a burst of messages
  // from many people leaves them.
  constexpr int kPeers = 300;
  // Peer 1000 + i gets window 2i + 1 and its multi-person chat window 2i + 2. All these chats
  // share the id 77, so only the creator tells them apart.
  for (int i = 0; i < kPeers; ++i) {
    m_contacts.Add(1000 + i);
    m_windows.OpenChatWindow(1000 + i, false);
    m_windows.OpenGroupChat(1000 + i, 77, {kOwnId, 1000 + i}, false);
  }
  // The group's window is made straight in the fake, as number 601, and gets its sid before
  // Register, so a description asked for then would already carry it.
  const HWND group = m_chat.CreateChatDlg({});
  m_chat.groupSids[group] = 30001;
  m_windows.Register(0, group);
  struct Case {
    const char* name;
    // The search is kept as a function so that it runs only after the description counter has been
    // reset.
    std::function<const ChatWindowEntry*()> find;
    std::optional<HWND> window;  // nothing: no window
  };
  const Case cases[] = {
      {"the first peer", [&] { return m_windows.FindSingleChatWindow(1000); }, HWND{1}},
      {"the last peer", [&] { return m_windows.FindSingleChatWindow(1000 + kPeers - 1); },
       static_cast<HWND>(2 * kPeers - 1)},
      {"a conversation", [&] { return m_windows.FindGroupChatWindow(1150, 77); },
       static_cast<HWND>(302)},
      {"the public group", [&] { return m_windows.FindPublicGroupWindow(30001); }, group},
      {"a peer without a window", [&] { return m_windows.FindSingleChatWindow(9); }, std::nullopt},
      {"an unknown conversation", [&] { return m_windows.FindGroupChatWindow(1150, 78); },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts the windows described during this one search; going through all 601 entries would
    // break the limit of one below.
    m_chat.describes = 0;
    const ChatWindowEntry* entry = c.find();
    ASSERT_EQ(entry != nullptr, c.window.has_value());
    if (entry) {
      EXPECT_EQ(entry->window, *c.window);
    }
    // Only the windows of that conversation were asked.
    EXPECT_LE(m_chat.describes, 1);
  }

  // An entry leaving the list, and a window closing, leave every other one found.
  m_windows.RemoveUnreadSessionKey(m_windows.Entries()[2].key, false, false, false, true);
  // Entry 2 was window 3 of peer 1001. Its removal moves the later entries down one place, so a
  // lookup that kept old positions would now find the wrong ones.
  EXPECT_EQ(m_windows.FindSingleChatWindow(1001), nullptr);
  // Window 5 belongs to peer 1002 (2 * 2 + 1). It is closed in the fake without ChatWindows being
  // told.
  m_chat.Destroy(HWND{5});
  EXPECT_EQ(m_windows.FindSingleChatWindow(1002), nullptr);
  // Starts at 3 because the one-to-one windows of peers 1001 and 1002 are the two just lost.
  for (int i = 3; i < kPeers; ++i) {
    const ChatWindowEntry* entry = m_windows.FindSingleChatWindow(1000 + i);
    ASSERT_NE(entry, nullptr) << i;
    EXPECT_EQ(entry->window, static_cast<HWND>(2 * i + 1)) << i;
    ASSERT_NE(m_windows.FindGroupChatWindow(1000 + i, 77), nullptr) << i;
    EXPECT_EQ(m_windows.FindGroupChatWindow(1000 + i, 77)->window, static_cast<HWND>(2 * i + 2));
  }
  // A new window for the closed conversation is found in its place.
  m_windows.OpenChatWindow(1002, false);
  ASSERT_NE(m_windows.FindSingleChatWindow(1002), nullptr);
  EXPECT_EQ(m_windows.FindSingleChatWindow(1002)->window, m_windows.Entries().back().window);
}

// The tray flashes only if the window is hidden, pop-ups are off and a notice waits; the other
// three cases each change one of these.
TEST_F(ChatWindowsTest, AHiddenWindowWithoutPopUpsSetsTheTrayFlashingWhileNoticesWait) {
  int trayFlashes = 0;
  m_windows.SetTrayFlashing([&] { ++trayFlashes; });
  struct Case {
    const char* name;
    bool pop;
    bool noticePending;
    bool shown;
    bool flashes;
  };
  const Case cases[] = {
      {"hidden, a notice waits", false, true, false, true},
      {"hidden, nothing waits", false, false, false, false},
      {"hidden, the window pops up", true, true, false, false},
      {"shown: the window flashes itself", false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigns into the same object, so m_windows, built with it, sees the emptied notices at once.
    m_pending = PendingNotices();
    // The notice is from contact 8 while the window presented is that of 7: a notice of another
    // conversation is enough for the flashing.
    if (c.noticePending) m_pending.QueueSingleChatNotice(8, 1, QStringLiteral("8_1_1"), -1);
    const ChatWindows::IncomingRules rules{c.pop, true};
    const auto window = m_windows.CreateSingleChatWindow(1, 7, 0, 5, false, rules);
    ASSERT_TRUE(window);
    // A hidden window is imitated by having the fake report it as not yet initialised.
    if (!c.shown) m_chat.uninitialised.insert(window->window);
    // The counter runs on through the cases, so only its growth is compared.
    const int before = trayFlashes;
    m_windows.PresentChatWindow(*window, false, rules);
    EXPECT_EQ(trayFlashes - before, c.flashes ? 1 : 0);
  }
}

TEST_F(ChatWindowsTest, ADoubleClickedContactOpensItsUnreadConversation) {
  m_windows.OpenChatWindow(7, false);
  const QString key = m_windows.Entries().front().key;
  // Drops the calls of the first opening, which are not under test here.
  TakeCalls();
  ContactInfo seven;
  m_contacts.GetContactInfo(7, seven, false);

  // One unread conversation: it comes forward, its marks go, and the badge may be cleared.
  m_pending.QueueSingleChatNotice(7, 1, key, -1);
  // The result tells whether the contact had an unread conversation, not whether a window was
  // opened: it is true here and also in the last step, where nothing opens.
  EXPECT_TRUE(m_windows.OpenContactChat(seven));
  EXPECT_EQ(TakeCalls(), (QStringList{"show 1", "front 1", "focus 1"}));
  EXPECT_TRUE(m_pending.Notices().empty());
  EXPECT_TRUE(m_pending.UnreadKeys(7).isEmpty());

  // No unread conversation: the open window comes forward again, no new one.
  EXPECT_FALSE(m_windows.OpenContactChat(seven));
  EXPECT_EQ(TakeCalls(), (QStringList{"show 1", "front 1", "focus 1"}));

  // Nothing open for the contact: a new window.
  ContactInfo eight;
  m_contacts.GetContactInfo(8, eight, false);
  EXPECT_FALSE(m_windows.OpenContactChat(eight));
  // A new window made this way is also brought forward, which OpenChatWindow doesn't do for one,
  // and its key again comes after the focus.
  EXPECT_EQ(TakeCalls(), (QStringList{"create 2", "front 2", "focus 2", "key 2"}));

  // The unread conversation's window is gone: nothing opens and the key stays.
  m_pending.QueueSingleChatNotice(7, 2, key, -1);
  // The key is queued first and the window destroyed after it, so the unread list points to a
  // conversation whose window can't be shown.
  m_chat.Destroy(HWND{1});
  EXPECT_TRUE(m_windows.OpenContactChat(seven));
  EXPECT_TRUE(TakeCalls().isEmpty());
  EXPECT_EQ(m_pending.UnreadKeys(7), QStringList{key});
}

}  // namespace
