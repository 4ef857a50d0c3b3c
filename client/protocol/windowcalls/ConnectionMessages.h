#pragma once
// The window messages that the connection threads post upward, and the heap records some of
// them carry. Every heap object is created with new by the poster and owned by the window
// that receives it (which takes it into a std::unique_ptr on the first line of its handler).

#include <QString>

#include <cstdint>
#include <vector>

#include "WinTypes.h"

// To the login window (the main window on a re-login).
inline constexpr UINT kMsgSignInFailed = WM_USER + 2029;     // 3053: wparam code, lparam QString*
inline constexpr UINT kMsgSignInSucceeded = WM_USER + 2030;  // 3054: 0, 0
inline constexpr UINT kMsgQrCodeState = WM_USER + 2105;      // 3129: wparam state, lparam QString*
inline constexpr UINT kMsgQrCodeConfirmed = WM_USER + 2106;  // 3130: 0, lparam PacketCopy*
// To the main window.
inline constexpr UINT kMsgForcedOffline = WM_USER + 2031;     // 3055: 0, lparam QString*
inline constexpr UINT kMsgReceivedMessage = WM_USER + 2038;   // 3062
inline constexpr UINT kMsgUnsentMessage = WM_USER + 2098;     // 3122: 0, ReceivedMessage*
inline constexpr UINT kMsgConnectionLost = WM_USER + 2039;    // 3063: 0, 0
inline constexpr UINT kMsgServerNotice = WM_USER + 2071;      // 3095: wparam sub-code
inline constexpr UINT kMsgShowTip = WM_USER + 2076;           // 3100: QString* title, QString* text
inline constexpr UINT kMsgResync = WM_USER + 2093;            // 3117: 0, 0
inline constexpr UINT kMsgAccountDeleted = WM_USER + 2094;    // 3118: 0, 0
inline constexpr UINT kMsgGroupPacket = WM_USER + 2099;       // 3123: command, PacketCopy*
// 3124: command (237, 238, 239, 242), PacketCopy* of a stored verification message of one's own.
inline constexpr UINT kMsgGroupPacketQuiet = WM_USER + 2100;
inline constexpr UINT kMsgSyncResult = WM_USER + 2107;        // 3131: command, PacketCopy*
inline constexpr UINT kMsgFriendPacket = WM_USER + 2108;      // 3132: command, PacketCopy*
inline constexpr UINT kMsgFriendGroupEvent = WM_USER + 2109;  // 3133: sub-code, PacketCopy*
inline constexpr UINT kMsgVisitorPacket = WM_USER + 2146;     // 3170: command, PacketCopy*
inline constexpr UINT kMsgQuickRepliesChanged = WM_USER + 2148;  // 3172: 0, 0: reload replies
// To the application-centre panel: wparam a code (7 the vote right), lparam a number.
inline constexpr UINT kMsgVoteEvent = WM_USER + 2115;  // 3139
// To the quick-reply panel: wparam 2, lparam the result of a refused new reply.
inline constexpr UINT kMsgQuickReplyAddFailed = WM_USER + 2151;  // 3175
// Visitors (VisitorRecords.h).
inline constexpr UINT kMsgMessageNotDelivered = WM_USER + 2098;   // 3122: 1, ReceivedMessage*
inline constexpr UINT kMsgVisitorDetails = WM_USER + 2143;        // 3167: 0, VisitorInfoList*
inline constexpr UINT kMsgVisitorStates = WM_USER + 2144;         // 3168: 0, VisitorStateList*
inline constexpr UINT kMsgVisitorStoredMessage = WM_USER + 2145;  // 3169: 0, ReceivedMessage*
inline constexpr UINT kMsgVisitorAvatar = WM_USER + 2147;         // 3171: contact id, 0
inline constexpr UINT kMsgVisitorTyping = WM_USER + 2150;         // 3174: 0, VisitorTyping*
inline constexpr UINT kMsgMultiChatJoined = WM_USER + 2000;  // 3024: 0, MultiChatInviteRecord*
inline constexpr UINT kMsgMultiChatMemberLeft = WM_USER + 2006;  // 3030: 0, MultiChatMemberRecord*
inline constexpr UINT kMsgAvatarChanged = WM_USER + 2048;  // 3072: 1 big / 0 small, lparam user id
inline constexpr UINT kMsgWindowShake = WM_USER + 2055;    // 3079: 0, WindowShakeRecord*
// To the application-centre panel (AppChannel.h): wparam DataLineItem*, lparam
// OfflineFileTask*.
inline constexpr UINT kMsgDataLineFile = WM_USER + 2140;        // 3164: a live notice
inline constexpr UINT kMsgDataLineFileStored = WM_USER + 2141;  // 3165: a replayed notice
// To every registered clip window (AudioThread.h): wparam QString* (the clip's path without
// extension), lparam 1 playable / 0 failed.
inline constexpr UINT kMsgVideoClipReady = WM_USER + 2997;  // 4021
inline constexpr UINT kMsgVoiceClipReady = WM_USER + 2998;  // 4022
// File and folder signalling to the main window (the window frees the records).
inline constexpr UINT kMsgFileRefused = WM_USER + 2020;             // 3044: 0, FileOfferRecord*
inline constexpr UINT kMsgFileAccepted = WM_USER + 2021;            // 3045: 0, FileOfferRecord*
inline constexpr UINT kMsgFileOffer = WM_USER + 2022;               // 3046: 0, FileOfferRecord*
inline constexpr UINT kMsgGroupFileNotice = WM_USER + 2023;         // 3047: 0, FileNoticeRecord*
inline constexpr UINT kMsgOfflineFileOffer = WM_USER + 2049;        // 3073: time, FileOfferRecord*
inline constexpr UINT kMsgGroupOfflineFileNotice = WM_USER + 2050;  // 3074: time, FileNoticeRecord*
inline constexpr UINT kMsgFolderOffer = WM_USER + 2062;          // 3086: 0, FolderOfferRecord*
inline constexpr UINT kMsgFolderRefused = WM_USER + 2063;        // 3087: 0, FolderOfferRecord*
inline constexpr UINT kMsgFolderAccepted = WM_USER + 2064;       // 3088: 0, FolderOfferRecord*
inline constexpr UINT kMsgGroupFolderNotice = WM_USER + 2065;    // 3089: 0, FolderNoticeRecord*
inline constexpr UINT kMsgFileSwitchedOffline = WM_USER + 2092;  // 3116: 0, FileOfferRecord*
// Contacts, presence, marked contacts, mail domains and terminals (to the main window).
inline constexpr UINT kMsgContactListDone = WM_USER + 2010;   // 3034: 0, lparam row count
inline constexpr UINT kMsgContactRows = WM_USER + 2011;       // 3035: 0, ContactUpdateRows*
inline constexpr UINT kMsgPresenceListDone = WM_USER + 2012;  // 3036: 0, 0
inline constexpr UINT kMsgContactUpdate = WM_USER + 2013;     // 3037: 0, ContactUpdateRecord*
inline constexpr UINT kMsgPresenceChanged = WM_USER + 2044;   // 3068: 0, PresenceRecord*
inline constexpr UINT kMsgPresenceList = WM_USER + 2045;      // 3069: 0, PresenceMap*
inline constexpr UINT kMsgMarkedChanged = WM_USER + 2069;     // 3093: 0, 0
inline constexpr UINT kMsgContactIds = WM_USER + 2079;        // 3103: time stamp, 0
inline constexpr UINT kMsgDomainRecord = WM_USER + 2087;      // 3111: 0, MultiDomainRecord*
inline constexpr UINT kMsgDomainGroupRecord = WM_USER + 2088;  // 3112: 0, MultiDomainRecord*
inline constexpr UINT kMsgDomainListDone = WM_USER + 2089;     // 3113: 0, lparam count
inline constexpr UINT kMsgDomainListEmpty = WM_USER + 2090;    // 3114: 0, 0
inline constexpr UINT kMsgTerminalEvent = WM_USER + 2091;      // 3115: TerminalNotice*, 0
// WM_COMMAND with this wparam makes the main window go offline.
inline constexpr WPARAM kCmdGoOffline = 32998;

