#pragma once
// The browser module's entry: the object the program's loader finds in the module, which
// makes browser controls (CExplorer1).

#include <QObject>

#include "BrowserControl.h"

class BrowserControlPlugin : public QObject, public IBrowserControlFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID PQ_BROWSER_CONTROL_FACTORY_IID)
  Q_INTERFACES(IBrowserControlFactory)

 public:
  // The module is loaded before the first browser object is made: the program's schemes are
  // registered while the browser still takes them.
  BrowserControlPlugin();
  IBrowserControl* Create(QWidget* parent, BrowserHooks hooks,
                          BrowserPageSettings settings) override;
};
