#pragma once
// Other programs' windows on an X11 desktop: the window manager's client list
// (_NET_CLIENT_LIST), their titles (_NET_WM_NAME, else WM_NAME) and map state, and the
// request to activate one (_NET_ACTIVE_WINDOW, as a pager asks). Without an X11 connection
// nothing is found. UI thread; the application object must exist.

#include "ForeignWindowBackend.h"

class XcbForeignWindowBackend : public ForeignWindowBackend {
 public:
  bool RaiseWindowTitled(const QString& title) override;
};
