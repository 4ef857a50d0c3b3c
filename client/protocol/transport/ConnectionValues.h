#pragma once
// Process-wide values of the connection, shared by every request builder and the
// connection threads.

#include <atomic>
#include <cstdint>

#include "RecvQueue.h"
#include "SendQueue.h"

// From the login reply.
extern std::atomic<std::uint32_t> LoginKey;
extern std::atomic<std::uint32_t> OwnUserId;

// The outgoing packets and the packet counter (SendQueue.ResetSequence(1) after a login).
extern CSendQueue SendQueue;
// The received packets and messages.
extern CRecvQueue RecvQueue;
