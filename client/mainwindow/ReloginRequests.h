#pragma once
// The synchronisation requests that follow an automatic re-login, in their order.

#include "SyncSince.h"

class OwnConnectionHost;

// Queues the requests: 67, 78, 9, 13 (after the full-list mark is cleared), 57, 61, 59, 63,
// 209, 94, 131, 151, 172, 202, the visitors' follow-ups, 248, 168 and 104 (one day before the
// newest contact-group change, or 0 when that is a day or less).
void SendReloginRequests(const SyncSince& since, OwnConnectionHost& calls);
