// libFuzzer entry of the parsers of received data (built with -DPQ_FUZZ=ON and clang): the
// target is named by PQ_FUZZ_TARGET (see FuzzTargetsTest for the names), Packets by default.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzTarget.h"

namespace {

const FuzzTarget& ChosenTarget() {
  const char* name = std::getenv("PQ_FUZZ_TARGET");
  for (const FuzzTarget& target : ClientFuzzTargets()) {
    if (name == nullptr || std::strcmp(name, target.name) == 0) return target;
  }
  std::fprintf(stderr, "no fuzz target named %s\n", name);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzTarget& target = ChosenTarget();
  target.feed({data, size}, [](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "invariant broken: %s\n", what);
      std::abort();
    }
  });
  return 0;
}
