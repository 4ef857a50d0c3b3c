#pragma once
// The served sessions the remote-assistance library makes for a conversation window (which
// reports their breaks with WM_USER+100 and +101); none while it has registered nothing, or
// while the desktop cannot be shown.

#include <memory>

#include "RemoteHelperSession.h"
#include "UpwardCalls.h"

class QWidget;

class RemoteAssistSessions : public UpwardCalls<RemoteAssistSessions> {
 public:
  virtual std::unique_ptr<RemoteHelperSession> CreateHelperSession(QWidget* /*owner*/) {
    return nullptr;
  }
};
