#pragma once
// The user's X11 desktop as the helped side serves it: the screen through XcbScreenSource and
// the input through XTestInputSink, each on a connection of its own to the display. Where the
// program does not run on X11 (Wayland, offscreen) there is no screen to serve: neither is
// made, the log says why and the conversation window says that remote assistance is not
// available. The program registers one for its whole run.

#include <string>

#include "RemoteDesktop.h"

class XcbDesktop : public RemoteDesktop {
 public:
  // display: the X display to serve (empty: the one the program shows its windows on).
  explicit XcbDesktop(std::string display = {});

  std::unique_ptr<ScreenSource> CreateScreenSource() override;
  std::unique_ptr<InputSink> CreateInputSink() override;

  // Why the last source or sink could not be made; empty when it was.
  const std::string& Failure() const { return m_failure; }

 private:
  // The display to connect to; false (with the failure set) when there is no X11 screen.
  bool OnX11();
  const char* DisplayName() const { return m_display.empty() ? nullptr : m_display.c_str(); }

  const std::string m_display;
  std::string m_failure;
};
