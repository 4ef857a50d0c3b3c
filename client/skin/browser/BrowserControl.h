#pragma once
// The browser control as the windows that show pages see it. The control itself lives in the
// browser module (a library of its own that alone links Qt WebEngine, loaded when the first
// page view is made; see BrowserModule.h), so that a program that never shows a page never
// loads Qt WebEngine.
//
// What the control tells its owner goes through BrowserHooks, which the owner fills: the
// module links no library of the program, and so has no copy of the program's own state
// (the window registry, the log, the shell's opener).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

class QKeyEvent;
class QWidget;

// The program's own schemes. The browser knows them (an address of a scheme it does not know is
// refused before navigation starts, so it would never reach the owner's ownLink hook) but never
// loads one: an address of them is a request to the control's owner.
inline constexpr const char* kProgramSchemes[] = {"pqfeed", "pqhistory"};

// Whether the control may show an address of this scheme.
inline bool IsViewableScheme(const QString& scheme) {
  const QString lower = scheme.toLower();
  return lower == u"http" || lower == u"https" || lower == u"file" || lower == u"qrc" ||
         lower == u"data" || lower == u"about";
}

struct BrowserHooks {
  // A left or right press in the page.
  std::function<void()> pressed;
  // A link the user clicked, or the first address of a new window a page asked for: handed
  // to the desktop, never followed in the control.
  std::function<void(const QUrl&)> openOnDesktop;
  // Every address the page is about to go to, first: true when the owner has taken it (its
  // own links); the control then does not go there.
  std::function<bool(const QUrl&)> ownLink;
  // A key of the page (its shortcut check, press and release all come here): true when the
  // owner swallows it.
  std::function<bool(const QKeyEvent& key)> swallowKey;
  // A click in the page on an element with an id (elementId), with the nearest enclosing
  // element with an id (containerId; for the item buttons "forward", "addgood", "comment",
  // "delzan", "delete" and "delete2" the nearest with another id, so that the picture inside
  // such an anchor names the item) and that element's SID_VALUE attribute (empty without).
  // Clicks on elements without an id, or without such a container, are not told. Set, it
  // makes the control carry a bridge that the page's own scripts cannot reach.
  std::function<void(const QString& elementId, const QString& containerId,
                     const QString& containerSid)>
      elementClicked;
  // A load ended, with whether the page loaded.
  std::function<void(bool ok)> loaded;
};

// How a page of the control runs.
struct BrowserPageSettings {
  bool scripts = true;
  // Off: right presses and the context menu are swallowed; the page never sees them and no
  // menu opens.
  bool rightClicks = true;
  // Not empty: the page and everything it loads from local files must lie inside one of these
  // folders; any other file is refused.
  QStringList localFolders;
};

class IBrowserControl {
 public:
  virtual ~IBrowserControl() = default;
  // The control's widget: a child of the parent it was made with, which owns it.
  virtual QWidget* Widget() = 0;
  // Shows the address: a local file path or an http, https, file or qrc URL. False (nothing
  // loaded) for other schemes.
  virtual bool Navigate(const QString& address) = 0;
  // The address shown (or being loaded).
  virtual QUrl Url() const = 0;
  // Goes back or forward in the control's history, or loads the page again.
  enum class Step { Back, Forward, Reload };
  virtual void GoStep(Step step) = 0;
  // Highlights the words in the page.
  virtual void FindText(const QString& words) = 0;
  // Runs a script among the page's own scripts (nothing runs while the page's scripts are off)
  // and hands its result to done; a script that failed gives an invalid value.
  virtual void RunPageScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
  // Runs a script of the program over the page's document, apart from the page's own scripts
  // (also while they are off), and hands its result to done.
  virtual void RunOwnScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
};

// What the browser module offers: makes controls.
class IBrowserControlFactory {
 public:
  virtual ~IBrowserControlFactory() = default;
  // A new control, a child widget of parent (owned by it; by the caller without a parent).
  virtual IBrowserControl* Create(QWidget* parent, BrowserHooks hooks,
                                  BrowserPageSettings settings) = 0;
};

#define PQ_BROWSER_CONTROL_FACTORY_IID "org.pelquardo.BrowserControlFactory/1"
Q_DECLARE_INTERFACE(IBrowserControlFactory, PQ_BROWSER_CONTROL_FACTORY_IID)
