#pragma once
// The people of a conversation window: the participants and their tree (group windows) or the
// peer's user card (one-to-one and visitor windows), the participants' menus, the members of
// multi-person conversations, a public group's window keeping up with its group, the window
// following its contacts' presence, the conversation's picture and the block-tips button.
// Owned by the window (std::unique_ptr); the parts that follow the files and the remote
// assistance join once the window has made those (Follow). UI thread.

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ExControl.h"
#include "contactviews/panes/PaneMenu.h"
#include "contactviews/trees/ContactListPictures.h"

class COwnerDrawTree;
class CRichEditCtrlEx;
class CUserInfoDlg;
class CUserList;
class CWnd;
class ChatConversation;
class ChatFileCards;
class ChatGroupTransfers;
class ChatMemberTree;
class ChatMembership;
class ChatParticipantMenus;
class ChatParticipants;
class ChatPresence;
class ChatPublicGroup;
class ChatRemoteAssist;

class ChatPeople {
 public:
  // What the people ask of their window.
  struct WindowCalls {
    std::function<bool()> signedIn;
    std::function<void()> updateTitle;
    std::function<void()> showAndActivate;
    // The window's elements (buttons, the picture) by id; null when absent.
    std::function<CExControl*(int id)> element;
    // A refusal or result as a notice line; a notice line in the notice look.
    std::function<void(const QString& text)> notice;
    std::function<void(const QString& line)> line;
    std::function<CRichEditCtrlEx*()> input;
    // The window closes without any question.
    std::function<void()> closeWindow;
    // The menu a right click in the participants list opens.
    std::function<std::optional<PaneMenu>()> participantMenuHere;
    // The transfers of both lists with the person stop.
    std::function<void(std::uint32_t userId)> stopTransfersWith;
    std::function<void()> repaintCaption;
    std::function<void()> layoutControls;
  };
  ChatPeople(CWnd& window, ChatConversation& chat, WindowCalls calls);
  ~ChatPeople();

  // The presence and the public group, which follow the window's file cards, group transfers
  // and remote assistance.
  void Follow(ChatFileCards& fileCards, ChatGroupTransfers& groupTransfers,
              ChatRemoteAssist& remoteAssist);
  // Makes the participants list (group windows) or the user card (other windows).
  void Make();
  void Place(const QRect& memberTree, const QRect& userCard);
  // The participants tree or the peer's picture and card, as the window first shows them.
  void ShowPeople();
  // The multi-person and group admin rights and the block-tips button, as the window opens.
  void ApplyRights();

  ChatParticipants& Participants() { return *m_participants; }
  const ChatParticipants& Participants() const { return *m_participants; }
  // The participants' menus and their commands (ChatParticipantMenus).
  ChatParticipantMenus& ParticipantMenus() { return *m_participantMenus; }
  // The members of multi-person conversations (ChatMembership).
  ChatMembership& Membership() { return *m_membership; }
  // A public group's window keeping up with its group (ChatPublicGroup).
  ChatPublicGroup& PublicGroup() { return *m_publicGroup; }
  const ChatPublicGroup& PublicGroup() const { return *m_publicGroup; }
  // The window following its contacts' presence (ChatPresence).
  ChatPresence& Presence() { return *m_presence; }
  CUserList* MemberList() const { return m_memberList; }
  const ChatMemberTree* MemberTree() const;
  // The user card of a one-to-one or visitor window's right panel (null in group windows).
  CUserInfoDlg* UserCard() const { return m_userCard; }
  // The picture of the conversation (element 26) and the window icon.
  const QImage& Picture() const { return m_picture; }

  // One-to-one and visitor windows: the peer's picture (grey while the peer cannot be reached),
  // the send-file button and the window icon follow the peer's record.
  void RefreshParticipants();
  // Group windows: the participants tree brought in line with the member ids in place (the
  // items of people who stay are kept), in presence order.
  void FillMemberTree();
  // The block-tips button: refresh only shows whether the person or public group is muted;
  // otherwise, signed in, the user confirms and the mute changes here and on the server.
  void ToggleBlockTips(bool refresh);
  // The stranger state.
  // 1: the one-to-one peer is no friend (the toolbar offers "加好友"); 0: a friend.
  void SetStrangerState(int state);
  // A participant was double-clicked in the list: the conversation with him opens, unless it
  // is the user; nothing for another list.
  void OnParticipantDblClick(const COwnerDrawTree* list);

 private:
  // What the block-tips button mutes: kind 1 a public group's number, kind 0 the peer; none
  // in a multi-person session.
  struct TipsTarget {
    bool group = false;
    std::uint32_t id = 0;
  };
  std::optional<TipsTarget> BlockTipsTarget() const;
  // Group windows: the group's picture from the program folder.
  void LoadGroupPicture();
  void ShowPicture(const QImage& picture);

  CWnd& m_window;
  ChatConversation& m_chat;
  WindowCalls m_calls;
  ContactListPictures m_listPictures;
  QImage m_picture;
  CUserList* m_memberList = nullptr;   // group windows
  CUserInfoDlg* m_userCard = nullptr;  // one-to-one and visitor windows
  std::unique_ptr<ChatParticipants> m_participants;
  std::unique_ptr<ChatParticipantMenus> m_participantMenus;
  std::unique_ptr<ChatMembership> m_membership;
  std::unique_ptr<ChatPresence> m_presence;
  std::unique_ptr<ChatPublicGroup> m_publicGroup;
};
