/*
 * Turns presence changes into repaints of what is on screen: the panes, the avatars, the
 * conversation windows and the message box list. The main window and the message box window are
 * looked up on each call, and a missing one makes the request do nothing. Conversation windows are
 * reached through one walk that passes over those not shown yet.
 */
#include "MainWindowPresenceHost.h"

#include "AvatarCache.h"
#include "ChatWindowRefresh.h"
#include "ChatWindows.h"
#include "ContactPaneCalls.h"
#include "KivDlg.h"
#include "MainWindowDesktop.h"
#include "MessageBoxExDlg.h"
#include "MessageBoxWindowHolder.h"
#include "MsgBoxListEx.h"
#include "OwnPresence.h"

namespace {

// Each conversation window of the main window that has been shown, with what it is.
template <typename Visit>
void ForEachShownWindow(Visit visit) {
  CKivDlg* window = CKivDlg::Instance();
  if (!window) return;
  for (const ChatWindowEntry& entry : window->OpenChatWindows().Entries()) {
    const auto facts = ChatDlgCalls::Current().DescribeChatDlg(entry.window);
    // A window that gives no description is skipped too, so visit can rely on the facts it is
    // handed.
    if (facts && ChatRefreshCalls::Current().WasShown(entry.window)) visit(entry.window, *facts);
  }
}

}  // namespace

void MainWindowPresenceHost::RepaintCurrentPane() {
  if (CKivDlg* window = CKivDlg::Instance()) window->Panes().RepaintCurrentPane();
}

void MainWindowPresenceHost::RepaintRecentPane() {
  ContactPaneCalls::Current().RepaintRecentList();
}

void MainWindowPresenceHost::ReloadAvatar(std::int32_t contactId, bool own) {
  AvatarCache& cache = AvatarCache::Instance();
  // Only an avatar the cache already holds is fetched again; for other contacts the cache is left
  // as it is.
  if (cache.Contains(contactId)) cache.Picture(contactId, true);
  if (CKivDlg* window = CKivDlg::Instance(); window && own)
    window->Desktop().OwnPresence().UpdateOwnAvatar();
}

void MainWindowPresenceHost::RefreshPersonWindows(std::int32_t contactId) {
  ForEachShownWindow([contactId](HWND window, const ChatDlgFacts& facts) {
    // Id 0 stands for everybody: 0 refreshes every shown one-to-one window, 15 only the one whose
    // peer is 15. Multi-person windows are left to RepaintChatParticipants.
    if (!facts.multiPerson && (contactId == 0 || facts.peerId == contactId))
      ChatRefreshCalls::Current().RefreshParticipants(window);
  });
}

void MainWindowPresenceHost::RepaintMessageBoxList() {
  // A Qt scroll area draws its content on the viewport, so the update must go there and not to the
  // list widget itself.
  if (CMessageBoxExDlg* window = m_box.Window()) window->RecentList().viewport()->update();
}

void MainWindowPresenceHost::RepaintChatParticipants() {
  ForEachShownWindow([](HWND window, const ChatDlgFacts&) {
    ChatRefreshCalls::Current().RefreshParticipants(window);
  });
}
