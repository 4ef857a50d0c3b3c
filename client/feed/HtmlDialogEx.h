#pragma once
// The host of the feed pages (home, related, personal page) and of the vote comments page: the
// browser control over one local page of the program, and the bridge between that page and the
// program.
//
// - Command addresses (FeedLinks.h) the page navigates to are taken before the browser would go
//   there, never followed, read by ParsePageCommand and posted as the feed's window messages to
//   the command target (the main window), the search of the personal page to the owner. They
//   are taken only from a page of the program (a local file): another page's commands are
//   dropped and logged.
// - Clicks on page elements with an id are posted (kMsgFeedClickRecord) with the enclosing
//   item's id; on the related page (page kind 1) the "answer" and "look" buttons report the
//   notice table's SID_VALUE instead.
// - Page operations (insertions, HTML replacements, picture sources, calls of the page's
//   functions, highlights) are held in order until the page has loaded, then run in order.
// - Keys: with Ctrl only C, V and Z reach the page; F5, Esc and Enter never do; Enter on the
//   personal page (key kind 2) asks the owner to search. Right presses never reach the page.
// - The page's scroll bars follow the chosen skin after every load.
// - The browser control is made when the host is first shown: a page asked for before then,
//   and the operations after it, wait for it, so that a host that never shows (a feed tab never
//   opened) never loads the browser module.
// Without the browser module the host shows nothing and every operation does nothing.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ExDialog.h"
#include "FeedMessages.h"
#include "Msg.h"
#include "PageCommand.h"

class IBrowserControl;
class QKeyEvent;

// A click on a page element: its id and the id (or SID_VALUE) of the item around it.
struct FeedClick {
  QString elementId;
  QString containerId;
  bool operator==(const FeedClick&) const = default;
};
inline constexpr Msg<FeedClick> kMsgFeedClickRecord{kMsgFeedClick};
// The first load of the home page finished: 0, 0.
inline constexpr UINT kMsgFeedHomeLoaded = WM_USER + 2131;  // 3155
// A load of the vote comments page finished: wparam 21.
inline constexpr UINT kMsgAppCentrePage = WM_USER + 2115;  // 3139
inline constexpr WPARAM kAppCentreVoteCommentsLoaded = 21;

class CHtmlDialogEx : public CExDialog {
 public:
  enum PageKind : int {
    kNoPage = -1,
    kHomePage = 0,
    kRelatedPage = 1,
    kPersonalPage = 2,
    kDetailPage = 3,  // the detail page of one item: its commands are read as the detail page's
    kVoteComments = 10
  };

  // commandTarget: the window that gets the pages' commands and clicks (the main window).
  CHtmlDialogEx(QWidget* parent, HWND commandTarget);
  ~CHtmlDialogEx() override;

  void SetPageKind(int kind) { m_pageKind = kind; }
  void SetKeyKind(int kind) { m_keyKind = kind; }
  int PageKindNow() const { return m_pageKind; }

  // Loads the local page (a full path), at once or when the host is first shown; false when
  // there is no browser control or the path is no local page. Operations asked for from now on
  // wait for its load.
  bool Navigate(const QString& path);
  // The page has loaded (and no other load started since).
  bool HasDocument() const { return m_browser && m_hasDocument; }

  // Page operations, run in the order asked once the page has loaded. An element is named by
  // its id, which must be unique in the page, or, with a container id, as the first element
  // with that id inside the container (found by its unique id). done, when given, gets whether
  // the element was found.
  using Done = std::function<void(bool found)>;
  // Appends the HTML at the end of the element (the body for an empty id).
  void InsertAdjacentHtml(const QString& elementId, const QString& html, Done done = {});
  void SetInnerHtml(const QString& containerId, const QString& elementId, const QString& html,
                    Done done = {});
  void SetOuterHtml(const QString& containerId, const QString& elementId, const QString& html,
                    Done done = {});
  void RemoveElement(const QString& containerId, const QString& elementId, Done done = {});
  void ClearBody();
  // The picture element shows the local file again (read anew, not from the browser's cache).
  void SetPictureSource(const QString& containerId, const QString& elementId, const QString& path,
                        Done done = {});
  // Calls the page's function with the texts as string arguments; done gets whether it ran
  // (false for a missing function or one that threw) and what it returned.
  void CallScriptFunction(const QString& function, const QStringList& args,
                          std::function<void(bool ran, const QVariant& result)> done = {});
  // Wraps every match of the words in the page's text (case-insensitive) in a yellow mark;
  // done gets how many were wrapped.
  void Highlight(const QString& words, std::function<void(int count)> done = {});
  // Posts kMsgFeedQueryStart (2133) to the command target when the body is empty or holds only
  // the line breaks the removed items left between them.
  void CheckBodyEmpty();
  // Gives the page's scroll bars the chosen skin's colours.
  void ApplySkinStyle();

  // The browser control; null before the host was first shown and without the module.
  IBrowserControl* Browser() { return m_browser; }

  // The click as the host reports it: nothing for an element without an id and for "express";
  // on the related page "answer" and "look" name their container by its SID_VALUE when it has
  // one.
  static std::optional<FeedClick> ReadClick(int pageKind, const QString& elementId,
                                            const QString& containerId,
                                            const QString& containerSid);
  // Whether the key is kept from the page.
  static bool SwallowsKey(int key, Qt::KeyboardModifiers modifiers);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void DrawDialog(QPainter* dc) override;

 private:
  struct Operation {
    QString script;
    bool pageWorld = false;
    // The script is one expression of the program's own (RunOwn): operations of this kind that
    // waited for the load run together, as one script.
    bool expression = false;
    std::function<void(const QVariant&)> done;
  };
  // Makes the browser control and loads the page asked for meanwhile; without the module the
  // waiting operations go.
  void MakeBrowser();
  // The control is made, or cannot be: the module is missing or did not load.
  bool BrowserDecided() const { return m_browser || m_noBrowser; }
  void Run(Operation operation);
  // Runs the operations together as one script whose value is the list of their values.
  void RunTogether(std::vector<Operation> operations);
  void RunOwn(const QString& body, const QStringList& args,
              std::function<void(const QVariant&)> done);
  void ElementOperation(const QString& body, const QStringList& args, Done done);
  bool TakeLink(const QUrl& url);
  void PostCommand(const PageCommand& command);
  void OnLoaded(bool ok);
  bool OnKey(const QKeyEvent& key);
  void OnClick(const QString& elementId, const QString& containerId, const QString& sid);

  IBrowserControl* m_browser = nullptr;  // a child widget, owned by this window
  bool m_noBrowser = false;              // the control could not be made
  QString m_page;                        // the page to load once the control is made
  HWND m_target;
  int m_pageKind = kNoPage;
  int m_keyKind = kNoPage;
  bool m_hasDocument = false;
  int m_pictureLoads = 0;
  std::deque<Operation> m_waiting;
};
