#pragma once
// The activity feed as the main window and the feed answers reach it (FeedCalls,
// FeedAnswerCalls, FeedViewCalls): the views of the feed tab (the home list and the notices
// related to the user), the loading of their pages (FeedQueries), the user's own changes
// (FeedController over the application channel, FeedActions), the unread marks on the tabs'
// captions, and the message boxes of the feed over the main window. The controller is made
// for the signed-in user with the feed tab's views. UI thread.

#include <QPointer>

#include <memory>

#include "FeedAnswerCalls.h"
#include "FeedCalls.h"
#include "FeedHtml.h"
#include "FeedNotifier.h"
#include "FeedQueries.h"
#include "FeedRequestQueue.h"
#include "FeedViewCalls.h"

class CContactStore;
class CDongTaiShowDlg;
class FeedActions;
class FeedController;

class FeedForMainWindow final : public FeedCalls,
                                public FeedAnswerCalls,
                                public FeedViewCalls,
                                public FeedNotifier {
 public:
  explicit FeedForMainWindow(const CContactStore& store);
  ~FeedForMainWindow() override;
  FeedForMainWindow(const FeedForMainWindow&) = delete;
  FeedForMainWindow& operator=(const FeedForMainWindow&) = delete;

  // The home (0) and related (1) views while they exist.
  CDongTaiShowDlg* View(int view) const;
  // The user's own changes; null until the views were made.
  FeedController* Controller() const { return m_controller.get(); }

  // FeedCalls
  void RequestFeedPage(const FeedPageRequest& request) override;
  std::unique_ptr<MainWindowPane> CreateFeedView(int view, QWidget* parent) override;

  // FeedAnswerCalls: the controller's, once it exists.
  void OnFeedPublished(std::uint32_t transid, std::uint32_t errcode, std::int32_t sid) override;
  void MarkFeedDeleted(std::int32_t sid) override;
  std::int32_t OnCommentAnswer(std::uint32_t errcode, std::int32_t commentSid,
                               std::uint32_t transid, std::int32_t commentTime) override;
  void OnLikeAnswer(std::uint32_t errcode, std::uint16_t command, std::uint32_t transid,
                    std::int32_t sid, std::int32_t time) override;
  void ShowMessageBox(const QString& title, const QString& text) override;

  // FeedViewCalls: a deleted item leaves the views.
  void PushFeedHtmlToViews(const QString& elementId) override;

  // FeedNotifier
  void PostPublished() override;
  void FeedListChanged() override;
  void LikeConfirmed(std::int32_t likeSid, std::int32_t itemSid) override;
  void UnlikeConfirmed(std::int32_t itemSid) override;
  void ShowMessage(const QString& text) override;

 private:
  void MakeController();
  std::vector<MentionCandidate> Candidates() const;
  void PostToHome(WPARAM command, std::int32_t itemSid);

  const CContactStore& m_store;
  FeedPageContext m_context;
  ChannelFeedQueue m_queue;
  std::unique_ptr<FeedController> m_controller;
  std::unique_ptr<FeedActions> m_actions;
  FeedQueries m_queries;
  QPointer<CDongTaiShowDlg> m_views[2];
};
