/*
 * Makes the screen source and the input sink for an X11 display, or logs why it cannot. Both
 * factories clear the last failure, check the platform through OnX11 and let the opened class fill
 * in its own reason, so m_failure describes the latest attempt only.
 */
#include "XcbDesktop.h"

#include <QGuiApplication>

#include "Log.h"
#include "XTestInputSink.h"
#include "XcbScreenSource.h"

namespace {

void LogFailure(const std::string& failure) {
  LogError(__FILE__, __LINE__, u"remote assistance: the desktop cannot be served: %s\r\n",
           QString::fromStdString(failure));
}

}  // namespace

XcbDesktop::XcbDesktop(std::string display) : m_display(std::move(display)) {}

bool XcbDesktop::OnX11() {
  // An explicitly named display skips the platform check, since it need not be the one Qt draws
  // on.
  if (!m_display.empty()) return true;
  const QString platform = QGuiApplication::platformName();
  if (platform == u"xcb") return true;
  m_failure = "the program does not run on an X11 screen (platform " + platform.toStdString() + ')';
  return false;
}

std::unique_ptr<ScreenSource> XcbDesktop::CreateScreenSource() {
  m_failure.clear();
  std::unique_ptr<ScreenSource> source;
  if (OnX11()) source = XcbScreenSource::Open(DisplayName(), m_failure);
  if (!source) LogFailure(m_failure);
  return source;
}

std::unique_ptr<InputSink> XcbDesktop::CreateInputSink() {
  m_failure.clear();
  std::unique_ptr<InputSink> sink;
  if (OnX11()) sink = XTestInputSink::Open(DisplayName(), m_failure);
  if (!sink) LogFailure(m_failure);
  return sink;
}
