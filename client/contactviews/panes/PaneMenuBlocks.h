#pragma once
// The item blocks the contact panes' right-click menus are made of, and the command ids of
// the panes' menus. Texts are those the user sees.

#include <QString>

#include <optional>
#include <vector>

#include "contactviews/panes/PaneMenu.h"

namespace PaneCommand {
inline constexpr UINT kLargeAvatars = 34001;
inline constexpr UINT kSmallAvatars = 34002;
inline constexpr UINT kOrganisationView = 34003;
inline constexpr UINT kCustomGrouping = 34004;
inline constexpr UINT kRefreshContacts = 34005;
inline constexpr UINT kMessage = 35001;
inline constexpr UINT kFile = 35002;
inline constexpr UINT kMail = 35003;
inline constexpr UINT kBroadcast = 35004;
inline constexpr UINT kPersonalSetup = 35005;
inline constexpr UINT kSystemSetup = 35006;
inline constexpr UINT kHistory = 35007;
inline constexpr UINT kProfile = 35008;
inline constexpr UINT kRemoveFromContactGroup = 35009;
inline constexpr UINT kRenameContactGroup = 35010;
inline constexpr UINT kDeleteContactGroup = 35011;
inline constexpr UINT kAddToContactGroup = 35012;
inline constexpr UINT kOrderContactGroups = 35013;
inline constexpr UINT kTransferVisitor = 35017;
inline constexpr UINT kVisitorRemark = 35018;
inline constexpr UINT kCloseVisitorSession = 35019;
inline constexpr UINT kAddGroupMembers = 35026;
inline constexpr UINT kGroupData = 35027;
inline constexpr UINT kDismissGroup = 35030;
inline constexpr UINT kQuitGroup = 35031;
inline constexpr UINT kRemoveGroupMember = 35032;
inline constexpr UINT kTransferMaster = 35033;
inline constexpr UINT kRevokeAdmin = 35034;
inline constexpr UINT kGrantAdmin = 35035;
inline constexpr UINT kBlockTips = 35036;
inline constexpr UINT kUnblockTips = 35037;
inline constexpr UINT kRemoveFromRecent = 35038;
inline constexpr UINT kNewFriendGroup = 35051;
inline constexpr UINT kFindContact = 35052;
inline constexpr UINT kRenameFriendGroup = 35053;
inline constexpr UINT kDeleteFriendGroup = 35054;
inline constexpr UINT kOrderFriendGroups = 35055;
// 35060 + i: move the contact to friend group i of the last move sub-menu.
inline constexpr UINT kMoveToFriendGroup = 35060;
inline constexpr UINT kLastMoveToFriendGroup = 49999;
}  // namespace PaneCommand

// The user's own item: personal profile and system settings.
PaneMenu OwnItemMenu();
// Message, file and broadcast to the selection; all greyed for an empty department.
PaneMenu GroupSendBlock(bool greyed = false);

// What the person block shows.
struct PersonBlockOptions {
  // The friend groups a contact may move to, in order (custom grouping only); each "&" is
  // doubled in the menu.
  std::optional<std::vector<QString>> moveGroups;
  bool fileGreyed = false;
  // The message-tip item (organisation and friends panes): none, "接收消息提示" when the
  // contact's tips are blocked, else "屏蔽消息提示"; greyed while the user is offline.
  bool tipItem = false;
  bool tipsBlocked = false;
  bool tipGreyed = false;
};
PaneMenu PersonBlock(const PersonBlockOptions& options);
// The avatar display sub-menu (large or small avatars checked).
PaneMenuItem AvatarDisplayMenu(bool largeAvatars);
// The list display sub-menu (organisation structure or custom grouping checked).
PaneMenuItem ListDisplayMenu(int showType);
// A menu text with each "&" doubled.
QString EscapeMenuText(const QString& text);
