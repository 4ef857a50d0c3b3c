#pragma once
// The windows of other programs on the desktop (in place of FindWindow, IsWindowVisible and
// SetForegroundWindow on them). XcbForeignWindowBackend asks an X11 desktop; tests register
// FakeForeignWindowBackend. The program's one backend is reached through Current(). UI thread.

#include <QString>

class ForeignWindowBackend {
 public:
  virtual ~ForeignWindowBackend() = default;
  // Brings the shown top-level window whose title is exactly this text to the front. False when
  // there is none, or when the desktop lets no program do so (Wayland, the offscreen platform).
  virtual bool RaiseWindowTitled(const QString& title) = 0;

  // The registered backend, else the desktop's own (made at the first call).
  static ForeignWindowBackend& Current();
  // Null restores the desktop's own.
  static void Register(ForeignWindowBackend* backend);
};
