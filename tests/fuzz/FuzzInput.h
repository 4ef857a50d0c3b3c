#pragma once
// The inputs of a bounded fuzz run: random bytes, and seeds mutated by flipping, cutting,
// growing, rewriting their length words and writing edge values into them. A fixed seed makes
// every run the same.

#include <cstddef>
#include <initializer_list>
#include <random>

#include "FuzzTarget.h"

// count big-endian u32 words that cycle through the values: a body whose counts, lengths and
// ids fit, for seeds.
FuzzBytes CycledWords(std::initializer_list<std::uint32_t> values, std::size_t count);

FuzzBytes RandomFuzzBytes(std::mt19937& random, std::size_t maxLength);
void MutateFuzzBytes(std::mt19937& random, FuzzBytes& bytes);

// How many inputs a run feeds to each target: PQ_FUZZ_RUNS when set (a long run by hand),
// else the short run of every test pass.
std::size_t FuzzRunCount();

// Feeds count inputs to the target: a quarter random, the rest mutated seeds (every seed
// also once as it is). The random sequence starts from PQ_FUZZ_SEED when set (a long run by
// hand may explore other inputs than the test pass), else from a fixed number.
void RunFuzzTarget(const FuzzTarget& target, std::size_t count, const FuzzCheck& check);
