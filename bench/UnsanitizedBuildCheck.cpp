// Linked into every benchmark. The sanitizers multiply the memory of every allocation and slow
// every access, so a figure taken in a build that carries them says nothing of the program a
// user runs: such a benchmark refuses to start, before any benchmark code runs, and says how to
// build one that may report.

#include <cstdio>
#include <cstdlib>

namespace {

#ifdef PQ_SANITIZED_BUILD
struct RefuseSanitizedBuild {
  RefuseSanitizedBuild() {
    std::fputs("This benchmark was built with the sanitizers and reports nothing. Build it "
               "without them: cmake -S . -B build-release -G Ninja "
               "-DCMAKE_BUILD_TYPE=Release && cmake --build build-release\n",
               stderr);
    std::_Exit(2);
  }
};
const RefuseSanitizedBuild refuseSanitizedBuild;
#endif

}  // namespace
