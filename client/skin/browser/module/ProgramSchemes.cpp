/*
 * Makes the program's schemes known to the browser and then denies their loads. Each step is
 * guarded by a static flag, so the calls made for every new view take effect once.
 */
#include "ProgramSchemes.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include "BrowserControl.h"

namespace {

class RefusingSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
  }
};

}  // namespace

void RegisterProgramSchemes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  for (const char* name : kProgramSchemes) {
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    QWebEngineUrlScheme::registerScheme(scheme);
  }
}

void RefuseProgramSchemeLoads() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // LinkPolicyPage names no profile and so uses the default one, which is why a handler installed
  // here covers its pages.
  QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
  // The profile owns the handler.
  auto* handler = new RefusingSchemeHandler(profile);
  for (const char* name : kProgramSchemes)
    profile->installUrlSchemeHandler(name, handler);
}
