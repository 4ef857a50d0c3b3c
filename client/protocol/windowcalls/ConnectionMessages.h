#pragma once
// The window messages that the connection threads post upward. A message that carries a heap
// record is declared with the record's type (Msg.h): it is posted with a std::unique_ptr and
// the window's handler takes the record back with the same declaration. Where one number
// carries different records by its wparam, the number has a plain name and every record kind a
// typed declaration of its own.

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

#include "ContactRecords.h"
#include "FriendGroupRecords.h"
#include "Msg.h"
#include "TipMessage.h"
#include "VisitorRecords.h"
#include "WinTypes.h"

struct PacketCopy;
struct ReceivedMessage;
struct OrgConfigRecord;
struct DatabaseUpdateRecord;
struct MessageIdRecord;
struct VoiceSignalRecord;
struct RemoteAssistRecord;
struct MultiChatInviteRecord;
struct MultiChatMemberRecord;
struct WindowShakeRecord;
struct DataLineFileRecord;
struct FileOfferRecord;
struct FileNoticeRecord;
struct FolderOfferRecord;
struct FolderNoticeRecord;
struct MultiDomainRecord;
struct TerminalNotice;

// To the login window (the main window on a re-login).
inline constexpr Msg<QString> kMsgSignInFailed{WM_USER + 2029};  // 3053: wparam code, the text
inline constexpr UINT kMsgSignInSucceeded = WM_USER + 2030;       // 3054: 0, 0
inline constexpr Msg<QString> kMsgQrCodeState{WM_USER + 2105};  // 3129: wparam state, the text
inline constexpr Msg<PacketCopy> kMsgQrCodeConfirmed{WM_USER + 2106};  // 3130: 0, the answer
// To the main window (and kMsgShowTip, TipMessage.h).
inline constexpr Msg<QString> kMsgForcedOffline{WM_USER + 2031};  // 3055: 0, the reason
inline constexpr Msg<ReceivedMessage> kMsgReceivedMessage{WM_USER + 2038};  // 3062
inline constexpr Msg<ReceivedMessage> kMsgUnsentMessage{WM_USER + 2098};    // 3122: 0
inline constexpr UINT kMsgConnectionLost = WM_USER + 2039;  // 3063: 0, 0
inline constexpr UINT kMsgServerNotice = WM_USER + 2071;    // 3095: wparam sub-code (below)
inline constexpr UINT kMsgResync = WM_USER + 2093;          // 3117: 0, 0
inline constexpr UINT kMsgAccountDeleted = WM_USER + 2094;  // 3118: 0, 0
inline constexpr Msg<PacketCopy> kMsgGroupPacket{WM_USER + 2099};  // 3123: command
// 3124: command (237, 238, 239, 242), a copy of a stored verification message of one's own.
inline constexpr Msg<PacketCopy> kMsgGroupPacketQuiet{WM_USER + 2100};
inline constexpr Msg<PacketCopy> kMsgSyncResult{WM_USER + 2107};    // 3131: command
inline constexpr Msg<PacketCopy> kMsgFriendPacket{WM_USER + 2108};  // 3132: command
// 3133: wparam a sub-code; a FriendGroupRecord (kFriendGroupListed), a FriendSyncList
// (kFriendsCurrent, kFriendsRemoved) or a PacketCopy (the other sub-codes).
inline constexpr UINT kMsgFriendGroupEvent = WM_USER + 2109;
inline constexpr Msg<PacketCopy> kMsgFriendGroupCopy{kMsgFriendGroupEvent};
inline constexpr Msg<FriendGroupRecord> kMsgFriendGroupListed{kMsgFriendGroupEvent};
inline constexpr Msg<FriendSyncList> kMsgFriendSyncList{kMsgFriendGroupEvent};
inline constexpr Msg<PacketCopy> kMsgVisitorPacket{WM_USER + 2146};  // 3170: command
inline constexpr UINT kMsgQuickRepliesChanged = WM_USER + 2148;  // 3172: 0, 0: reload replies
// To the application-centre panel: wparam a code (7 the vote right), lparam a number.
inline constexpr UINT kMsgVoteEvent = WM_USER + 2115;  // 3139
// A new-mail notice (CMDG_NEW_MAIL) to the main window: one mail (3126) or several (3127), 0,
// the notice's text (QString), its fields separated by carriage returns.
inline constexpr UINT kMsgNewMail = WM_USER + 2102;   // 3126
inline constexpr UINT kMsgNewMail2 = WM_USER + 2103;  // 3127
// To the quick-reply panel: wparam 2, lparam the result of a refused new reply.
inline constexpr UINT kMsgQuickReplyAddFailed = WM_USER + 2151;  // 3175
// Visitors (VisitorRecords.h).
inline constexpr Msg<ReceivedMessage> kMsgMessageNotDelivered{WM_USER + 2098};  // 3122: 1
inline constexpr Msg<VisitorInfoList> kMsgVisitorDetails{WM_USER + 2143};        // 3167: 0
inline constexpr Msg<VisitorStateList> kMsgVisitorStates{WM_USER + 2144};        // 3168: 0
inline constexpr Msg<ReceivedMessage> kMsgVisitorStoredMessage{WM_USER + 2145};  // 3169: 0
inline constexpr UINT kMsgVisitorAvatar = WM_USER + 2147;  // 3171: contact id, 0
inline constexpr Msg<VisitorTyping> kMsgVisitorTyping{WM_USER + 2150};                // 3174: 0
inline constexpr Msg<MultiChatInviteRecord> kMsgMultiChatJoined{WM_USER + 2000};      // 3024: 0
inline constexpr Msg<MultiChatMemberRecord> kMsgMultiChatMemberLeft{WM_USER + 2006};  // 3030: 0
inline constexpr UINT kMsgAvatarChanged = WM_USER + 2048;  // 3072: 1 big / 0 small, lparam user id
inline constexpr Msg<WindowShakeRecord> kMsgWindowShake{WM_USER + 2055};  // 3079: 0
// To the application-centre panel (AppChannel.h): 0, the entry and its offline-file task.
inline constexpr Msg<DataLineFileRecord> kMsgDataLineFile{WM_USER + 2140};  // 3164: a live notice
// 3165: a replayed notice.
inline constexpr Msg<DataLineFileRecord> kMsgDataLineFileStored{WM_USER + 2141};
// To every registered clip window (AudioThread.h): wparam 1 playable / 0 failed, the clip's
// path without extension.
inline constexpr Msg<QString> kMsgVideoClipReady{WM_USER + 2997};  // 4021
inline constexpr Msg<QString> kMsgVoiceClipReady{WM_USER + 2998};  // 4022
// To every registered clip window from the attachment download: wparam 1 when the picture
// arrived, another value when fetching failed; the picture's full path.
inline constexpr Msg<QString> kMsgPictureFetched{WM_USER + 2999};  // 4023
// File and folder signalling to the main window.
inline constexpr Msg<FileOfferRecord> kMsgFileRefused{WM_USER + 2020};       // 3044: 0
inline constexpr Msg<FileOfferRecord> kMsgFileAccepted{WM_USER + 2021};      // 3045: 0
inline constexpr Msg<FileOfferRecord> kMsgFileOffer{WM_USER + 2022};         // 3046: 0
inline constexpr Msg<FileNoticeRecord> kMsgGroupFileNotice{WM_USER + 2023};  // 3047: 0
inline constexpr Msg<FileOfferRecord> kMsgOfflineFileOffer{WM_USER + 2049};  // 3073: time
inline constexpr Msg<FileNoticeRecord> kMsgGroupOfflineFileNotice{WM_USER + 2050};  // 3074: time
inline constexpr Msg<FolderOfferRecord> kMsgFolderOffer{WM_USER + 2062};            // 3086: 0
inline constexpr Msg<FolderOfferRecord> kMsgFolderRefused{WM_USER + 2063};          // 3087: 0
inline constexpr Msg<FolderOfferRecord> kMsgFolderAccepted{WM_USER + 2064};         // 3088: 0
inline constexpr Msg<FolderNoticeRecord> kMsgGroupFolderNotice{WM_USER + 2065};     // 3089: 0
inline constexpr Msg<FileOfferRecord> kMsgFileSwitchedOffline{WM_USER + 2092};      // 3116: 0
// Contacts, presence, marked contacts, mail domains and terminals (to the main window).
inline constexpr UINT kMsgContactListDone = WM_USER + 2010;  // 3034: 0, lparam row count
inline constexpr Msg<ContactUpdateRows> kMsgContactRows{WM_USER + 2011};  // 3035: 0
inline constexpr UINT kMsgPresenceListDone = WM_USER + 2012;              // 3036: 0, 0
inline constexpr Msg<ContactUpdateRecord> kMsgContactUpdate{WM_USER + 2013};  // 3037: 0
inline constexpr Msg<OwnLoginNames> kMsgOwnLoginNames{WM_USER + 2086};        // 3110: 0
// 3038: the organisation rows of one answer 125 (departments, then persons): wParam kTreeWhole
// with all of them, or, for an answer read as its parts come, its rows in turn (kTreeFirstRows,
// kTreeMoreRows..., kTreeLastRows), or kTreeCut (no rows) when the answer whose rows came so far
// is void.
inline constexpr Msg<ContactUpdateRows> kMsgOrganisationRows{WM_USER + 2014};
inline constexpr WPARAM kTreeWhole = 0;
inline constexpr WPARAM kTreeFirstRows = 1;
inline constexpr WPARAM kTreeMoreRows = 2;
inline constexpr WPARAM kTreeLastRows = 3;
inline constexpr WPARAM kTreeCut = 4;
inline constexpr Msg<PresenceRecord> kMsgPresenceChanged{WM_USER + 2044};     // 3068: 0
inline constexpr Msg<PresenceMap> kMsgPresenceList{WM_USER + 2045};           // 3069: 0
inline constexpr UINT kMsgMarkedChanged = WM_USER + 2069;  // 3093: 0, 0
inline constexpr UINT kMsgContactIds = WM_USER + 2079;     // 3103: time stamp, 0
inline constexpr Msg<MultiDomainRecord> kMsgDomainRecord{WM_USER + 2087};       // 3111: 0
inline constexpr Msg<MultiDomainRecord> kMsgDomainGroupRecord{WM_USER + 2088};  // 3112: 0
inline constexpr UINT kMsgDomainListDone = WM_USER + 2089;   // 3113: 0, lparam count
inline constexpr UINT kMsgDomainListEmpty = WM_USER + 2090;  // 3114: 0, 0
inline constexpr Msg<TerminalNotice> kMsgTerminalEvent{WM_USER + 2091};  // 3115: 0
// WM_COMMAND with this wparam makes the main window go offline.
inline constexpr WPARAM kCmdGoOffline = 32998;

