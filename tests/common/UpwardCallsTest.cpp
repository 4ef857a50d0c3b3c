#include <gtest/gtest.h>

#include "UpwardCalls.h"

namespace {

class ProbeCalls : public UpwardCalls<ProbeCalls> {
 public:
  virtual int Answer() { return 0; }
  virtual void Touch() {}
};

class RecordingProbe : public ProbeCalls {
 public:
  int Answer() override { return 42; }
  void Touch() override { ++touched; }
  int touched = 0;
};

// Calls reach the registered implementation; before registering and after unregistering they
// reach the do-nothing default, which is one object for the whole process.
TEST(UpwardCallsTest, CallsReachTheRegisteredImplementationOrTheDoNothingDefault) {
  ProbeCalls& fallback = ProbeCalls::Current();
  EXPECT_EQ(fallback.Answer(), 0);
  fallback.Touch();

  RecordingProbe probe;
  ProbeCalls::Register(&probe);
  EXPECT_EQ(&ProbeCalls::Current(), &probe);
  EXPECT_EQ(ProbeCalls::Current().Answer(), 42);
  ProbeCalls::Current().Touch();
  EXPECT_EQ(probe.touched, 1);

  ProbeCalls::Register(nullptr);
  EXPECT_EQ(&ProbeCalls::Current(), &fallback);
  ProbeCalls::Current().Touch();
  EXPECT_EQ(probe.touched, 1);
}

}  // namespace
