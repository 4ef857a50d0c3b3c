#pragma once
// The feed's window messages that change data, as the main window takes them from the feed
// pages and the detail window: a like (kMsgFeedLike, the item's sid), a delete asked from a
// list page (kMsgFeedDelete, the item's sid), and the page actions of kMsgFeedComments
// (FeedActionCode): comments and replies, deleting a comment, forwards, deleting from the
// detail page and unliking. Deletes of items and comments are asked first and go ahead only
// when the user answers 1. It also counts the unread marks (kMsgFeedUnread): a new home item
// (wparam 5) or a new related notice (wparam 6) grows the count of its tab, which the main
// window's tabs keep (opening the tab clears it), and the tab's caption is rebuilt from
// FeedUnreadCaption. UI thread.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "MentionText.h"
#include "MessageRoutes.h"

class FeedController;

// The caption of a feed tab with its unread count: the label alone for 0, else the count in
// brackets, "new" for a home count above 20 and "99+" for a related count above 99.
QString FeedUnreadCaption(int view, int count);

class FeedActions {
 public:
  struct Host {
    // Asks "提示" / text with "确定" and "取消" over the main window (owner 0) or the detail
    // window (owner 1); the button's result, 1 for "确定".
    std::function<int(const QString& text, int owner)> ask;
    // The contacts a typed text may mention.
    std::function<std::vector<MentionCandidate>()> candidates;
    // The detail window hides after its item was deleted.
    std::function<void()> hideDetail;
    // The unread count of a feed tab (0 home, 1 related), and its new count with its caption.
    std::function<int(int view)> unread;
    std::function<void(int view, int count, const QString& caption)> showUnread;
    // The pictures a detail page lists by name, from the index.
    std::function<void(int index, const QStringList& names)> showPictures;
  };

  FeedActions(FeedController& controller, Host host, MessageRoutes& routes = MainWindowRoutes());

 private:
  void OnPageAction(WPARAM code, LPARAM lParam);
  void OnUnread(WPARAM kind);

  FeedController& m_controller;
  Host m_host;
  MessageRouteSet m_routes;
};
