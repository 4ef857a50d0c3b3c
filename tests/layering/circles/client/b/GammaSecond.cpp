/*
 * Defines the rest of Gamma: Second() gives 1 + 1 = 2.
 */
#include "Gamma.h"

int Gamma::Second() const { return First() + 1; }
