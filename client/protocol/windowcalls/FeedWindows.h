#pragma once
// What the feed answers need of the windows of the activity feed: the main window's feed
// controller, the feed views and the feed window. The main window registers its
// implementation when it starts; without one the answers only store and post.

#include <QString>

#include <cstdint>

class IFeedWindows {
 public:
  virtual ~IFeedWindows() = default;
  // The own post of the transaction got its sid (errcode 0) or was refused.
  virtual void OnFeedPublished(std::uint32_t transid, std::uint32_t errcode, std::int32_t sid) = 0;
  virtual void MarkFeedDeleted(std::int32_t sid) = 0;
  virtual void PushFeedHtmlToViews(const QString& text) = 0;
  // Confirms or withdraws the own comment; returns the sid of the post to show.
  virtual std::int32_t OnCommentAnswer(std::uint32_t errcode, std::int32_t commentSid,
                                       std::uint32_t transid, std::int32_t commentTime) = 0;
  virtual void OnLikeAnswer(std::uint32_t errcode, std::uint16_t command, std::uint32_t transid,
                            std::int32_t sid, std::int32_t time) = 0;
  virtual bool IsFeedWindowOpen() const = 0;
  virtual void ShowFeedPage(std::int32_t feedSid) = 0;
  virtual void ShowMessageBox(const QString& title, const QString& text) = 0;
};

// The registered windows (null when none); the registrar keeps ownership.
IFeedWindows* FeedWindows();
void SetFeedWindows(IFeedWindows* windows);
