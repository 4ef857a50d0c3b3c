#pragma once
// What the feed answers ask of the activity feed above the connection: the own posts, comments
// and likes the answers confirm or withdraw, and the message boxes of the feed (shown over the
// feed window while it is open). The activity feed registers its implementation
// (UpwardCalls.h); until then every call does nothing and the answers only store and post.
// UI thread.

#include <QString>

#include <cstdint>

#include "UpwardCalls.h"

class FeedAnswerCalls : public UpwardCalls<FeedAnswerCalls> {
 public:
  // The own post of the transaction got its sid (errcode 0) or was refused.
  virtual void OnFeedPublished(std::uint32_t /*transid*/, std::uint32_t /*errcode*/,
                               std::int32_t /*sid*/) {}
  virtual void MarkFeedDeleted(std::int32_t /*sid*/) {}
  // Confirms or withdraws the own comment; returns the sid of the post to show.
  virtual std::int32_t OnCommentAnswer(std::uint32_t /*errcode*/, std::int32_t /*commentSid*/,
                                       std::uint32_t /*transid*/, std::int32_t /*commentTime*/) {
    return 0;
  }
  virtual void OnLikeAnswer(std::uint32_t /*errcode*/, std::uint16_t /*command*/,
                            std::uint32_t /*transid*/, std::int32_t /*sid*/,
                            std::int32_t /*time*/) {}
  virtual void ShowMessageBox(const QString& /*title*/, const QString& /*text*/) {}
};
