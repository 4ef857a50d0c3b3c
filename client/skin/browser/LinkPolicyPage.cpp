#include "LinkPolicyPage.h"

#include "ShellHelpers.h"

namespace {

// Stands in for the new window a link asks for: hands its first address to the desktop and
// goes away.
class NewWindowCatcher : public QWebEnginePage {
 public:
  explicit NewWindowCatcher(QWebEngineProfile* profile, QObject* parent)
      : QWebEnginePage(profile, parent) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    OpenWebUrl(url.toString());
    deleteLater();
    return false;
  }
};

}  // namespace

bool IsViewableScheme(const QString& scheme) {
  const QString lower = scheme.toLower();
  return lower == u"http" || lower == u"https" || lower == u"file" || lower == u"qrc" ||
         lower == u"data" || lower == u"about";
}

LinkPolicyPage::LinkPolicyPage(QObject* parent) : QWebEnginePage(parent) {}

bool LinkPolicyPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool) {
  if (type == NavigationTypeLinkClicked) {
    OpenWebUrl(url.toString());
    return false;
  }
  return IsViewableScheme(url.scheme());
}

QWebEnginePage* LinkPolicyPage::createWindow(WebWindowType) {
  return new NewWindowCatcher(profile(), this);
}
