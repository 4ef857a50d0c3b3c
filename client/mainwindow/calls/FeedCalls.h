#pragma once
// What the main window asks of the activity feed above it: the views of the feed tab, a page
// of a feed, the publishing window, hiding the feed windows. The feed's messages reach it
// through the main window's route table and the feed answers' calls through FeedAnswerCalls. The
// feed registers its implementation when it exists (UpwardCalls.h). UI thread.

#include <cstdint>
#include <memory>

#include "MainWindowPane.h"
#include "UpwardCalls.h"

class QWidget;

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
  // Opens the window that publishes a feed item, or shows and raises the open one.
  virtual void OpenFeedPublish() {}
  // The feed tab went: the two activity-feed windows and the publish window hide.
  virtual void HideFeedWindows() {}
  // The content area of a feed tab's view (0 home, 1 related), made with the main window's
  // panes; none while the feed does not exist.
  virtual std::unique_ptr<MainWindowPane> CreateFeedView(int /*view*/, QWidget* /*parent*/) {
    return nullptr;
  }
};
