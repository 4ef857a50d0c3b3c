#pragma once
// How the C library's allocator pools the memory of the program's threads. By default it
// gives threads pools of their own; memory that one thread allocates and another frees (the
// connection's threads decode a whole organisation's rows, other threads store and free them)
// then stays in the first thread's pool, and the next large build (the contact store, the
// organisation tree) takes fresh memory beside it: a 50,000-person sign-in peaked 40 MB higher
// for it. With one pool the freed memory is used again, but at the start every thread waits for
// that pool: the font configuration's reader, which allocates on every line it parses, ended
// 4-6 ms later with the window's thread building meanwhile. Two pools keep the sign-in's peak
// (128-140 MB at 50,000 people against 129-133 with one) and let the reader work beside the
// window's thread (its wait 0.4-1.7 ms instead of 5.9-6.3). Call it at the very start of main,
// before any thread exists.

// At most two pools, threads beyond sharing them; false when the C library refused it (or has
// no such setting). Under AddressSanitizer, whose allocator replaces the C library's, there is
// nothing to set.
bool LimitAllocatorArenas();
