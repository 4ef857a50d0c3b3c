#pragma once
// How the C library's allocator pools the memory of the program's threads. By default it
// gives threads pools of their own; memory that one thread allocates and another frees (the
// receive thread decodes a whole organisation's rows, the window thread stores and frees them)
// then stays in the first thread's pool, and the window thread's next large build (the
// contact store, the organisation tree) takes fresh memory beside it: a 50,000-person sign-in
// peaked 40 MB higher for it. With one pool the freed memory is used again. Call it at the
// very start of main, before any thread exists.

// One pool for every thread; false when the C library refused it (or has no such setting).
// Under AddressSanitizer, whose allocator replaces the C library's, there is nothing to set.
bool UseOneAllocatorArena();
