#pragma once
// The call and remote-assistance pieces, each in a header of its own now; this header goes
// once the remote-assistance library includes those.

#include "CallPanelHost.h"
#include "RemoteAssistSessions.h"
#include "RemoteHelperSession.h"
