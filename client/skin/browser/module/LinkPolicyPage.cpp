/*
 * Decides for each navigation whether the view follows it, a hook takes it or it is dropped.
 * acceptNavigationRequest asks in a fixed order: the owner's own links, the program's schemes,
 * clicked links, then the viewable schemes. A link that wants a new window goes through a
 * short-lived page that passes its address to the same OpenOnDesktop. The constructor adds the
 * file guard and the click bridge only when the settings or hooks call for them.
 */
#include "LinkPolicyPage.h"

#include <QDir>
#include <QFileInfo>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>
#include <utility>

#include "PageBridge.h"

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
    // This page is still on the call stack, so it must not be deleted directly. Returning false
    // keeps the address from being loaded here as well.
    deleteLater();
    return false;
  }

 private:
  std::function<void(const QUrl&)> m_open;
};

// Refuses every local file outside the folders, to the page and to what it loads.
class LocalFolderGuard : public QWebEngineUrlRequestInterceptor {
 public:
  LocalFolderGuard(QStringList folders, QObject* parent)
      : QWebEngineUrlRequestInterceptor(parent), m_folders(std::move(folders)) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (!IsAllowedLocalFile(info.requestUrl(), m_folders)) info.block(true);
  }

 private:
  QStringList m_folders;
};

}  // namespace

bool IsAllowedLocalFile(const QUrl& url, const QStringList& folders) {
  if (folders.isEmpty() || !url.isLocalFile()) return true;
  // The real path: neither ".." nor a link leads out of a folder.
  const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
  // canonicalFilePath is empty for a file that does not exist, so such an address is refused.
  if (path.isEmpty()) return false;
  for (const QString& folder : folders) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The added slash keeps siblings out: with root /data/pics, /data/pics/a.png passes and
    // /data/pics2/a.png does not. A folder that does not exist has an empty root and is skipped,
    // as its prefix would otherwise be a bare "/".
    if (!root.isEmpty() && (path == root || path.startsWith(root + QLatin1Char('/')))) return true;
  }
  return false;
}

LinkPolicyPage::LinkPolicyPage(BrowserHooks hooks, BrowserPageSettings settings, QObject* parent)
    : QWebEnginePage(parent), m_hooks(std::move(hooks)) {
  this->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, settings.scripts);
  this->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  if (!settings.localFolders.isEmpty())
    setUrlRequestInterceptor(new LocalFolderGuard(settings.localFolders, this));
  if (m_hooks.elementClicked) {
    auto* channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("bridge"), new PageBridge(m_hooks, channel));
    setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    QWebEngineScript clicks;
    clicks.setName(QStringLiteral("pqclicks"));
    clicks.setSourceCode(PageBridge::ClickScript());
    clicks.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Must be the world given to setWebChannel, since qt.webChannelTransport, which the script
    // connects through, exists only there. Clicks inside sub-frames are not reported, because the
    // script runs in the main frame alone.
    clicks.setWorldId(QWebEngineScript::ApplicationWorld);
    clicks.setRunsOnSubFrames(false);
    scripts().insert(clicks);
  }
}

void LinkPolicyPage::OpenOnDesktop(const QUrl& url) const {
  if (m_hooks.openOnDesktop) m_hooks.openOnDesktop(url);
}

bool LinkPolicyPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool) {
  // Asked first and for every kind of navigation, so the owner can also take an address that was
  // reached without a click.
  if (m_hooks.ownLink && m_hooks.ownLink(url)) return false;
  // An address of the program's own schemes that its owner did not take goes nowhere.
  for (const char* scheme : kProgramSchemes)
    if (url.scheme() == QLatin1String(scheme)) return false;
  // A load started by the view's own Navigate has another type, so it passes on to the scheme
  // check instead of going to the desktop.
  if (type == NavigationTypeLinkClicked) {
    OpenOnDesktop(url);
    return false;
  }
  return IsViewableScheme(url.scheme());
}

QWebEnginePage* LinkPolicyPage::createWindow(WebWindowType) {
  return new NewWindowCatcher([this](const QUrl& url) { OpenOnDesktop(url); }, profile(), this);
}
