/*
 * Includes Alpha.h while Alpha.cpp includes this header, closing a circle.
 */
#pragma once

#include "Alpha.h"

struct Beta {
  int Value() const { return 1; }
  Alpha* alpha = nullptr;
};
