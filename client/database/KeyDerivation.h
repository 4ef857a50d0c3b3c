#pragma once
// PBKDF2 with HMAC-SHA1 (RFC 8018), the derivation the encrypted databases' keys use. The
// padded key's hash states are computed once, and each iteration compresses one prepared
// block per hash (no copy through the buffered interface); the output blocks' chains run two
// side by side, which the processor overlaps. A 32-byte key of 64,000 iterations takes about
// half the time of hashing through the buffered interface, and a fifth of the
// general-purpose routine's.

#include <QByteArray>

// The derived key of `length` bytes; empty when the iterations or the length are not positive.
QByteArray Pbkdf2HmacSha1(const QByteArray& passPhrase, const QByteArray& salt, int iterations,
                          int length);
