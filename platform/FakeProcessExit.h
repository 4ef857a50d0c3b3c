#pragma once
// The end of the process as tests see it: the codes it was asked to end with, in order.

#include <vector>

#include "ProcessExit.h"

class FakeProcessExit : public ProcessExit {
 public:
  void Exit(int code) override { codes.push_back(code); }

  std::vector<int> codes;
};
