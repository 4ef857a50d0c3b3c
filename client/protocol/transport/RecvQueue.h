#pragma once
// The received packets and reassembled messages waiting for the process thread, in arrival
// order. The receive thread appends; the process thread takes them one at a time.

#include "InboundPacket.h"
#include "LockedQueue.h"

using CRecvQueue = CLockedQueue<InboundPacket>;
