#pragma once
// The page view of the windows that show generated pages (first the message manager's
// history pages): the browser control filling the view, with an optional return row at its
// top (a "  返回" button on a pale strip). It shows one address at a time, can be blanked and
// collapsed, highlights search words after a delay, and turns the history pages' own links
// (the private pqhistory:// scheme) into typed requests for its owner: open the conversation
// of a message, show a message in its context, delete a message. The return button asks the
// owner to go back. Scripts and loads from the network are off for the pages it shows.
//
// The browser control comes from the browser module (BrowserModule.h), loaded when the first
// view is made; without the module the view shows no page but says what is wrong: the module's
// file, its folder and why it did not load.

#include <QUrl>

#include <cstdint>
#include <optional>
#include <utility>

#include "ExDialog.h"
#include "Msg.h"

class IBrowserControl;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

// What a history page's link asks for: the message's kind, id and conversation.
struct HistoryLinkRequest {
  std::int32_t kind = 0;
  std::int32_t id = 0;
  std::int32_t chatId = 0;
  bool operator==(const HistoryLinkRequest&) const = default;
};

// What the view posts to its parent: the history links' requests with a typed record (a
// message's conversation asked for by "回复", a message to delete by "删除", a message to show
// in its context by "查看前后消息"), and the return button without one.
inline constexpr Msg<HistoryLinkRequest> kMsgHistoryReply{WM_USER + 2072};   // 3096
inline constexpr Msg<HistoryLinkRequest> kMsgHistoryDelete{WM_USER + 2073};  // 3097
inline constexpr Msg<HistoryLinkRequest> kMsgHistoryLocate{WM_USER + 2074};  // 3098
inline constexpr UINT kMsgHistoryBack = WM_USER + 2075;                      // 3099

class CShowHtml : public CExDialog {
 public:
  // The requests of the history links, by the window message that carries them.
  enum LinkRequest : UINT {
    kOpenedConversation = kMsgHistoryReply.id,
    kDeleteMessage = kMsgHistoryDelete.id,
    kLocateMessage = kMsgHistoryLocate.id,
  };
  static constexpr int kReturnRowHeight = 25;

  explicit CShowHtml(QWidget* parent = nullptr);
  ~CShowHtml() override;

  // Remembers the address, lays out with the current return row and loads it.
  bool Navigate(const QString& address);
  // "about:blank", with the browser collapsed to nothing until the next address.
  void NavigateBlank();
  void LayoutBrowser(bool showReturnRow);
  QString GetCurrentUrl() const { return m_address; }
  bool ReturnRowShown() const { return m_showReturnRow; }
  // Highlights the words once, delayMs from now; a later call replaces a pending one.
  void HighlightLater(const QString& words, int delayMs);
  // The words highlighted last (empty before any).
  const QString& HighlightedWords() const { return m_highlighted; }
  // The browser control; nullptr when the browser module could not be loaded.
  IBrowserControl* Browser() { return m_browser; }
  // What the view says in place of pages without the browser control; nullptr with it.
  QLabel* Unavailable() { return m_unavailable; }
  QPushButton& ReturnButton() { return *m_returnButton; }

  // Posts a history link's request to the parent.
  void PostLinkRequest(LinkRequest kind, const HistoryLinkRequest& request);

  // Reads a history link (pqhistory://<action>?kind=..&msg=..&chat=..): the request and its
  // kind; nothing for other addresses, unknown actions and ids of 0 or less.
  static std::optional<std::pair<LinkRequest, HistoryLinkRequest>> ReadHistoryLink(const QUrl& url);

 protected:
  void DrawDialog(QPainter* dc) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Highlight();
  // A history link (pqhistory://) asked for in the page: handled here, never followed.
  bool TakeHistoryLink(const QUrl& url);
  void PlaceBrowser(const QRect& area);
  void PostToParent(UINT message, WPARAM wParam, std::unique_ptr<HistoryLinkRequest> request);

  IBrowserControl* m_browser = nullptr;  // a child widget, owned by this view
  QLabel* m_unavailable = nullptr;       // a child widget, made only without the control
  QPushButton* m_returnButton = nullptr;
  QFrame* m_returnLine = nullptr;
  QTimer* m_highlightTimer = nullptr;
  QString m_address;
  QString m_pendingWords;
  QString m_highlighted;
  bool m_showReturnRow = false;
};
