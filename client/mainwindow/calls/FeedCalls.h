#pragma once
// What the main window hands to the activity feed above it: the feed's answers, clicks in its
// pages, the results of its list queries, and what the connection's feed routines ask. The
// feed registers its implementation when it exists (UpwardCalls.h). UI thread.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "FeedAnswers.h"
#include "PostedPayload.h"
#include "UpwardCalls.h"
#include "WinTypes.h"

// The page of a feed that a feed tab or a feed page asks for (kMsgFeedListQuery): kind 1 home,
// 2 related, the first item and the number of items. The fourth field is always 0.
struct FeedPageRequest {
  std::int32_t kind = 0;
  std::int32_t start = 0;
  std::int32_t count = 0;
  std::int32_t reserved = 0;
};

class FeedCalls : public UpwardCalls<FeedCalls> {
 public:
  // A feed page is asked for: the feed starts its paging anew and queries the page.
  virtual void RequestFeedPage(const FeedPageRequest& /*request*/) {}
  // The keys of changed or detailed feed items (kMsgFeedUpdateKeys, kMsgFeedInfoKeys).
  virtual void OnFeedKeys(UINT /*message*/, std::unique_ptr<std::vector<FeedInfoKey>> /*keys*/) {}
  // Every other feed message (clicks, pages, items, likes, comments, list queries, unread
  // count): its number and parameters.
  virtual void OnFeedMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {}
  virtual void OnFeedPublished(std::uint32_t /*transid*/, std::uint32_t /*errcode*/,
                               std::int32_t /*sid*/) {}
  virtual void MarkFeedDeleted(std::int32_t /*sid*/) {}
  virtual std::int32_t OnCommentAnswer(std::uint32_t /*errcode*/, std::int32_t /*commentSid*/,
                                       std::uint32_t /*transid*/, std::int32_t /*commentTime*/) {
    return 0;
  }
  virtual void OnLikeAnswer(std::uint32_t /*errcode*/, std::uint16_t /*command*/,
                            std::uint32_t /*transid*/, std::int32_t /*sid*/,
                            std::int32_t /*time*/) {}
  virtual void ShowFeedMessageBox(const QString& /*title*/, const QString& /*text*/) {}
  // Opens the window that publishes a feed item, or shows and raises the open one.
  virtual void OpenFeedPublish() {}
  // The feed tab went: the two activity-feed windows and the publish window hide.
  virtual void HideFeedWindows() {}
};
