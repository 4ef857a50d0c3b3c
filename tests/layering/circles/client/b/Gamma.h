/*
 * Declares one class whose methods are defined in two source files.
 */
#pragma once

class Gamma final {
 public:
  int First() const;
  int Second() const;
};
