#pragma once
// What the feed answers hand to the views that show posts: the feed view and the feed detail
// window. The feed subsystem registers the implementation that reaches both; without one the
// call does nothing. UI thread.

#include <QString>

#include "UpwardCalls.h"

class FeedViewCalls : public UpwardCalls<FeedViewCalls> {
 public:
  virtual void PushFeedHtmlToViews(const QString& /*text*/) {}
};
