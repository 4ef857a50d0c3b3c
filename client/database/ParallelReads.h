#pragma once
// A read split into parts that run at once, each on a connection of its own to the same file:
// for a read that costs mostly the decryption of the pages it touches, which one connection
// does on one processor, each page once. Part 0 runs on the caller's connection and thread,
// each other part on a thread of its own with a connection of its own to that connection's file
// (opened by the caller, with a small page cache, and closed by the part's thread). Where the
// caller's connection is within a transaction (whose changes other connections do not see yet),
// or has no file, every part runs on it in turn instead.

#include <functional>

class CSqlite;

// Whether ReadInParts runs the parts of a read on this connection at once; false where it runs
// them in turn.
bool CanReadInParts(CSqlite& db);
// Runs read(connection, part) for each part below parts and returns whether every part
// succeeded; false, with no part run, when a connection does not open (logged). Every thread
// has ended when this returns.
bool ReadInParts(CSqlite& db, int parts, const std::function<bool(CSqlite&, int)>& read);
