#pragma once
// What the feed answers need of the windows of the activity feed: the main window's feed
// controller, the feed views and the feed window. The main window registers its
// implementation when it starts (UpwardCalls.h); without one every call does nothing and the
// answers only store and post.

#include <QString>

#include <cstdint>

#include "UpwardCalls.h"

class IFeedWindows : public UpwardCalls<IFeedWindows> {
 public:
  // The own post of the transaction got its sid (errcode 0) or was refused.
  virtual void OnFeedPublished(std::uint32_t /*transid*/, std::uint32_t /*errcode*/,
                               std::int32_t /*sid*/) {}
  virtual void MarkFeedDeleted(std::int32_t /*sid*/) {}
  virtual void PushFeedHtmlToViews(const QString& /*text*/) {}
  // Confirms or withdraws the own comment; returns the sid of the post to show.
  virtual std::int32_t OnCommentAnswer(std::uint32_t /*errcode*/, std::int32_t /*commentSid*/,
                                       std::uint32_t /*transid*/, std::int32_t /*commentTime*/) {
    return 0;
  }
  virtual void OnLikeAnswer(std::uint32_t /*errcode*/, std::uint16_t /*command*/,
                            std::uint32_t /*transid*/, std::int32_t /*sid*/,
                            std::int32_t /*time*/) {}
  virtual bool IsFeedWindowOpen() const { return false; }
  virtual void ShowFeedPage(std::int32_t /*feedSid*/) {}
  virtual void ShowMessageBox(const QString& /*title*/, const QString& /*text*/) {}
};
