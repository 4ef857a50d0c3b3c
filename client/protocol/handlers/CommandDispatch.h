#pragma once
// The command table: which routine a received packet or reassembled message reaches on the
// process thread. One row per command, sorted by command; the application channel's
// answers go to the channel (AppChannel.h) before the table is asked.

#include <cstdint>
#include <span>

#include "CommandNumbers.h"
#include "CommandTable.h"
#include "InboundPacket.h"

// A routine of the table; origin 1 from the server, 0 for an own message handed back as not
// sent.
using CommandRoutine = void (*)(const InboundPacket& message, int origin);

using CommandRoute = CommandRow<CommandRoutine>;

// The rows, sorted by command with no command twice.
std::span<const CommandRoute> CommandRoutes();
// The commands the server may send that are received elsewhere or not read at all, with the
// reason.
std::span<const IgnoredCommand> IgnoredCommands();
// The routine of a command; null when it has none.
CommandRoutine FindCommandRoutine(CommandNumber command);

// Runs the handler of a received packet or message; origin 1 from the server, 0 for an own
// message handed back as not sent.
void DispatchCommand(const InboundPacket& message, int origin);
