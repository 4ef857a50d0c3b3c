#pragma once
// The borderless child window that shows one feed page: the home page (kind 0) and the
// notices related to the user (kind 1) in the main window's feed panel, a contact's personal
// page (kind 2) and the detail page of one item (kind 3) in the feed windows. It owns the page
// host of its page: the list pages' files in the program's template folder, which it fills
// item by item from the feed store with the list fragments, or the detail page, which it
// renders from the store into the user's folder whenever an item is shown. It removes deleted
// items, swaps the like links when likes are confirmed (kMsgFeedLikeConfirmed) and shows
// arrived pictures (kMsgFeedPictureFetched). While its page has nothing to show it paints a
// one-line notice itself: "暂无动态" or "页面加载中...". UI thread.

#include <QString>

#include <functional>
#include <memory>

#include "ExDialog.h"
#include "FeedHtml.h"

class CHtmlDialogEx;

class CDongTaiShowDlg final : public CExDialog {
 public:
  enum Kind : int { kHome = 0, kRelated = 1, kPersonal = 2, kDetail = 3 };

  // commandTarget gets the page's commands and clicks (the main window); homeUnread gives the
  // home tab's unread count, which the paging skips (new items come at the top).
  CDongTaiShowDlg(QWidget* parent, int kind, HWND commandTarget, const FeedPageContext& context,
                  std::function<int()> homeUnread);
  ~CDongTaiShowDlg() override;

  int Kind() const { return m_kind; }
  CHtmlDialogEx& PageHost() { return *m_host; }
  // The notice the view paints while its page host is hidden; empty when it paints none.
  QString Notice() const;

  // Lists the next page of the home feed (kind 0).
  void ShowHomeFeed();
  // Lists the next page of the contact's items, filtered by the personal page's search (kind 2).
  void AppendFeedItems(std::int32_t contactId);
  // Lists the newest related notices anew (kind 1); ResetShownNotices makes it rewrite them all.
  void ShowRelatedMessages();
  void ResetShownNotices() { m_shownNotices = 0; }
  // Removes the element of a deleted item; an empty page tells the command target.
  void RemoveFeedElement(const QString& elementId);
  // Asks for the detail page of the item (kind 3): mode 1 read (0 counts as 1), 2 forward, 3 a
  // discussion (discussId the comment asked for). The view shows "页面加载中..." at once and
  // renders the page 50 ms later, so that the window it lives in shows first; requests within
  // the delay are rendered once, the last of them.
  void OpenFeedPage(std::int32_t itemSid, int discussId, int mode);
  // Renders the detail page of the item from the store and shows it now, dropping a request
  // that waits. False (the notice stays) when the page could not be written.
  bool ShowFeedPage(std::int32_t itemSid, int discussId, int mode);
  // A request waits for its delay.
  bool PagePending() const { return m_pagePending; }
  // How many times the detail page has been rendered and loaded.
  int PageRenders() const { return m_pageRenders; }
  // The item the detail page shows; 0 before any.
  std::int32_t CurrentItemSid() const { return m_itemSid; }
  int PageMode() const { return m_pageMode; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  void OnTimer(UINT_PTR id) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Renders an item with its forwarded source.
  QString RenderItem(const struct FeedItem& item);
  void ShowHost(bool shown);
  void OnLikeChanged(WPARAM command, std::int32_t itemSid);
  void OnPictureArrived(const QString& path);

  int m_kind;
  const FeedPageContext& m_context;
  std::function<int()> m_homeUnread;
  CHtmlDialogEx* m_host = nullptr;  // a child of this window
  int m_shownNotices = 0;
  bool m_loading = false;
  bool m_noItems = false;
  bool m_relatedListed = false;
  std::int32_t m_itemSid = 0;
  int m_discussId = 0;
  int m_pageMode = 0;
  bool m_pagePending = false;
  int m_pageRenders = 0;
};
