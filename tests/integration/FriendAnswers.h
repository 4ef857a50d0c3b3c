#pragma once
// The friend packets that the client relays to the main window, applied as the main window
// applies them.

#include "ConnectionMessages.h"
#include "FriendRoutines.h"
#include "RecordingWindow.h"

// Waits for the friend packet of the command, forgets what the window kept and applies the
// packet; false when none came.
inline bool ApplyFriendAnswer(ScopedMainWindow& main, WPARAM command) {
  const auto copy = main.window().WaitFor(kMsgFriendPacket, command, 10000);
  if (!copy) return false;
  const PacketCopy packet{copy->bytes};
  main.window().Clear();
  return ApplyFriendPacket(command, packet);
}
