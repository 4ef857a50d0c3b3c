#pragma once
// A receive thread that is only counted: each restart and the presence it was given.

#include <vector>

#include "LoginRestarter.h"

class RecordingRestarter : public LoginRestarter {
 public:
  bool Restart(int presence) override {
    presences.push_back(presence);
    return available;
  }

  std::vector<int> presences;
  bool available = true;
};
