/*
 * Looks through the open conversation windows and reads or resets their remote-assistance state.
 * Both public functions share one walk, and the callback's result steers it: the check stops at
 * the first window that qualifies, while the ending returns false each time so that the walk
 * reaches the remaining windows too.
 */
#include "RemoteAssistance.h"

#include <functional>

#include "ChatDlgCalls.h"
#include "ChatWindows.h"

namespace {

// Lies outside the range InProgress accepts, so a dropped request no longer counts as running.
constexpr int kNoAssistance = -1;

bool InProgress(int state) {
  return state >= 0 && state <= 4;
}

// Calls visit with each live one-to-one conversation window until it returns true.
bool AnySingleChatWindow(const ChatWindows& windows, const std::function<bool(HWND)>& visit) {
  ChatDlgCalls& chats = ChatDlgCalls::Current();
  for (const ChatWindowEntry& entry : windows.Entries()) {
    if (entry.kind != 0) continue;
    const std::optional<ChatDlgFacts> facts = chats.DescribeChatDlg(entry.window);
    if (facts && !facts->multiPerson && visit(entry.window)) return true;
  }
  return false;
}

}  // namespace

bool IsRemoteAssistanceRunning(const ChatWindows& windows) {
  return AnySingleChatWindow(windows, [](HWND window) {
    ChatDlgCalls& chats = ChatDlgCalls::Current();
    return chats.RemoteAssistancePanelOpen(window) ||
           InProgress(chats.RemoteAssistanceState(window));
  });
}

void EndRemoteAssistanceRequests(const ChatWindows& windows) {
  AnySingleChatWindow(windows, [](HWND window) {
    ChatDlgCalls& chats = ChatDlgCalls::Current();
    // A window whose panel is open but whose state is outside 0 to 4 is left alone.
    if (InProgress(chats.RemoteAssistanceState(window)))
      chats.SetRemoteAssistanceState(window, kNoAssistance);
    return false;
  });
}
