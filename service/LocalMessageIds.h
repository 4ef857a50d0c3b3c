#pragma once
// Message ids for the conversation and notice families: the seconds since 1970 times 2^20
// plus a counter, strictly increasing within the process and above the ids of an earlier
// run. The service's message relay hands out its own ids; where both must form one sequence,
// give these families that allocator instead. Service thread only.

#include <cstdint>

std::uint64_t NextLocalMessageId();
