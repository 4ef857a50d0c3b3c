#pragma once
// The skinned top-level window that shows one feed page outside the main window: the detail
// window (mode 0, "动态正文": one item with its comments, likes and forwards) and the
// personal page window (mode 1, "个人页面": one colleague's items with the page's search box).
// Each hosts a feed view (CDongTaiShowDlg, kind 3 or 2) and takes the messages that update its
// page in place: a delete asked from the personal page (kMsgFeedDelete), a confirmed like or
// unlike there (kMsgFeedLikeConfirmed), the detail page's answers (kMsgFeedDetailChanged: 30019
// like, 30020 unlike, 30033 comment deleted, 30034 forward published) and the personal page's
// search (kMsgFeedPersonalSearch). The detail window also keeps the recently mentioned
// colleagues (dongtai_recentat, newest first) that the publish window offers.
//
// Both are made once, hidden, and kept; closing, Escape and the close button only hide them.
// UI thread.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "ExControl.h"
#include "ExDialog.h"
#include "FeedHtml.h"

class CDongTaiShowDlg;

class CColMainDlg final : public CExDialog {
 public:
  enum Mode : int { kDetailMode = 0, kPersonalMode = 1 };
  enum Element : int { kClose = 1, kMinimise = 2, kTitle = 3 };
  static constexpr int kWidth = 435;
  static constexpr int kHeight = 550;

  struct Host {
    // Asks "提示" / text with "确定" and "取消" over the window; 1 for "确定".
    std::function<int(QWidget* owner, const QString& text)> ask;
    // Queues the delete of the item.
    std::function<void(std::int32_t itemSid)> requestDelete;
    // Posts a page request (kMsgFeedListQuery) to the main window.
    std::function<void(const struct FeedPageRequest&)> requestPage;
  };

  // commandTarget gets the page's commands and clicks (the main window); homeUnread as for the
  // feed view.
  CColMainDlg(int mode, HWND commandTarget, const FeedPageContext& context,
              std::function<int()> homeUnread, Host host);
  ~CColMainDlg() override;

  int Mode() const { return m_mode; }
  CDongTaiShowDlg& View() { return *m_view; }
  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }

  // Titles the window "个人页面" and lists the colleague's items.
  void ShowPersonalPage(std::int32_t contactId);
  // Titles the window "动态正文" and shows the item whose sid is the number in the text.
  void ShowFeedItem(const QString& sidText, int mode, int answerId);
  // Shows, restores and raises the window.
  void Present();
  void HideWindow();

  // The recently mentioned colleagues (detail window only), newest first.
  const std::vector<std::int32_t>& RecentAt() const { return m_recentAt; }
  void SetRecentAt(std::vector<std::int32_t> ids) { m_recentAt = std::move(ids); }

  bool OnControlClick(int id) override;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetTitle(const QString& title);
  void LoadRecentAt();
  void OnDetailAnswer(WPARAM code, LPARAM lParam);
  void OnPageSearch(WPARAM code, LPARAM lParam);

  int m_mode;
  Host m_host;
  CDongTaiShowDlg* m_view = nullptr;  // a child of this window
  std::array<CExControl, 4> m_elements;
  const QImage* m_form = nullptr;
  std::vector<std::int32_t> m_recentAt;
};
