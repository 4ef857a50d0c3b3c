#pragma once
// What hands a URL or a local file to the desktop. The default opens it with
// QDesktopServices; tests install a recorder so that nothing is launched.

#include <QUrl>

class ShellOpener {
 public:
  virtual ~ShellOpener() = default;
  // True when the desktop accepted the URL.
  virtual bool OpenUrl(const QUrl& url) = 0;

  // The opener in use; never null.
  static ShellOpener& Current();
  // Installs an opener owned by the caller; null restores the default. Not for use while
  // another thread opens something.
  static void Install(ShellOpener* opener);
};
