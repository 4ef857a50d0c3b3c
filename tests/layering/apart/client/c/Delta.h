/*
 * Names no Epsilon here: that dependency lies in Delta.cpp alone.
 */
#pragma once

class Delta {
 public:
  int Value() const;
};
