/*
 * Passes on Epsilon's value, so this unit depends on Epsilon.h.
 */
#include "Delta.h"

#include "Epsilon.h"

int Delta::Value() const { return Epsilon::Value(); }
