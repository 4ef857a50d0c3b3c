#pragma once
// The keyed scramble of stored texts (saved sign-in passwords with the account as the key).
//
// The first 16 bytes of the text's UTF-8 form are masked with the MD5 of the key's reversed
// UTF-8 bytes; the text is zero-padded to 16 bytes; the result is lower-case hexadecimal.
// Bytes from the 17th on are not masked. The format is stored in settings files and must not
// change.

#include <QString>

// At least 32 lower-case hexadecimal digits.
QString ScrambleString(const QString& key, const QString& text);
// The plain text; empty when the scrambled text has fewer than 32 characters.
QString UnscrambleString(const QString& key, const QString& scrambled);
