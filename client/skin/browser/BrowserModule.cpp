/*
 * Thin layer over ProgramModule that fetches the browser module's factory, makes controls with it
 * and says where the module is and why it failed.
 */
#include "BrowserModule.h"

#include <utility>

#include "Log.h"
#include "ProgramModule.h"
#include "ShellHelpers.h"

IBrowserControlFactory* BrowserModule::Factory() {
  QString failure;
  auto* factory = ProgramModule::Get<IBrowserControlFactory>(QStringLiteral(PQ_BROWSER_MODULE_FILE),
                                                             "browser control", &failure);
  // The log line hangs on the failure text, not on the null factory.
  if (!failure.isEmpty()) LogError(__FILE__, __LINE__, u"browser %s\r\n", failure);
  return factory;
}

IBrowserControl* BrowserModule::CreateControl(QWidget* parent, BrowserHooks hooks,
                                              BrowserPageSettings settings) {
  IBrowserControlFactory* factory = Factory();
  if (!factory) return nullptr;
  // The module links none of the program's libraries, so the default opener must come from this
  // side, before the hooks are moved away.
  if (!hooks.openOnDesktop)
    hooks.openOnDesktop = [](const QUrl& url) { OpenWebUrl(url.toString()); };
  return factory->Create(parent, std::move(hooks), settings);
}

QString BrowserModule::Path() {
  return ProgramModule::Path(QStringLiteral(PQ_BROWSER_MODULE_FILE));
}

QString BrowserModule::Failure() {
  return ProgramModule::Failure(QStringLiteral(PQ_BROWSER_MODULE_FILE));
}
