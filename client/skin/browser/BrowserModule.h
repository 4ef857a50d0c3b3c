#pragma once
// The loader of the browser module (the library that alone links Qt WebEngine, see
// module/CMakeLists.txt). The module is loaded on the first request for a browser control,
// from the executable's own folder (where it ships), never from the current folder (which a
// developer switch may make the program folder) or the library search path, and stays loaded
// until the process ends. A missing or broken module is reported in the log once per path;
// the callers then go on without a control. UI thread only.

#include <QString>

#include "BrowserControl.h"

class BrowserModule {
 public:
  // A new control, a child widget of parent (which owns it); nullptr when the module cannot
  // be loaded. openOnDesktop, when not set, opens the link through the shell's allow-list.
  static IBrowserControl* CreateControl(QWidget* parent, BrowserHooks hooks,
                                        BrowserPageSettings settings);
  // The module's factory, loaded on the first call; nullptr when it cannot be loaded.
  static IBrowserControlFactory* Factory();
  // Where the module is looked for: in the executable's folder unless another was set.
  static QString Path();
  // Looks for the module in this folder from now on (empty: the executable's); programs and
  // tests run from outside the program folder.
  static void SetFolder(const QString& folder);
};
