#include "LinkPolicyPage.h"

#include <QWebEngineSettings>

#include <functional>
#include <utility>

namespace {

// Stands in for the new window a link asks for: hands its first address on and goes away.
class NewWindowCatcher : public QWebEnginePage {
 public:
  NewWindowCatcher(std::function<void(const QUrl&)> open, QWebEngineProfile* profile,
                   QObject* parent)
      : QWebEnginePage(profile, parent), m_open(std::move(open)) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    m_open(url);
    deleteLater();
    return false;
  }

 private:
  std::function<void(const QUrl&)> m_open;
};

}  // namespace

LinkPolicyPage::LinkPolicyPage(BrowserHooks hooks, BrowserPageSettings settings, QObject* parent)
    : QWebEnginePage(parent), m_hooks(std::move(hooks)) {
  this->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, settings.scripts);
  this->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

void LinkPolicyPage::OpenOnDesktop(const QUrl& url) const {
  if (m_hooks.openOnDesktop) m_hooks.openOnDesktop(url);
}

bool LinkPolicyPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool) {
  if (m_hooks.ownLink && m_hooks.ownLink(url)) return false;
  if (type == NavigationTypeLinkClicked) {
    OpenOnDesktop(url);
    return false;
  }
  return IsViewableScheme(url.scheme());
}

QWebEnginePage* LinkPolicyPage::createWindow(WebWindowType) {
  return new NewWindowCatcher([this](const QUrl& url) { OpenOnDesktop(url); }, profile(), this);
}
