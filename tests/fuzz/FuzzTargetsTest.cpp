// A short fuzz run of every parser of received data on each test pass: fixed seed, bounded
// count (PQ_FUZZ_RUNS and PQ_FUZZ_SEED set a long run by hand). The sanitizers report any read
// beyond what arrived; each target checks the invariants of what it accepted. Every target is its
// own suite (<name>Fuzz), so that the runs go side by side.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FuzzInput.h"
#include "FuzzTarget.h"

namespace {

class ParserFuzzTest : public ::testing::Test {
 public:
  explicit ParserFuzzTest(const FuzzTarget& target) : m_target(target) {}

  void TestBody() override {
    ASSERT_FALSE(m_target.seeds().empty()) << "a target starts from well-formed inputs";
    const std::shared_ptr<void> environment = m_target.prepare ? m_target.prepare() : nullptr;
    ASSERT_TRUE(m_target.prepare == nullptr || environment) << "the target's set-up failed";
    RunFuzzTarget(m_target, FuzzRunCount(),
                  [](bool ok, const char* what) { EXPECT_TRUE(ok) << what; });
  }

 private:
  const FuzzTarget& m_target;
};

const bool registered = [] {
  for (const FuzzTarget* target : AllFuzzTargets()) {
    ::testing::RegisterTest((std::string(target->name) + "Fuzz").c_str(), "RandomAndMutatedInputs",
                            nullptr, nullptr, __FILE__, __LINE__,
                            [target]() -> ::testing::Test* { return new ParserFuzzTest(*target); });
  }
  return true;
}();

}  // namespace
