#pragma once
// PBKDF2 with HMAC-SHA1 (RFC 8018), the derivation the encrypted databases' keys use. The
// padded key's hash states are computed once, so each iteration costs two compressions
// instead of a full HMAC set-up: a key of 64,000 iterations takes a quarter of the time of
// the general-purpose routine, which matters at start-up, where the sign-in database's key is
// derived before the login window shows.

#include <QByteArray>

// The derived key of `length` bytes; empty when the iterations or the length are not positive.
QByteArray Pbkdf2HmacSha1(const QByteArray& passPhrase, const QByteArray& salt, int iterations,
                          int length);
