#pragma once
// The conversation window's participant menus as tables, built from what the window knows
// (the user's and the member's level in a public group, sign-in, presence, the voice panel),
// and the window's command ids: which action an id of a menu stands for, the ids of the
// transfer tree, the add-to-contact-group items 41041 + index, and the ids left to the base.

#include <QRect>

#include <cstddef>
#include <vector>

#include "WinTypes.h"
#include "contactviews/panes/PaneMenu.h"

namespace ChatMenus {

// Member levels of a public group.
inline constexpr int kOwner = 1;
inline constexpr int kAdministrator = 2;
inline constexpr int kMember = 3;

// The menu of a member of a public group (a right click on the member's row).
struct GroupMemberFacts {
  int userLevel = kMember;
  int memberLevel = kMember;
  bool signedIn = true;
  // The offline-file server is known, or the member is online: the items stay usable.
  bool sessionReady = true;
  bool memberOnline = true;
  // The user started the window's voice panel.
  bool voiceHost = false;
  // The member is neither a friend nor a visitor: "加为联系人" is offered.
  bool offerAddContact = false;
};
PaneMenu GroupMemberMenu(const GroupMemberFacts& facts);

// The menu of one participant of a multi-person conversation.
struct ParticipantFacts {
  // The participant can receive files: online, or the offline-file server is known.
  bool canReceiveFiles = true;
  // The conversation has no log row and no transfer yet, so the participant can be removed.
  bool removable = false;
  bool voiceHost = false;
};
PaneMenu ParticipantMenu(const ParticipantFacts& facts);

// The menu of several selected participants.
PaneMenu SelectionMenu();

// The add-to menu of the toolbar: the user's contact groups by name (an "&" shown as itself)
// as the commands 41041 + index in the popup "联系组", a separator and "联系组向导" (40040);
// without contact groups only the wizard. Greyed while the user is not signed in.
PaneMenu AddToMenu(const std::vector<QString>& contactGroups, bool signedIn);

// The send-key arrow's menu: "按Enter键发送" (40001) and "按Ctrl+Enter键发送" (40002), the one
// of the setting checked (1 Enter sends, 2 Ctrl+Enter sends).
PaneMenu SendKeyMenu(int sendKey);

// The group-settings button's menu of the owner ("添加群成员", "查看群资料", "解散群") or of an
// administrator ("添加群成员", "查看群资料", "退出该群"); a member gets none.
PaneMenu GroupSettingsMenu(int userLevel);

// The voice and capture buttons are split buttons: their right-most pixels open a menu.
inline constexpr int kVoiceMenuZone = 19;
inline constexpr int kCaptureMenuZone = 14;
inline constexpr int kGroupSettingsMenuZone = 15;
// Whether a click at x (client coordinates) falls in the button's right-most zone pixels.
bool InMenuZone(const QRect& button, int x, int zone);
// The voice menu: "语音会话", "多人语音" (one-to-one windows only, greyed for a stranger) and
// "语音设置".
PaneMenu VoiceMenu(bool groupWindow, bool stranger);
// The remote-assistance menu: "申请控制对方电脑" and "邀请对方远程协助".
PaneMenu RemoteAssistMenu();

// What the capture menu shows: the capture hot key (on or off, its default or the user's
// key) and whether the window hides while capturing.
struct CaptureMenuFacts {
  bool hotKeysOn = true;
  bool defaultKey = true;
  QString userKey;
  bool hideWindow = false;
};
// The capture button's menu: the capture item "截图" with the capture hot key, then
// "截图时隐藏当前窗口", checked while the window hides.
PaneMenu CaptureMenu(const CaptureMenuFacts& facts);
// The most people "多人语音" takes besides the user.
inline constexpr std::size_t kMaxVoicePeople = 199;

// What a command id of the window does.
enum class Command {
  Base,  // not the window's: the base handling
  SendWithEnter,
  SendWithCtrlEnter,
  Nothing,
  ChatWith,
  SendFileTo,
  MailTo,
  HistoryOf,
  CardOf,
  RemoveParticipant,
  GroupData,
  DismissGroup,
  QuitGroup,
  InviteToGroup,
  SendFiles,
  SendFolder,
  SendOfflineFiles,
  History,
  MessageManager,
  ChatWithSelected,
  SendFilesToSelected,
  MailToSelected,
  BroadcastToSelected,
  NewContactGroup,
  AddToContactGroup,
  RemoveMember,
  TransferOwner,
  RevokeAdmin,
  GrantAdmin,
  Voice,
  VoiceMeeting,
  VoiceSettings,
  InviteToVoice,
  RequestRemoteControl,
  InviteRemoteAssist,
  Capture,
  ToggleHideOnCapture,
  AddContact,
  TransferTree,
};

struct CommandChoice {
  Command command = Command::Base;
  // The contact group's index for AddToContactGroup; -1 otherwise.
  int index = -1;
  bool operator==(const CommandChoice&) const = default;
};

// The first add-to-contact-group id; the item at index i carries this id + i.
inline constexpr UINT kFirstContactGroupCommand = 41041;

// The action of id, given how many contact groups the add-to menu listed.
CommandChoice ResolveCommand(UINT id, std::size_t contactGroups);

}  // namespace ChatMenus
