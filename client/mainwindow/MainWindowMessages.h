#pragma once
// The main window's own messages, and the numbers of messages it takes whose senders (incoming
// events, the feed) declare them when they are built. The messages the connection declares are
// in ConnectionMessages.h, the transfer threads' in TransferMessages.h and the feed's answers in
// FeedAnswers.h.

#include <QString>

#include "Msg.h"
#include "WinTypes.h"

// Accepted and ignored (the skin reload of another instance in its ignored form among them).
inline constexpr UINT kMsgIgnoredSkinReload = WM_USER + 2003;  // 3027
inline constexpr UINT kMsgIgnored2052 = WM_USER + 2052;        // 3076
inline constexpr UINT kMsgIgnored2054 = WM_USER + 2054;        // 3078
inline constexpr UINT kMsgIgnored2131 = WM_USER + 2131;        // 3155
// Another instance asks every window to read the chosen skin again.
inline constexpr UINT kMsgReloadSkin = WM_USER + 2005;  // 3029
// The skin chooser's choice: the skin's folder name.
inline constexpr Msg<QString> kMsgSkinChosen{WM_USER + 2040};  // 3064
// Incoming events.
// The broadcast window's notice that the restrictions refused recipients: the refusal text.
inline constexpr Msg<QString> kMsgSendRefusedNotice{WM_USER + 2068};  // 3092
inline constexpr UINT kMsgUnreadCount = WM_USER + 2101;               // 3125
// The feed's pages and list queries (the answers and keys are declared by the feed).
inline constexpr UINT kMsgFeedClick = WM_USER + 2120;         // 3144
inline constexpr UINT kMsgFeedPersonalPage = WM_USER + 2121;  // 3145
inline constexpr UINT kMsgFeedItem = WM_USER + 2122;          // 3146
inline constexpr UINT kMsgFeedLike = WM_USER + 2123;          // 3147
inline constexpr UINT kMsgFeedDelete = WM_USER + 2124;        // 3148
inline constexpr UINT kMsgFeedComments = WM_USER + 2126;      // 3150
inline constexpr UINT kMsgFeedListQuery = WM_USER + 2127;     // 3151
inline constexpr UINT kMsgFeedQueryStart = WM_USER + 2133;    // 3157
inline constexpr UINT kMsgFeedOwnPage = WM_USER + 2139;       // 3163
