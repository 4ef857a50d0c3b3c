#pragma once
// The page of the browser control: the owner's own links go to its ownLink hook; any other
// link clicked in it (also one that asks for a new window) goes to the openOnDesktop hook and
// is never followed in the view; the view itself goes only to http, https, file, qrc, data and
// about addresses.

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
