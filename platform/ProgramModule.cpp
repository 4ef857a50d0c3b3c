/*
 * Opens Qt plug-ins by full path and hands out interfaces of their root objects. Interface builds
 * the path, looks it up in a table shared by all calls and goes through LoadRoot only on a miss.
 * The outcome is stored, null included, so a failed path is not tried again, and Failure reads the
 * text kept beside it.
 */
#include "ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPluginLoader>

namespace {

struct LoadState {
  QString folder;  // set by SetFolder; empty: the executable's
  // By path: the module's root object (owned by Qt's loader), or null when it failed.
  QHash<QString, QObject*> roots;
  // By path: why a module failed to load.
  QHash<QString, QString> failures;
};

LoadState& State() {
  static LoadState state;
  return state;
}

QObject* LoadRoot(const QString& path, QString* failure) {
  if (!QDir::isAbsolutePath(path)) {
    *failure = QStringLiteral("module path is not absolute: %1").arg(path);
    return nullptr;
  }
  // Destroying a QPluginLoader does not unload its library, so root stays valid after this local
  // is gone.
  QPluginLoader loader(path);
  QObject* root = loader.instance();
  if (!root)
    *failure = QStringLiteral("module not loaded: %1 (%2)").arg(path, loader.errorString());
  return root;
}

}  // namespace

void* ProgramModule::Interface(const QString& fileName, const char* iid, const char* what,
                               QString* failure) {
  failure->clear();
  const QString path = Path(fileName);
  QHash<QString, QObject*>& roots = State().roots;
  const auto known = roots.constFind(path);
  // A stored root is asked again, since this call may name another iid than the first one did.
  if (known != roots.constEnd()) return *known ? (*known)->qt_metacast(iid) : nullptr;
  QObject* root = LoadRoot(path, failure);
  if (root && !root->qt_metacast(iid)) {
    *failure = QStringLiteral("module %1 offers no %2").arg(path, QLatin1String(what));
    root = nullptr;
  }
  roots.insert(path, root);
  if (!root) State().failures.insert(path, *failure);
  return root ? root->qt_metacast(iid) : nullptr;
}

QString ProgramModule::Failure(const QString& fileName) {
  return State().failures.value(Path(fileName));
}

QString ProgramModule::Path(const QString& fileName) {
  const QString& set = State().folder;
  const QString folder = set.isEmpty() ? QCoreApplication::applicationDirPath() : set;
  return folder + u'/' + fileName;
}

// Results are kept by full path, so a file name already tried counts as new under another folder.
void ProgramModule::SetFolder(const QString& folder) {
  State().folder = folder;
}
