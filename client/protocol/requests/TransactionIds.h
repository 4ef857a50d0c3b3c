#pragma once
// The process-wide numbering of requests whose answers are matched by their transaction
// number. One counter serves every family. A timed number adds the current time in seconds;
// it is kept strictly above every timed number handed out before, so that two requests of
// one process never share a number (the counter plus the time alone repeats when the clock
// moves on by as much as the counter fell behind).

#include <cstdint>

// The incremented counter.
std::uint32_t NextTransactionId();
// The incremented counter plus the current time in seconds plus 1, raised where needed above
// the previous timed number.
std::uint32_t NextTimedTransactionId();
// The same with a given time (seconds since 1970), for tests.
std::uint32_t NextTimedTransactionId(std::uint32_t nowSeconds);
