#pragma once
// The served sessions and the viewers the remote-assistance library makes for a conversation window
// (which reports their breaks with WM_USER+100 and +101); none while it has registered nothing, or
// while the desktop cannot be shown.

#include <memory>

#include "RemoteAssistViewer.h"
#include "RemoteHelperSession.h"
#include "UpwardCalls.h"

class QWidget;

class RemoteAssistSessions : public UpwardCalls<RemoteAssistSessions> {
 public:
  virtual std::unique_ptr<RemoteHelperSession> CreateHelperSession(QWidget* /*owner*/) {
    return nullptr;
  }
  // The viewer of the peer's desktop, reporting to the window as the served session does and
  // with WM_USER+102 when its user ends the session.
  virtual std::unique_ptr<RemoteAssistViewer> CreateViewer(QWidget* /*owner*/) { return nullptr; }
};
