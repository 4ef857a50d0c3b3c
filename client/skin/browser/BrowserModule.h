#pragma once
// The browser module (the library that alone links Qt WebEngine, see module/CMakeLists.txt),
// loaded through ProgramModule on the first request for a browser control and kept until the
// process ends. A missing or broken module is reported in the log once per path; the callers
// then go on without a control. UI thread only.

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
  // Where the module is looked for (ProgramModule::Path of its file).
  static QString Path();
  // Why the module could not be loaded; empty when it loaded or was not tried yet.
  static QString Failure();
};
