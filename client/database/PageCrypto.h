#pragma once
// The database engine's page encryption through contexts kept per thread.
//
// SQLCipher 3.4 checks and decrypts each page it reads (and encrypts each page it writes) with
// a fresh HMAC context and a fresh cipher context, both over algorithms named afresh: with
// OpenSSL 3 each page then pays for the library's look-up of SHA-1 and AES-256-CBC, under its
// shared lock, which costs more than the work on the page's kilobyte and grows with every
// thread reading at once. The engine lets an application change its table of crypto functions
// before connections are keyed; this puts two in it that compute the same HMAC-SHA1 and
// AES-256-CBC with the algorithms looked up once and one HMAC and one cipher context per
// thread, the HMAC's key kept set while it does not change. The files' format is untouched:
// the same bytes are written and checked.
//
// Only the SQLCipher 3.4 series with its OpenSSL functions is changed (the table's layout is
// that series'); any other engine keeps its own. A connection keyed before the change keeps
// the functions it copied when it was keyed.

#include <QByteArray>

// Puts the kept-context functions in the engine's table, once per process; engineVersion is
// the engine's PRAGMA cipher_version. Every connection keyed afterwards uses them. False when
// this engine keeps its own functions (another series or provider, or a look-up failed).
bool UseKeptPageCrypto(const QByteArray& engineVersion);
