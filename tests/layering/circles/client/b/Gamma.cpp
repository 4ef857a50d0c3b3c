/*
 * Defines First(), whose 1 Second() in GammaSecond.cpp builds on.
 */
#include "Gamma.h"

int Gamma::First() const { return 1; }
