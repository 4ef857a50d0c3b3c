#pragma once
// A public group's window keeping up with its group: the group record refreshed (owner,
// administrators, members), renamed, members joining and leaving, ownership and administrator
// rights changing, the group dismissed or left; the group-settings button and its menu; and the
// member commands of its owner and administrators, which the public-group pane carries out and
// answers with a refresh. Membership is tested against sets of ids, so a large group refreshes in
// linear time. Owned by the window (std::unique_ptr). UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "ChatMenus.h"

class CExControl;
class ChatConversation;
class ChatGroupTransfers;
class ChatParticipants;
class QWidget;
struct PublicGroupInfo;

class ChatPublicGroup {
 public:
  // What the group asks of its window.
  struct WindowCalls {
    // The participants tree brought in line with the member ids, and the caption.
    std::function<void()> fillMemberTree;
    std::function<void()> updateTitle;
    std::function<void()> showAndActivate;
    // The group-settings button (element 27), null before the window's elements are made.
    std::function<CExControl*()> settingsButton;
    // The window closes without asking.
    std::function<void()> closeWindow;
  };
  // window: the menu's owner, which takes its command.
  ChatPublicGroup(QWidget& window, ChatConversation& chat, ChatParticipants& participants,
                  ChatGroupTransfers& groupTransfers, WindowCalls calls);

  // The user's level in the public group: 1 owner, 2 administrator, 3 member.
  int OwnGroupLevel() const;
  // The group record (by its server id) refreshes owner, administrators and members.
  void RefreshGroupInfo(const PublicGroupInfo& info);
  // A non-empty name becomes the group's; the participants and title are rebuilt, and a window
  // the user had left comes back.
  void OnGroupRenamed(const QString& name);
  // Members joined: the ids not in the member list yet are added.
  void OnGroupMembersChanged(const std::vector<std::int32_t>& ids);
  void OnMemberRemoved(std::int32_t id);
  void OnOwnerTransferred(std::int32_t id);
  void OnAdminRevoked(std::int32_t id);
  void OnAdminGranted(std::int32_t id);
  // The group-settings button, shown and enabled for the owner and the administrators.
  void SetGroupAdminButton();
  // The group-settings button's click for the owner and the administrators: its main part adds
  // members to the group, its right-most 15 pixels open the group menu; a member's click does
  // nothing.
  void OnGroupSettingsButton();
  // The group was dismissed or left: the window closes without asking.
  void CloseForGroupGone();
  // A member command of the group menu on the selected participant, through the pane; false
  // when it was not carried out.
  bool RunGroupMemberCommand(ChatMenus::Command command);
  // Asks the public-group pane to invite people into the group; false without the pane.
  bool InviteToGroup();

 private:
  // The participants tree and the group-settings button after a level changed.
  void RefreshMemberLevels();

  QWidget& m_window;
  ChatConversation& m_chat;
  ChatParticipants& m_participants;
  ChatGroupTransfers& m_groupTransfers;
  WindowCalls m_calls;
};
