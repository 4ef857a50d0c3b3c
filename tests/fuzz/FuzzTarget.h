#pragma once
// A parser of received data, as the fuzz runs see it: a name, a few well-formed inputs to
// start mutating from, and a function that feeds one input to the parser and reports each
// invariant it checks. The sanitizers catch any read beyond the input.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

using FuzzBytes = std::vector<std::uint8_t>;
// check(condition, what): an invariant of the parser's result.
using FuzzCheck = std::function<void(bool, const char*)>;

struct FuzzTarget {
  const char* name;
  std::vector<FuzzBytes> (*seeds)();
  void (*feed)(std::span<const std::uint8_t> input, const FuzzCheck& check);
};

// The parsers of the client: packets and their parts, the sign-in, route, version and QR
// answers, JSON, the HTML template, AMR, JPEG,
// Base64 and the settings-file reader.
const std::vector<FuzzTarget>& ClientFuzzTargets();
