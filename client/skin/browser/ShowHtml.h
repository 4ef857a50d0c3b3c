#pragma once
// The page view of the windows that show generated pages (first the message manager's
// history pages): the browser control filling the view, with an optional return row at its
// top (a "  返回" button on a pale strip). It shows one address at a time, can be blanked and
// collapsed, highlights search words after a delay, scrolls a page to its end once it has
// loaded when asked before, calls a page's functions, reads a page's text and its elements by
// id, recolours a page's scroll bars for the chosen skin, and turns the history pages' own
// links (the private pqhistory:// scheme) into typed requests for its owner: open the
// conversation of a message, show a message in its context, delete a message. The return
// button asks the owner to go back. While it reports clicks (the default), a press in the view
// or its page asks the parent to close its pop-ups (3107), and Esc and Enter are swallowed.
// Loads from the network are off for the pages it shows, and so are the pages' own scripts
// unless its owner turns them on; the view's own reading and recolouring works either way.
//
// The browser control comes from the browser module (BrowserModule.h), loaded when the first
// view is made; without the module the view shows no page but says what is wrong: the module's
// file, its folder and why it did not load.

#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <functional>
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

  // pageScripts: the pages shown may run their own scripts.
  explicit CShowHtml(QWidget* parent = nullptr, bool pageScripts = false);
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
  // The next load that completes scrolls its page to the end (once).
  void SetScrollAfterLoad(bool scroll) { m_scrollAfterLoad = scroll; }
  bool ScrollAfterLoad() const { return m_scrollAfterLoad; }
  // Off: presses are not told to the parent and Esc and Enter reach the page.
  void SetReportClicks(bool report) { m_reportClicks = report; }
  // A page has loaded and not been blanked since.
  bool HasDocument() const { return m_browser && m_hasDocument; }

  // Calls the page's function with the texts as its arguments (each passed as a string, never
  // as script text); done, when given, gets whether the call ran and what it returned. False
  // at once, done not called, without a page or for a name that is no plain script name.
  bool ExecScript(const QString& function, const QStringList& args = {},
                  std::function<void(bool ran, const QVariant& result)> done = {});
  // After a forward went through: the page empties its forward box ("delforwardcon").
  bool DeleteForwardContent();
  // The text the page's body shows, to done; false without a page.
  bool GetBodyText(std::function<void(const QString&)> done);
  // The page's element with the id (its outer HTML), or nothing, to done; false without a
  // page.
  bool GetElementById(const QString& id, std::function<void(std::optional<QString>)> done);
  // The page's scroll bars take the chosen skin's colours: every style sheet of the page whose
  // text holds an "html {" rule is replaced by the skin's; false without a page.
  bool InjectSkinCss();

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
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Highlight();
  void OnLoaded(bool ok);
  void ScrollToEnd();
  // A press in the view or its page: the parent closes its pop-ups (while clicks are reported).
  void ReportPress();
  bool SwallowsKey(int key) const;
  // A history link (pqhistory://) asked for in the page: handled here, never followed.
  bool TakeHistoryLink(const QUrl& url);
  void PlaceBrowser(const QRect& area);
  void PostToParent(UINT message, WPARAM wParam, std::unique_ptr<HistoryLinkRequest> request);

  IBrowserControl* m_browser = nullptr;  // a child widget, owned by this view
  QLabel* m_unavailable = nullptr;       // a child widget, made only without the control
  QPushButton* m_returnButton = nullptr;
  QFrame* m_returnLine = nullptr;
  QTimer* m_highlightTimer = nullptr;
  QTimer* m_bottomTimer = nullptr;
  QString m_address;
  QString m_pendingWords;
  QString m_highlighted;
  bool m_showReturnRow = false;
  bool m_scrollAfterLoad = false;
  bool m_reportClicks = true;
  bool m_hasDocument = false;
};
