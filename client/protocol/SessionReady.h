#pragma once
// Whether the signed-in session can move files: the contact list, the chat windows and the
// file-transfer items ask before they offer or send a file.

// True when the main connection (CCommunicate::Main) knows the offline-file server of its
// route answer (entry 2): a non-zero address and a non-zero port. False without a main
// connection. Any thread.
bool IsSessionReady();
