#include "SystemMessageView.h"

#include "ShellHelpers.h"

SystemMessageView::SystemMessageView(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  document()->setDefaultStyleSheet(
      QStringLiteral("p{margin:0px;padding:0px;} body{font-size:12px; font-family:Arial;}"));
  // The address shows under the pointer before the link is clicked.
  connect(this, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
          [this](const QUrl& url) { setToolTip(url.isEmpty() ? QString() : url.toString()); });
  connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
    OpenWebUrl(url.toString());
  });
}

void SystemMessageView::ShowMessage(const QString& body) {
  setHtml(body);
}

QVariant SystemMessageView::loadResource(int, const QUrl&) {
  return {};
}
