#pragma once
// The inputs of a bounded fuzz run: random bytes, and seeds mutated by flipping, cutting,
// growing and rewriting their length words. A fixed seed makes every run the same.

#include <cstddef>
#include <random>

#include "FuzzTarget.h"

FuzzBytes RandomFuzzBytes(std::mt19937& random, std::size_t maxLength);
void MutateFuzzBytes(std::mt19937& random, FuzzBytes& bytes);

// How many inputs a run feeds to each target: PQ_FUZZ_RUNS when set (a long run by hand),
// else the short run of every test pass.
std::size_t FuzzRunCount();

// Feeds count inputs to the target: a quarter random, the rest mutated seeds (every seed
// also once as it is).
void RunFuzzTarget(const FuzzTarget& target, std::size_t count, const FuzzCheck& check);
