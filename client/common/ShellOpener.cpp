/*
 * Sends every OpenUrl call made through Current to the installed opener or, while that pointer is
 * null, to a static QDesktopServices opener that lives until the program exits.
 */
#include "ShellOpener.h"

#include <QDesktopServices>

namespace {

class DesktopOpener : public ShellOpener {
 public:
  bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

ShellOpener*& InstalledOpener() {
  static ShellOpener* opener = nullptr;
  return opener;
}

}  // namespace

ShellOpener& ShellOpener::Current() {
  static DesktopOpener desktop;
  ShellOpener* installed = InstalledOpener();
  return installed ? *installed : desktop;
}

void ShellOpener::Install(ShellOpener* opener) {
  InstalledOpener() = opener;
}
