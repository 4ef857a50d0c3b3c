#pragma once
// The members of a multi-person conversation window: inviting people from the window (the
// participants button, contacts dropped on it, the offer when there is no receiver), the join
// and leave notices the server sends for every change, the stored partner list of the
// conversation's log row, and the tools that the user's own leave freezes until a join brings
// him back. Membership is tested against a set of the member ids, so a large conversation is
// checked in linear time. Owned by the window (std::unique_ptr). UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CExControl;
class CRichEditCtrlEx;
class ChatConversation;
class QWidget;

class ChatMembership {
 public:
  // What the members ask of their window.
  struct WindowCalls {
    // A refusal as a notice line, the input focused.
    std::function<void(const QString& text)> notice;
    // A notice line at the end of the message view.
    std::function<void(const QString& line)> line;
    std::function<bool()> signedIn;
    // The participants tree brought in line with the member ids, and the caption.
    std::function<void()> fillMemberTree;
    std::function<void()> updateTitle;
    std::function<void()> showAndActivate;
    // A public group's invitation through its pane.
    std::function<void()> inviteToGroup;
    // An element of the window (null while not made) and its input box (null before it is made).
    std::function<CExControl*(int id)> element;
    std::function<CRichEditCtrlEx*()> input;
  };
  // window: the parent of the questions, raised after an invitation by a drop.
  ChatMembership(QWidget& window, ChatConversation& chat, WindowCalls calls);

  // The participants button: the contact picker with the current participants chosen; a
  // multi-person conversation invites whoever is new, another window starts a new one.
  void InviteToMultiChat();
  // A group or multi-person window without receivers asks "当前无接收者，是否邀请会话人？"; a
  // yes invites people: into the group (its pane's invitation) or the conversation (the
  // participants button). The input then takes the focus.
  void OfferInvitation(int buttons);
  // Contacts dropped on the window. A one-to-one window whose peer is a friend gives the ids of
  // a new conversation in added (the peer last) and true; a multi-person window invites the
  // new ones itself and gives false.
  bool AddDroppedMembers(const std::vector<std::int32_t>& candidates,
                         std::vector<std::int32_t>& added);
  // The server's join notice (ids comma-separated) and leave notice, shown, logged and applied
  // to the member list; kept in order while the window was never shown.
  void OnMemberJoined(const QString& idsText, std::int64_t time);
  void OnMemberLeft(std::int32_t memberId, std::int64_t time);
  // The whole member-id list (creator, chat id, members), as when the user is brought back.
  void SetMembers(std::vector<std::int32_t> memberIds);
  // The multi-person tools and the input follow whether the user left the conversation.
  void ApplyMultiChatRights();

 private:
  // Invitations: the account may send and the user is signed in (else a notice); the present
  // people (members, then the user); the request 21 and the join it makes.
  bool CanInvite();
  std::vector<std::int32_t> InvitationPresent() const;
  void Invite(const std::vector<std::int32_t>& added, const QString& joinedText);
  // A member joining or leaving: a line in the view shown, or queued for the view still to be
  // made, and in the conversation's log.
  void ShowMembershipNotice(const QString& text, std::int64_t time);

  QWidget& m_window;
  ChatConversation& m_chat;
  WindowCalls m_calls;
};
