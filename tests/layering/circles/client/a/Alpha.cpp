/*
 * Gets its 1 from a temporary Beta, whose header includes Alpha.h.
 */
#include "Alpha.h"

#include "Beta.h"

int Alpha::Value() const { return Beta().Value(); }
