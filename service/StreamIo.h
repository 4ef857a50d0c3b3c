#pragma once
// Blocking reads and writes on a file-server connection (whose receive time-out the server
// sets): whole buffers or failure.

#include <cstddef>

// True when all size bytes arrived.
bool ReadExact(int fd, void* buffer, std::size_t size);
// True when all size bytes went out.
bool WriteAll(int fd, const void* buffer, std::size_t size);
// Sets the connection's receive time-out.
void SetReceiveTimeout(int fd, long long milliseconds);
