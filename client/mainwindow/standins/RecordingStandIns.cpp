#include "RecordingStandIns.h"

#include "ChatDlgCalls.h"
#include "ChatFileCalls.h"
#include "IncomingEventRouteStandIn.h"
#include "Log.h"
#include "SettingsCalls.h"

QStringList RecordingStandIns::Served() {
  QStringList served;
  // The interfaces whose own defaults record every call.
  if (!ChatDlgCalls::Registered()) served.append(QStringLiteral("ChatDlgCalls"));
  if (!ChatFileCalls::Registered()) served.append(QStringLiteral("ChatFileCalls"));
  if (!SettingsCalls::Registered()) served.append(QStringLiteral("SettingsCalls"));
  // The incoming events' routes of what they do not handle yet, while one is not replaced.
  if (IncomingEventRouteStandIn::AnyStillRouted())
    served.append(QStringLiteral("IncomingEventRoutes"));
  return served;
}

void RecordingStandIns::LogServed() {
  LogInfo(u"served by stand-ins until their subsystems exist: %s\r\n",
          Served().join(QStringLiteral(", ")));
}
