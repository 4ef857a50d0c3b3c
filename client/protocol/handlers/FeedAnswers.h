#pragma once
// The activity-feed answers of the application channel, run by the main window on its
// thread for each answer it receives (kMsgFeedAnswer). They store what the server sent in
// the feed store, call the feed windows and post the feed's messages to the main window.
// Every read is checked against the bytes received.

#include <cstdint>
#include <vector>

#include "FeedRequests.h"
#include "InboundPacket.h"
#include "Msg.h"
#include "WinTypes.h"

// To the main window, with the keys; the changed posts' keys with the transaction number of the
// check (30030) they answer in wparam.
inline constexpr Msg<std::vector<FeedInfoKey>> kMsgFeedUpdateKeys{WM_USER + 2128};  // 3152
inline constexpr Msg<std::vector<FeedInfoKey>> kMsgFeedInfoKeys{WM_USER + 2129};    // 3153
// The details query finished: its transaction number (0 when its answer could not be read), 0.
inline constexpr UINT kMsgFeedQueryDone = WM_USER + 2130;  // 3154
// A new home post (wparam 5) or notice (wparam 6).
inline constexpr UINT kMsgFeedUnread = WM_USER + 2137;  // 3161

// Runs the handler of the answer's command; the handler's result (0 when it has none).
int HandleFeedAnswer(const InboundPacket& answer);

void OnFeedPublishAck(const InboundPacket& answer);    // 30009
void OnFeedDeleteAck(const InboundPacket& answer);     // 30011
int OnFeedListDone(const InboundPacket& answer);       // 30013: 0, or negative when malformed
int OnFeedInfo(const InboundPacket& answer);           // 30015
void OnFeedCommentAck(const InboundPacket& answer);    // 30017
void OnFeedCommentOpAck(const InboundPacket& answer);  // 30019, 30033
void OnFeedAnswer30021(const InboundPacket& answer);
void OnFeedAnswer30023(const InboundPacket& answer);
int OnFeedRelatedCount(const InboundPacket& answer);  // 30025: the new notifications
void OnFeedAnswer30027(const InboundPacket& answer);
void OnFeedAnswer30029(const InboundPacket& answer);
int OnFeedUpdateListDone(const InboundPacket& answer);  // 30031
void OnFeedAnswer30034(const InboundPacket& answer);

// The newest notification time of the last 30021.
std::int32_t NewestFeedNoticeTime();
