#include "BrowserModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

#include <utility>

#include "Log.h"
#include "ShellHelpers.h"

namespace {

struct LoadState {
  QString folder;                             // set by SetFolder; empty: the executable's
  QString tried;                              // the path the factory below came from
  bool triedOnce = false;
  IBrowserControlFactory* factory = nullptr;  // owned by Qt's plug-in loader
};

LoadState& State() {
  static LoadState state;
  return state;
}

IBrowserControlFactory* Load(const QString& path) {
  if (!QDir::isAbsolutePath(path)) {
    LogError(__FILE__, __LINE__, u"browser module path is not absolute: %s\r\n", path);
    return nullptr;
  }
  QPluginLoader loader(path);
  QObject* root = loader.instance();
  if (!root) {
    LogError(__FILE__, __LINE__, u"browser module not loaded: %s (%s)\r\n", path,
             loader.errorString());
    return nullptr;
  }
  auto* factory = qobject_cast<IBrowserControlFactory*>(root);
  if (!factory)
    LogError(__FILE__, __LINE__, u"browser module %s offers no browser control\r\n", path);
  return factory;
}

}  // namespace

IBrowserControlFactory* BrowserModule::Factory() {
  LoadState& state = State();
  const QString path = Path();
  if (!state.triedOnce || state.tried != path) {
    state.triedOnce = true;
    state.tried = path;
    state.factory = Load(path);
  }
  return state.factory;
}

IBrowserControl* BrowserModule::CreateControl(QWidget* parent, BrowserHooks hooks,
                                              BrowserPageSettings settings) {
  IBrowserControlFactory* factory = Factory();
  if (!factory) return nullptr;
  if (!hooks.openOnDesktop)
    hooks.openOnDesktop = [](const QUrl& url) { OpenWebUrl(url.toString()); };
  return factory->Create(parent, std::move(hooks), settings);
}

QString BrowserModule::Path() {
  const QString& set = State().folder;
  const QString folder = set.isEmpty() ? QCoreApplication::applicationDirPath() : set;
  return folder + QStringLiteral("/" PQ_BROWSER_MODULE_FILE);
}

void BrowserModule::SetFolder(const QString& folder) {
  State().folder = folder;
}
