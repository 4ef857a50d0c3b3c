/*
 * Passes presence changes and new contact lists on to the chat windows through two call
 * interfaces: ChatDlgCalls describes the conversation a window holds, and ChatRefreshCalls carries
 * out the work. Entries without a description are skipped, so the list may name windows that are
 * gone. The updates that depend on the peer's record go through RefreshPersonWindow, which looks
 * the peer up in the store.
 */
#include "ChatWindowRefresh.h"

#include "ChatDlgCalls.h"
#include "ContactStore.h"

namespace {

// A one-to-one window: the visitor reply tools, then the shown or hidden window's refresh.
void RefreshPersonWindow(HWND window, CContactStore& store, std::int32_t peerId, bool userOnline) {
  ChatRefreshCalls& calls = ChatRefreshCalls::Current();
  ContactInfo peer;
  store.GetContactInfo(peerId, peer, false);
  if (peer.m_bIsVisitor) calls.SetReplyTools(window, userOnline && peer.m_bVisitorSessionOpen);
  if (calls.WasShown(window)) {
    calls.RefreshParticipants(window);
  } else {
    // A peer offline on the computer but reachable by phone gives false, true.
    calls.ForgetOfflinePeer(window, peer.m_nState == 0 && peer.m_nPhoneState == 0,
                            peer.m_nState == 0);
  }
}

}  // namespace

void UpdateChatWindowsForContact(const std::vector<ChatWindowEntry>& windows, CContactStore& store,
                                 std::int32_t contactId, bool userOnline) {
  ChatRefreshCalls& calls = ChatRefreshCalls::Current();
  for (const ChatWindowEntry& entry : windows) {
    const auto facts = ChatDlgCalls::Current().DescribeChatDlg(entry.window);
    if (!facts) continue;
    if (!userOnline) calls.ClearPeerOnline(entry.window);
    // Group windows get this too, whoever the contact is; only the one-to-one window with this
    // contact goes on to the fuller refresh below.
    calls.ApplyPeerPresence(entry.window, contactId);
    if (!facts->multiPerson && facts->peerId == contactId) {
      RefreshPersonWindow(entry.window, store, contactId, userOnline);
    }
  }
}

void RefreshPersonChatWindows(const std::vector<ChatWindowEntry>& windows) {
  ChatRefreshCalls& calls = ChatRefreshCalls::Current();
  for (const ChatWindowEntry& entry : windows) {
    const auto facts = ChatDlgCalls::Current().DescribeChatDlg(entry.window);
    // Unlike RefreshPersonWindow, this leaves windows that were never shown alone and reads
    // nothing from the store.
    if (facts && !facts->multiPerson && calls.WasShown(entry.window)) {
      calls.RefreshParticipants(entry.window);
    }
  }
}

void RefreshOpenChatWindows(const std::vector<ChatWindowEntry>& windows, CContactStore& store,
                            bool userOnline) {
  ChatRefreshCalls& calls = ChatRefreshCalls::Current();
  for (const ChatWindowEntry& entry : windows) {
    const auto facts = ChatDlgCalls::Current().DescribeChatDlg(entry.window);
    if (!facts) continue;
    if (!userOnline) calls.ClearPeerOnline(entry.window);
    if (!facts->multiPerson) {
      RefreshPersonWindow(entry.window, store, facts->peerId, userOnline);
    } else if (calls.WasShown(entry.window)) {
      calls.RefreshGroupWindow(entry.window);
    }
  }
}
