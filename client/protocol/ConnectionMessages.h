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
inline constexpr UINT kMsgConnectionLost = WM_USER + 2039;    // 3063: 0, 0
inline constexpr UINT kMsgServerNotice = WM_USER + 2071;      // 3095: wparam sub-code
inline constexpr UINT kMsgShowTip = WM_USER + 2076;           // 3100: QString* title, QString* text
inline constexpr UINT kMsgResync = WM_USER + 2093;            // 3117: 0, 0
inline constexpr UINT kMsgAccountDeleted = WM_USER + 2094;    // 3118: 0, 0
inline constexpr UINT kMsgGroupPacket = WM_USER + 2099;       // 3123: command, PacketCopy*
inline constexpr UINT kMsgSyncResult = WM_USER + 2107;        // 3131: command, PacketCopy*
inline constexpr UINT kMsgFriendPacket = WM_USER + 2108;      // 3132: command, PacketCopy*
inline constexpr UINT kMsgFriendGroupEvent = WM_USER + 2109;  // 3133: sub-code, PacketCopy*
inline constexpr UINT kMsgVisitorPacket = WM_USER + 2146;     // 3170: command, PacketCopy*
// WM_COMMAND with this wparam makes the main window go offline.
inline constexpr WPARAM kCmdGoOffline = 32998;

// Sub-codes of kMsgServerNotice posted by the connection code.
inline constexpr WPARAM kNoticeSignal = 0;           // command 64; lparam 0
inline constexpr WPARAM kNoticeLoggedOff = 1;        // after the log-off request; lparam 0
inline constexpr WPARAM kNoticeDatabaseUpdate = 17;  // lparam DatabaseUpdateRecord*
inline constexpr WPARAM kNoticeMessageId = 18;       // lparam MessageIdRecord*
inline constexpr WPARAM kNoticeSleepTimeout = 22;    // lparam 0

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
