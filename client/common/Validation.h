#pragma once
// Checks of user input: e-mail addresses, Chinese telephone numbers and control characters.

#include <QString>
#include <QStringView>

// A local part of letters, digits, '-', '_', '.' and Chinese characters ending in '@' (or a
// bare '@'), a domain label, and one or more dotted labels up to the end of the text.
bool IsValidEmail(const QString& text);

enum PhoneKind : int { kAnyPhone = 0, kMobilePhone = 1, kLandlinePhone = 2 };
// Kind 0: a mobile number or a landline without a dash; 1: a mobile number (1, then 3-9,
// then nine digits); 2: a landline with an optional dash after the area code. The whole
// text must be the number.
bool IsValidPhoneNumber(const QString& text, int kind);

// True when the text holds a control character (U+0000 to U+001F, U+007F to U+009F): no
// account, name or other single-line field may carry one.
bool HasControlCharacters(QStringView text);
// The text without its control characters.
QString WithoutControlCharacters(QStringView text);
