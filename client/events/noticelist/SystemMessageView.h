#pragma once
// The page of a system message: the message's HTML under a fixed style, shown without scripts
// and without loading anything (no local file, no remote address, no picture), written to no
// file. Links take the skin's link colour and open only for http, https and mailto; the
// right button offers copying through the program's own menu. UI thread.

#include <QTextBrowser>

class SystemMessageView : public QTextBrowser {
 public:
  explicit SystemMessageView(QWidget* parent = nullptr);

  // Shows the message body as the page.
  void ShowMessage(const QString& body);
  // Nothing is loaded: every resource the page names stays empty, a picture one clear pixel.
  QVariant loadResource(int type, const QUrl& name) override;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
};
