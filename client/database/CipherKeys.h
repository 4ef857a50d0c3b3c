#pragma once
// Keys of the encrypted database files.
//
// SQLCipher derives a file's key from the pass phrase and the file's 16-byte salt (its first
// 16 bytes) with PBKDF2, tens of milliseconds per keyed open. Most databases are opened and
// closed around every statement, so the derived key is kept in memory per pass phrase and
// salt, and a connection is keyed with the engine's raw-key form x'<key>' (x'<key><salt>' for
// a new file, whose salt is drawn here). The file format stays the same: the sqlcipher tool
// opens the files with PRAGMA key and the pass phrase. Keeping connections open instead would
// change what callers see (row ids, transactions and file replacement across calls); a key
// cache changes nothing but the time. When the engine is not the SQLCipher 3 series whose
// derivation this mirrors, the pass phrase is handed to the engine unchanged.
//
// Tests set PQ_TEST_KDF_ITER to derive the keys of the files they create with a few
// iterations (see NewFileIterations); the program never sets it.

#include <QByteArray>
#include <QString>

struct sqlite3;

// Keys a connection just opened on path. Returns the engine's code of sqlite3_key.
int KeyDatabaseConnection(sqlite3* db, const QString& path, const QByteArray& passPhrase);

// Keys a connection on a new file at dest with the same key and salt as the file at source,
// so that the backup interface can copy pages between them. Nothing is keyed for a plaintext
// source. Returns the engine's code.
int KeyLikeDatabase(sqlite3* dest, const QString& source, const QByteArray& passPhrase);

// Derives the key of the encrypted file at path for this pass phrase and keeps it, so that
// the file's next keyed open finds it ready: for a worker thread while the program starts.
// An open that needs the key meanwhile waits for this derivation instead of running its own.
// Nothing is derived for a missing, new or plaintext file.
void PrepareDatabaseKey(const QString& path, const QByteArray& passPhrase);

// Looks up, once per process, the cryptographic algorithms the engine's keyed opens use (the
// digest of its key derivation and page checks, and its page cipher), so that the process's
// first keyed open does not pay for the library's first look-up of each: for a worker thread
// while the program starts. An open that comes first looks them up itself as it always did.
void PrepareDatabaseCiphers();

// How many keys this process has derived so far (each pass phrase and salt once), whichever
// thread derived them.
int DerivedDatabaseKeys();

// True when the file starts with the plaintext SQLite header.
bool IsPlaintextDatabaseFile(const QString& path);

// Rewrites the plaintext database open on db (its file at path) as an encrypted file in place:
// exports into a keyed file beside it and renames that over the original. The caller closes
// db afterwards and reopens keyed. False (and the original untouched) on any failure.
bool EncryptPlaintextDatabase(sqlite3* db, const QString& path, const QByteArray& passPhrase);
