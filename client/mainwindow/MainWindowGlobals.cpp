/*
 * Locates the mail client through its uninstall entry in the registry and starts it with the
 * caller's launcher; as long as the path is empty, RunMailClient returns false without calling the
 * launcher.
 */
#include "MainWindowGlobals.h"

#include "Registry.h"

QString g_strMailClientPath;
bool g_bLargeAvatars = false;
QString g_strDefaultFontFace;
bool g_bMayCreateGroups = true;

void FindMailClientPath() {
  const std::optional<QString> command = Registry::GetValue(
      RegistryHive::LocalMachine,
      QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VantorixM"),
      QStringLiteral("UninstallString"));
  if (!command) return;
  QString path = command->left(2047);
  if (path.startsWith(u'"')) path.remove(0, 1);
  const qsizetype slash = path.lastIndexOf(u'\\');
  // Without a backslash after the first character nothing is cut, and the program name is appended
  // to the whole text.
  if (slash > 0) path.truncate(slash);
  g_strMailClientPath = path + QStringLiteral("\\VantorixM.exe");
}

bool RunMailClient(const ProgramLauncher& launch) {
  if (g_strMailClientPath.isEmpty()) return false;
  return launch(g_strMailClientPath, {});
}
