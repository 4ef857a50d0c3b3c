/*
 * Defines the shared values once; both numbers start at 0.
 */
#include "ConnectionValues.h"

std::atomic<std::uint32_t> LoginKey{0};
std::atomic<std::uint32_t> OwnUserId{0};
CSendQueue SendQueue;
CRecvQueue RecvQueue;
