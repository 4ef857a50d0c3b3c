/*
 * Registers the program's schemes as soon as the plugin object is constructed, then makes a
 * CExplorer1 under the given parent for each request.
 */
#include "BrowserControlPlugin.h"

#include <utility>

#include "Explorer1.h"
#include "ProgramSchemes.h"

BrowserControlPlugin::BrowserControlPlugin() {
  RegisterProgramSchemes();
}

IBrowserControl* BrowserControlPlugin::Create(QWidget* parent, BrowserHooks hooks,
                                              BrowserPageSettings settings) {
  return new CExplorer1(parent, std::move(hooks), settings);
}
