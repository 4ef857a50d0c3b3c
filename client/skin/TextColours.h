#pragma once
// The text colours that every window shares beside those of the skin's colour file.

#include "Colorref.h"

// Secondary text (signatures, dates, places, account names, hints): a grey that keeps a
// contrast of 4.5:1 on white, on the lists' pale backgrounds and on a selected row.
constexpr COLORREF kSecondaryTextColor = RGB(80, 86, 92);

// A hint standing in an empty box until the user types (placeholders, search boxes): lighter
// than typed text, and still 4.9:1 on white and 4.5:1 on a read-only box's pale background.
constexpr COLORREF kHintTextColor = RGB(112, 112, 112);
