#pragma once
// The request table: which family routine a signed-in client's request or reassembled message
// reaches. One row per command, sorted by command; the commands a client sends that the table
// leaves out on purpose are listed apart, each with the reason.

#include <cstdint>
#include <span>

#include "CommandNumbers.h"
#include "CommandTable.h"
#include "InboundPacket.h"

class RequestFamilies;
class ServiceHub;

// A routine of the table: the request of the session's user senderId (what the packet claims
// is never trusted). May throw std::runtime_error.
using RequestRoutine = void (*)(RequestFamilies& families, ServiceHub& hub, std::uint32_t senderId,
                                const InboundPacket& request);

using RequestRoute = CommandRow<RequestRoutine>;

// The rows, sorted by command with no command twice.
std::span<const RequestRoute> RequestRoutes();
// The client commands taken elsewhere, with the reason.
std::span<const IgnoredCommand> IgnoredRequests();
// The routine of a command; null when it has none.
RequestRoutine FindRequestRoutine(CommandNumber command);

// Runs the routine of the request; false when its command has none. Throws what the routine
// throws.
bool DispatchRequest(RequestFamilies& families, ServiceHub& hub, std::uint32_t senderId,
                     const InboundPacket& request);
