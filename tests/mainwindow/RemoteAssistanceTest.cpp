// Remote assistance in the open conversations, as going offline and quitting ask about it:
// only live one-to-one windows count, asking changes nothing, and giving the requests up drops
// only those in progress.

#include <gtest/gtest.h>

#include "ChatWindows.h"
#include "FakeChatDlgs.h"
#include "KnownContacts.h"
#include "PendingNotices.h"
#include "RemoteAssistance.h"

namespace {

// Checks which chat windows count as running remote assistance, with fake dialogs holding an
// assistance state and an open panel by window handle. The constructor opens two one-to-one
// windows, one for several people and a broadcast; the tests then set the fake's maps directly.
// They depend on handles 1, 2 and 3 following that opening order.
class RemoteAssistanceTest : public ::testing::Test {
 protected:
  RemoteAssistanceTest() {
    for (int id : {7, 8, 9})
      m_contacts.Add(id);
    m_windows.OpenChatWindow(7, false);                     // window 1
    m_windows.StartMultiChat(false, {8, 9});                // window 2, several people
    m_windows.Register(1, static_cast<HWND>(m_broadcast));  // a broadcast window
    m_windows.OpenChatWindow(8, false);                     // window 3
  }

  KnownContacts m_contacts;
  FakeChatDlgs m_chat;
  PendingNotices m_pending;
  ChatWindows m_windows{m_pending, [] { return 100; }, [] { return 5; }};
  const std::uintptr_t m_broadcast = 99;
};

TEST_F(RemoteAssistanceTest, OnlyLiveOneToOneWindowsCountAndAskingChangesNothing) {
  struct Case {
    const char* name;
    std::map<HWND, int> states;
    std::set<HWND> panels;
    bool destroyFirst;
    bool running;
  };
  // States 0 and 4 count as running, -1 and 5 do not, and an open panel counts without a state.
  const Case cases[] = {
      {"nothing", {}, {}, false, false},
      {"a request", {{HWND{3}, 0}}, {}, false, true},
      {"a session", {{HWND{1}, 4}}, {}, false, true},
      {"a finished one", {{HWND{1}, 5}, {HWND{3}, -1}}, {}, false, false},
      {"the panel open", {}, {HWND{3}}, false, true},
      {"several people", {{HWND{2}, 1}}, {HWND{2}}, false, false},
      {"a broadcast", {{HWND{99}, 1}}, {HWND{99}}, false, false},
      {"a closed window", {{HWND{1}, 2}}, {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_chat.assistStates = c.states;
    m_chat.assistPanels = c.panels;
    // The window stays destroyed for the rest of the test, so this case must come last; its state
    // 2 is still in the map.
    if (c.destroyFirst) m_chat.Destroy(HWND{1});
    EXPECT_EQ(IsRemoteAssistanceRunning(m_windows), c.running);
    EXPECT_EQ(m_chat.assistStates, c.states);
  }
}

TEST_F(RemoteAssistanceTest, GivingUpDropsTheRequestsInProgress) {
  m_chat.assistStates = {{HWND{1}, 2}, {HWND{2}, 3}, {HWND{3}, 5}};
  EndRemoteAssistanceRequests(m_windows);
  // Window 1 drops from 2 to -1, window 2 keeps 3 because several people take part, and window 3
  // keeps its finished 5.
  EXPECT_EQ(m_chat.assistStates, (std::map<HWND, int>{{HWND{1}, -1}, {HWND{2}, 3}, {HWND{3}, 5}}));
  EXPECT_FALSE(IsRemoteAssistanceRunning(m_windows));
}

}  // namespace
