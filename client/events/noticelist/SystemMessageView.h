#pragma once
// The page of a system message: the message's HTML under a fixed style, shown without scripts
// and without loading anything (no local file, no remote address, no picture), written to no
// file. A clicked link opens only for http, https and mailto. UI thread.

#include <QTextBrowser>

class SystemMessageView : public QTextBrowser {
 public:
  explicit SystemMessageView(QWidget* parent = nullptr);

  // Shows the message body as the page.
  void ShowMessage(const QString& body);
  // Nothing is loaded: every resource the page names stays empty.
  QVariant loadResource(int type, const QUrl& name) override;
};
