/*
 * Defines the framework's two shared variables, initially false and zero.
 */
#include "SkinGlobals.h"

bool ClickElsewhereFlag = false;
int g_nLiveMenuCount = 0;
