#pragma once
// The served sessions of the conversation windows: one over the registered desktop, with the
// relay the connection's server table names; none while no desktop is registered or no relay
// is known. Their viewers: the remote-desktop window over the same relay. The program
// registers one for its whole run.

#include "RemoteAssistSessions.h"

class RemoteAssistSessionsForChat : public RemoteAssistSessions {
 public:
  std::unique_ptr<RemoteHelperSession> CreateHelperSession(QWidget* owner) override;
  std::unique_ptr<RemoteAssistViewer> CreateViewer(QWidget* owner) override;
};
