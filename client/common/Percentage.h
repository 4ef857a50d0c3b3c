#pragma once
// The one percentage of the program: how much of a whole a part is, as the progress bars,
// file cards, transfer records and zoom texts show it. Stateless and thread-safe.

#include <cstdint>

// The whole percent of part over whole, rounded down and exact for any size (no floating
// point: 29 of 100 is 29, 1 of 3 is 33); 0 for a part of 0 or less; 100 once the part reaches
// the whole, so an empty whole counts as complete and only a complete part gives 100.
int PercentOf(std::int64_t part, std::int64_t whole);
