#pragma once
// The page of the browser control: the owner's own links go to its ownLink hook; any other
// link clicked in it (also one that asks for a new window) goes to the openOnDesktop hook and
// is never followed in the view; the view itself goes only to http, https, file, qrc, data and
// about addresses. With the elementClicked hook set, the page carries the bridge that its
// clicks are reported through (PageBridge), in the program's own script world; with local
// folders set, local files outside them are refused to the page and everything it loads.

#include <QWebEnginePage>

#include "BrowserControl.h"

class LinkPolicyPage : public QWebEnginePage {
 public:
  LinkPolicyPage(BrowserHooks hooks, BrowserPageSettings settings, QObject* parent = nullptr);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  void OpenOnDesktop(const QUrl& url) const;

  BrowserHooks m_hooks;
};

// True when the address is no local file, or a file inside one of the folders (none: any).
bool IsAllowedLocalFile(const QUrl& url, const QStringList& folders);
