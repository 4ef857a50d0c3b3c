#pragma once

// A unit of the name of one in folder c, including a header of c: no circle with it.
#include "Delta.h"

struct Other {
  int value = 0;
};
