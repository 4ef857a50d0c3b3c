#pragma once
// The user's own desktop as the helped side serves it: its screen and its input injection.
// The desktop's implementation registers itself; while none is registered there is nothing to
// serve, and a conversation window says that remote assistance is not available.

#include <memory>

#include "InputSink.h"
#include "ScreenSource.h"
#include "UpwardCalls.h"

class RemoteDesktop : public UpwardCalls<RemoteDesktop> {
 public:
  virtual std::unique_ptr<ScreenSource> CreateScreenSource() { return nullptr; }
  virtual std::unique_ptr<InputSink> CreateInputSink() { return nullptr; }
};
