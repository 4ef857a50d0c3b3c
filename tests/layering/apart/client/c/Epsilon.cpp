/*
 * Supplies the constant 2 that Delta::Value() passes on.
 */
#include "Epsilon.h"

int Epsilon::Value() { return 2; }
