#include <gtest/gtest.h>

#include "MentionText.h"
