#pragma once
// The page of the browser control: a link clicked in it (also one that asks for a new
// window) goes to the desktop through the shell's scheme allow-list (http, https, mailto)
// and is never followed in the view; the view itself goes only to http, https, file, qrc,
// data and about addresses.

#include <QWebEnginePage>

// Whether the view may show an address of this scheme.
bool IsViewableScheme(const QString& scheme);

class LinkPolicyPage : public QWebEnginePage {
 public:
  explicit LinkPolicyPage(QObject* parent = nullptr);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
};
