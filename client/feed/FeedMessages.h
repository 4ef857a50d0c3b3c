#pragma once
// The feed's window messages that the main window's declarations (MainWindowMessages.h), the
// application channel (AppChannel.h), the feed answers (FeedAnswers.h) and the picture
// downloads (FeedPictureWindows.h) do not declare, and the sub-codes of the page actions.

#include <cstdint>

#include "MainWindowMessages.h"
#include "Msg.h"
#include "WinTypes.h"

// The page actions of kMsgFeedComments (wparam).
enum FeedActionCode : int {
  kFeedActionComment = 1,           // a FeedCommentRequest
  kFeedActionReply = 2,             // a FeedCommentRequest
  kFeedActionDeleteComment = 3,     // the comment's sid
  kFeedActionForward = 4,           // a FeedPost
  kFeedActionDeleteFromDetail = 5,  // the item's sid
  kFeedActionUnlike = 7,            // the sid of the own like
  kFeedActionShowPictures = 8,
};

// Adding a friend from a personal page: 0, 0.
inline constexpr UINT kMsgFeedAddFriend = WM_USER + 2125;  // 3149
// To the home view and the personal page window: an own like (30019) or unlike (30020) was
// confirmed; lparam the item's sid.
inline constexpr UINT kMsgFeedLikeConfirmed = WM_USER + 2134;  // 3158
// To the detail window: 30019 with a FeedLikeLink, 30020 (unlike) with the item's sid, 30033
// (a comment deleted) with the comment's sid, 30034 (a forward published) with the source sid.
struct FeedLikeLink {
  std::int32_t likeSid = 0;
  std::int32_t itemSid = 0;
};
inline constexpr Msg<FeedLikeLink> kMsgFeedDetailLike{WM_USER + 2135};  // 3159
inline constexpr UINT kMsgFeedDetailChanged = WM_USER + 2135;           // 3159
// To the personal page window: 1 with the search text, 2 (Enter) with nothing.
inline constexpr Msg<QString> kMsgFeedPersonalSearch{WM_USER + 2136};  // 3160
