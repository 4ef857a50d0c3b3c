#pragma once
// The menu commands of a conversation window: which participant menu the selection asks for (a
// public group's member menu by the user's and the member's level), the send-key menu, and what
// each command id of the window's menus does, carried out by the part it belongs to; the
// participants' own commands go to their menus (ChatParticipantMenus). Ids the window does not
// know go back to the window's base. Owned by the window (std::unique_ptr). UI thread.

#include <cstdint>
#include <functional>
#include <optional>

#include "WinTypes.h"
#include "contactviews/panes/PaneMenu.h"

class ChatConversation;
class ChatFiles;
class ChatParticipantMenus;
class ChatParticipants;
class ChatPictures;
class ChatPublicGroup;
class ChatRemoteAssist;
class ChatRightTabs;
class ChatVoiceCall;

class ChatCommands {
 public:
  // What the commands ask of their window.
  struct WindowCalls {
    std::function<bool()> signedIn;
    // Whether the window has a participants list (group windows).
    std::function<bool()> hasMemberList;
    // The participants tree and the caption after a participant left.
    std::function<void()> fillMemberTree;
    std::function<void()> updateTitle;
  };
  ChatCommands(ChatConversation& chat, const ChatParticipants& participants,
               ChatParticipantMenus& participantMenus, ChatPublicGroup& publicGroup,
               ChatRightTabs& rightTabs, ChatPictures& pictures, ChatFiles& files,
               ChatVoiceCall& voiceCall, ChatRemoteAssist& remoteAssist, WindowCalls calls);

  // A command id of the window's menus; false for an id that is not the window's.
  bool OnCommand(UINT id);
  // The menu a right click in the participants list opens: several selected, one member of a
  // public group, or one participant; nothing for no person or the user.
  std::optional<PaneMenu> ParticipantMenuHere();

 private:
  // The conversation's multilog row, looked up while unknown; -1 when it has none.
  std::int32_t CacheMultiLogId();
  // A participant leaves a multi-person conversation that has not started yet.
  void RemoveSelectedParticipant();

  ChatConversation& m_chat;
  const ChatParticipants& m_participants;
  ChatParticipantMenus& m_participantMenus;
  ChatPublicGroup& m_publicGroup;
  ChatRightTabs& m_rightTabs;
  ChatPictures& m_pictures;
  ChatFiles& m_files;
  ChatVoiceCall& m_voiceCall;
  ChatRemoteAssist& m_remoteAssist;
  WindowCalls m_calls;
};
