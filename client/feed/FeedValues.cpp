/*
 * Holds the single definition behind the header's extern declaration, starting at zero.
 */
#include "FeedValues.h"

std::atomic<std::int32_t> PersonalContactId{0};