// Sub-codes of kMsgServerNotice posted by the connection code.
inline constexpr WPARAM kNoticeSignal = 0;           // command 64; lparam 0
inline constexpr WPARAM kNoticeLoggedOff = 1;        // after the log-off request; lparam 0
inline constexpr WPARAM kNoticeRepaintHeader = 1;    // after the marked contacts; lparam 0
inline constexpr WPARAM kNoticeOrgName = 3;          // the organisation name changed; lparam 0
inline constexpr WPARAM kNoticeOrgConfig = 15;       // lparam OrgConfigRecord*: changed
inline constexpr WPARAM kNoticeOrgConfigFirst = 16;  // lparam OrgConfigRecord*: the first one
inline constexpr WPARAM kNoticeDatabaseUpdate = 17;  // lparam DatabaseUpdateRecord*
inline constexpr WPARAM kNoticeMessageId = 18;       // lparam MessageIdRecord*
inline constexpr WPARAM kNoticeCustomGroups = 14;    // contact groups applied; lparam 0
inline constexpr WPARAM kNoticeVisitorSeen = 3177;   // lparam QString* "<sender>,<command>"
inline constexpr WPARAM kNoticeFriendState = 19;     // lparam the contact id (no heap object)
inline constexpr WPARAM kNoticeSleepTimeout = 22;    // lparam 0
// Voice calls and meetings (lparam VoiceSignalRecord*), remote assistance (RemoteAssistRecord*).
inline constexpr WPARAM kNoticeVoiceInvite = 4;         // command 155
inline constexpr WPARAM kNoticeVoiceControl = 5;        // command 156
inline constexpr WPARAM kNoticeMeetingAnswer = 6;       // command 159
inline constexpr WPARAM kNoticeMeetingPassword = 7;     // command 157
inline constexpr WPARAM kNoticeMeetingInvite = 8;       // command 160
inline constexpr WPARAM kNoticeMeetingMembership = 9;   // command 161
inline constexpr WPARAM kNoticeMeetingMemberState = 10;  // command 162
inline constexpr WPARAM kNoticeMeetingInfo = 11;        // command 158
inline constexpr WPARAM kNoticeMeetingChanged = 12;     // command 163
inline constexpr WPARAM kNoticeMeetingRemoved = 13;     // command 164
inline constexpr WPARAM kNoticeRemoteAssistRequest = 24;  // command 220
inline constexpr WPARAM kNoticeRemoteAssistReply = 25;    // command 221
// Before a visitor's message or offline file: lparam QString* "%ld,%u" (visitor id, command).
inline constexpr WPARAM kNoticeVisitorRow = 3177;

// States of kMsgQrCodeState.
enum QrCodeState : WPARAM {
  kQrCodeText = 0,  // lparam: the text to draw as a QR picture
  kQrCodeFailed = 1,
  kQrCodeTimedOut = 2,
  kQrCodeExpired = 3,
  kQrCodeScanned = 4,
  kQrNetworkFailure = 5
};

// A heap copy of received bytes (a packet, a reassembled message, or a fixed-size record
// zero-filled beyond the bytes received).
struct PacketCopy {
  std::vector<std::uint8_t> bytes;
};
