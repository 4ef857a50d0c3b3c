#pragma once
// An idle time that tests set; unknown until they do.

#include "IdleTimeSource.h"

class FakeIdleTimeSource : public IdleTimeSource {
 public:
  std::optional<std::uint32_t> IdleMs() override { return idleMs; }

  std::optional<std::uint32_t> idleMs;
};
