#pragma once
// A file the file servers keep under their folder, named by numbers only: appended to as an
// upload arrives, streamed to a download, and digested when it is whole.

#include <cstdint>
#include <string>

// The lower-case hexadecimal MD5 of the file's bytes; empty when it cannot be read.
std::string StoredFileMd5(const std::string& path);
// The file's length (0 when it does not exist).
std::uint64_t StoredFileSize(const std::string& path);
// Receives count bytes from the connection and writes them at offset; *written tells how many
// reached the file. True when all arrived.
bool ReceiveIntoFile(int connection, const std::string& path, std::uint64_t offset,
                     std::uint64_t count, std::uint64_t* written);
// Sends the bytes [offset, offset + count) of the file. True when all went out.
bool SendFromFile(int connection, const std::string& path, std::uint64_t offset,
                  std::uint64_t count);
