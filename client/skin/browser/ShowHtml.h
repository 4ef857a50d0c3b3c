#pragma once
// The page view of the windows that show generated pages (first the message manager's
// history pages): the browser control filling the view, with an optional return row at its
// top (a "  返回" button on a pale strip). It shows one address at a time, can be blanked and
// collapsed, highlights search words after a delay, and turns the history pages' own links
// (the private pqhistory:// scheme) into typed requests for its owner: open the conversation
// of a message, show a message in its context, delete a message. The return button asks the
// owner to go back. Scripts and loads from the network are off for the pages it shows.

#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class CExplorer1;
class QPushButton;
class QFrame;
class QTimer;

// What a history page's link asks for: the message's kind, id and conversation.
struct HistoryLinkRequest {
  std::int32_t kind = 0;
  std::int32_t id = 0;
  std::int32_t chatId = 0;
  bool operator==(const HistoryLinkRequest&) const = default;
};

class CShowHtml : public QWidget {
 public:
  // The requests of the history links, by the window message number the owner handles.
  enum LinkRequest {
    kOpenedConversation = 3096,  // a message's conversation was asked for ("回复")
    kDeleteMessage = 3097,       // "删除"
    kLocateMessage = 3098,       // "查看前后消息"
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
  CExplorer1& Browser() { return *m_browser; }
  QPushButton& ReturnButton() { return *m_returnButton; }

  // Called with a history link's request; the owner acts on it.
  std::function<void(LinkRequest, const HistoryLinkRequest&)> m_onHistoryLink;
  // Called when the return button is clicked.
  std::function<void()> m_onReturn;

  // Reads a history link (pqhistory://<action>?kind=..&msg=..&chat=..): the request and its
  // kind; nothing for other addresses, unknown actions and ids of 0 or less.
  static std::optional<std::pair<LinkRequest, HistoryLinkRequest>> ReadHistoryLink(const QUrl& url);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Highlight();

  CExplorer1* m_browser = nullptr;
  QPushButton* m_returnButton = nullptr;
  QFrame* m_returnLine = nullptr;
  QTimer* m_highlightTimer = nullptr;
  QString m_address;
  QString m_pendingWords;
  QString m_highlighted;
  bool m_showReturnRow = false;
};
