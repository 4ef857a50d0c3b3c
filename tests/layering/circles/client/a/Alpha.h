/*
 * Does not include Beta.h, which includes this header itself.
 */
#pragma once

class Alpha {
 public:
  int Value() const;
};
