#pragma once
// The command numbers that the main window's menus, the tray menu, the search box's send menu,
// the create menu and the contact panes' menus send to the main window (WM_COMMAND, low word).

#include "WinTypes.h"

namespace MainCommand {

inline constexpr UINT kHelpKey = 57670;  // F1 through the framework
// Presence: the status menu and the tray menu.
inline constexpr UINT kOnline = 32777;
inline constexpr UINT kAway = 32975;
inline constexpr UINT kOffline = 32998;
// The main menu and the tray menu.
inline constexpr UINT kExit = 32990;
inline constexpr UINT kExitFromTray = 32996;
inline constexpr UINT kChangeAccount = 32993;
inline constexpr UINT kMoreAccounts = 32992;
inline constexpr UINT kShowMainWindow = 32997;
inline constexpr UINT kPersonalSetupFromAvatar = 32792;
inline constexpr UINT kSystemSetupFromAvatar = 32793;
inline constexpr UINT kMessageManager = 32814;
inline constexpr UINT kMessageBox = 32815;
inline constexpr UINT kSystemSetup = 32817;
inline constexpr UINT kPersonalSetup = 32818;
inline constexpr UINT kHelpCentre = 32819;
inline constexpr UINT kCheckUpdate = 32821;
inline constexpr UINT kAbout = 32822;
// The search box's send menu.
inline constexpr UINT kBroadcastToEntered = 32971;
inline constexpr UINT kSendFileToEntered = 32973;
inline constexpr UINT kChatWithEntered = 32974;
// The view menu and the contact panes' menus.
inline constexpr UINT kLargeAvatars = 34001;
inline constexpr UINT kSmallAvatars = 34002;
inline constexpr UINT kOrganisationTree = 34003;
inline constexpr UINT kCustomGroups = 34004;
inline constexpr UINT kRefreshContacts = 34005;
inline constexpr UINT kAddContactGroup = 35051;
inline constexpr UINT kAddContact = 35052;
inline constexpr UINT kOrderFriendGroups = 35055;
// The create menu.
inline constexpr UINT kCreatePublicGroup = 55501;
inline constexpr UINT kCreateFriendGroup = 55502;

}  // namespace MainCommand
