#pragma once
// How the database engine runs in this process, set before any thread uses it.

// Sets the engine's process-wide options; call before any thread uses the engine. The engine
// then keeps no statistics of its memory: each of its allocations would otherwise take one lock
// that every connection shares, which the reads that split across processors wait on, and
// nothing in the program reads those statistics. False (the engine as it was) when the engine
// was already in use.
bool ConfigureDatabaseEngine();
