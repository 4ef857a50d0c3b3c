#pragma once
// A conversation window following the presence of its contacts: a shown window refreshes its
// participants (a group window moves the one row of the contact), the receiver pictures of its
// transfer tree and the transfers of a contact who went offline, enables its shake and
// remote-assistance buttons by presence and ends a remote assistance whose side went offline; a
// window never shown ends the waiting file items of a partner who went offline. Owned by the
// window (std::unique_ptr). UI thread.

#include <cstdint>
#include <functional>
#include <map>

class ChatConversation;
class ChatFileCards;
class ChatGroupTransfers;
class ChatParticipants;
class ChatRemoteAssist;

class ChatPresence {
 public:
  // What the presence asks of its window.
  struct WindowCalls {
    std::function<bool()> signedIn;
    // One-to-one and visitor windows: the peer's picture, buttons and icon follow the records.
    std::function<void()> refreshParticipants;
    std::function<void()> updateTitle;
    // The transfers of both lists with the person stop.
    std::function<void(std::uint32_t userId)> stopTransfersWith;
    // A tool of the window (the shake or the remote-assistance button) turned on or off.
    std::function<void(int id, bool enabled)> enableTool;
  };
  ChatPresence(const ChatConversation& chat, ChatParticipants& participants,
               ChatFileCards& fileCards, ChatGroupTransfers& groupTransfers,
               ChatRemoteAssist& remoteAssist, WindowCalls calls);

  // The presence of each participant as the window sees it now.
  void RememberPresences();
  // A contact's presence changed in the contact cache.
  void OnContactPresenceChanged(std::int32_t contactId);
  // One-to-one windows: the shake and remote-assistance buttons follow the presences.
  void ApplyPeerTools();
  // The user went offline: the tools that need the peer online (shake, remote assistance) off.
  void ClearPeerOnline();

 private:
  const ChatConversation& m_chat;
  ChatParticipants& m_participants;
  ChatFileCards& m_fileCards;
  ChatGroupTransfers& m_groupTransfers;
  ChatRemoteAssist& m_remoteAssist;
  WindowCalls m_calls;
  // The presence of each participant as the window last saw it.
  std::map<std::int32_t, int> m_knownPresence;
};