// Sub-codes of kMsgServerNotice posted by the connection code.
inline constexpr WPARAM kNoticeSignal = 0;           // command 64; lparam 0
inline constexpr WPARAM kNoticeLoggedOff = 1;        // after the log-off request; lparam 0
inline constexpr WPARAM kNoticeRepaintHeader = 1;    // after the marked contacts; lparam 0
inline constexpr WPARAM kNoticeOrgName = 3;          // the organisation name changed; lparam 0
inline constexpr WPARAM kNoticeOrgConfig = 15;       // kMsgOrgConfigNotice: changed
inline constexpr WPARAM kNoticeOrgConfigFirst = 16;  // kMsgOrgConfigNotice: the first one
inline constexpr WPARAM kNoticeDatabaseUpdate = 17;  // kMsgDatabaseUpdateNotice
inline constexpr WPARAM kNoticeMessageId = 18;       // kMsgMessageIdNotice
inline constexpr WPARAM kNoticeCustomGroups = 14;    // contact groups applied; lparam 0
inline constexpr WPARAM kNoticeVisitorSeen = 3177;   // kMsgVisitorNotice "<sender>,<command>"
inline constexpr WPARAM kNoticeFriendState = 19;     // lparam the contact id (no heap object)
inline constexpr WPARAM kNoticeSleepTimeout = 22;    // lparam 0
inline constexpr WPARAM kNoticeShownDepartments = 23;  // kMsgShownDepartmentsNotice
// The answer to 209 has ended (a 210 of 32 zero bytes); lparam 0.
inline constexpr WPARAM kNoticeCatchUpEnd = 27;
// Voice calls and meetings (kMsgVoiceNotice), remote assistance (kMsgRemoteAssistNotice).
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
// Before a visitor's message or offline file: kMsgVisitorNotice "%ld,%u" (visitor id, command).
inline constexpr WPARAM kNoticeVisitorRow = 3177;

// The records of kMsgServerNotice, by sub-code.
inline constexpr Msg<OrgConfigRecord> kMsgOrgConfigNotice{kMsgServerNotice};
inline constexpr Msg<DatabaseUpdateRecord> kMsgDatabaseUpdateNotice{kMsgServerNotice};
inline constexpr Msg<MessageIdRecord> kMsgMessageIdNotice{kMsgServerNotice};
inline constexpr Msg<QString> kMsgVisitorNotice{kMsgServerNotice};
inline constexpr Msg<VoiceSignalRecord> kMsgVoiceNotice{kMsgServerNotice};
inline constexpr Msg<RemoteAssistRecord> kMsgRemoteAssistNotice{kMsgServerNotice};
// Sub-code 23: the departments the organisation view shows, department id → update time.
using ShownDepartmentMap = std::map<std::int32_t, std::uint32_t>;
inline constexpr Msg<ShownDepartmentMap> kMsgShownDepartmentsNotice{kMsgServerNotice};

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
