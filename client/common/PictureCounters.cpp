/*
 * Defines the two counters, both zero until start-up seeds them.
 */
#include "PictureCounters.h"

std::int64_t g_nPictureItemId = 0;
std::int64_t g_nClipboardPictureId = 0;
