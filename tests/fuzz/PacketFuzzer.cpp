// libFuzzer target of the packet and proxy parsers (built with -DPQ_FUZZ=ON and clang).

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FeedPacketParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CPartAssembler assembler;
  FeedPacketParsers(data, size, assembler, [](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "invariant broken: %s\n", what);
      std::abort();
    }
  });
  return 0;
}
