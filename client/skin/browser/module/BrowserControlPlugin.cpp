#include "BrowserControlPlugin.h"

#include <utility>

#include "Explorer1.h"

IBrowserControl* BrowserControlPlugin::Create(QWidget* parent, BrowserHooks hooks,
                                              BrowserPageSettings settings) {
  return new CExplorer1(parent, std::move(hooks), settings);
}
