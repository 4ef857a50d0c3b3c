/*
 * Asks each interface whether an implementation is registered and lists those without one. The
 * answer is worked out anew on each call, so LogServed names only what is unregistered at that
 * moment.
 */
#include "RecordingStandIns.h"

#include "ChatDlgCalls.h"
#include "ChatFileCalls.h"
#include "Log.h"
#include "SettingsCalls.h"

QStringList RecordingStandIns::Served() {
  QStringList served;
  // The interfaces whose own defaults record every call.
  if (!ChatDlgCalls::Registered()) served.append(QStringLiteral("ChatDlgCalls"));
  if (!ChatFileCalls::Registered()) served.append(QStringLiteral("ChatFileCalls"));
  if (!SettingsCalls::Registered()) served.append(QStringLiteral("SettingsCalls"));
  return served;
}

void RecordingStandIns::LogServed() {
  LogInfo(u"served by stand-ins until their subsystems exist: %s\r\n",
          Served().join(QStringLiteral(", ")));
}
