#pragma once
// Process-wide values of the activity feed's windows.

#include <atomic>
#include <cstdint>

// The contact whose personal feed page was opened last; 0 while none was opened. The personal
// page sets it; the change check of its posts reads it.
extern std::atomic<std::int32_t> PersonalContactId;
