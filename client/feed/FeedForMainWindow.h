#pragma once
// The activity feed as the main window and the feed answers reach it (FeedCalls,
// FeedAnswerCalls, FeedViewCalls, FeedWindowCalls): the views of the feed tab (the home list
// and the notices related to the user), the detail and personal page windows (made hidden on
// first use and kept), the loading of their pages (FeedQueries), the clicks in the pages
// (FeedNavigation), the user's own changes (FeedController over the application channel,
// FeedActions), the unread marks on the tabs' captions and the application centre's button,
// the picture viewer, and the message boxes of the feed. The controller is made for the
// signed-in user with the feed tab's views. UI thread.

#include <QPointer>

#include <memory>

#include "FeedAnswerCalls.h"
#include "FeedCalls.h"
#include "FeedHtml.h"
#include "FeedNavigation.h"
#include "FeedNotifier.h"
#include "FeedQueries.h"
#include "FeedRequestQueue.h"
#include "FeedViewCalls.h"
#include "FeedWindowCalls.h"

class CColMainDlg;
class CColPublishDlg;
class CContactStore;
class CDongTaiShowDlg;
class FeedActions;
class FeedController;
class FeedNavigation;

class FeedForMainWindow final : public FeedCalls,
                                public FeedAnswerCalls,
                                public FeedViewCalls,
                                public FeedWindowCalls,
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
  // The detail (CColMainDlg::kDetailMode) and personal page windows, made hidden on first use;
  // null before the views were made.
  CColMainDlg* FeedWindow(int mode);
  // The window while it exists, made or not.
  CColMainDlg* ExistingFeedWindow(int mode) const;

  // FeedCalls
  void RequestFeedPage(const FeedPageRequest& request) override;
  std::unique_ptr<MainWindowPane> CreateFeedView(int view, QWidget* parent) override;
  void OpenFeedPublish() override;
  void HideFeedWindows() override;
  // The publish window while it exists.
  CColPublishDlg* PublishWindow() const { return m_publish.get(); }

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

  // FeedWindowCalls: the detail window.
  bool IsOpen() const override;
  void ShowFeedPage(std::int32_t feedSid) override;

  // FeedNotifier
  void PostPublished() override;
  void ForwardPublished(std::int32_t sourceSid) override;
  void FeedListChanged() override;
  void LikeConfirmed(std::int32_t likeSid, std::int32_t itemSid) override;
  void UnlikeConfirmed(std::int32_t itemSid) override;
  void CommentRemoved(std::int32_t commentSid) override;
  void ShowMessage(const QString& text) override;

 private:
  void MakeController();
  std::vector<MentionCandidate> Candidates() const;
  FeedNavigation::Host NavigationHost();
  // A confirmed like (30019) or unlike (30020) to the home view and the personal page window.
  void PostLikeToLists(WPARAM command, std::int32_t itemSid);
  // The application centre's button shows its marked frame while a feed tab has unread marks.
  void ShowAppCentreBadge();

  const CContactStore& m_store;
  FeedPageContext m_context;
  ChannelFeedQueue m_queue;
  std::unique_ptr<FeedController> m_controller;
  std::unique_ptr<FeedActions> m_actions;
  std::unique_ptr<FeedNavigation> m_navigation;
  FeedQueries m_queries;
  QPointer<CDongTaiShowDlg> m_views[2];
  std::unique_ptr<CColMainDlg> m_windows[2];  // by mode
  std::unique_ptr<CColPublishDlg> m_publish;
};
