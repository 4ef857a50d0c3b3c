#pragma once
// A file the file servers keep under their folder, named by numbers only: appended to as an
// upload arrives, streamed to a download, and digested when it is whole.

#include <cstddef>
#include <cstdint>
#include <string>

// The file's length (0 when it does not exist).
std::uint64_t StoredFileSize(const std::string& path);
// The MD5 of a file as its bytes go by: the bytes already held are read once, the arriving
// ones digested as they are written.
class Md5Stream {
 public:
  Md5Stream();
  ~Md5Stream();
  Md5Stream(const Md5Stream&) = delete;
  Md5Stream& operator=(const Md5Stream&) = delete;
  void Update(const void* data, std::size_t size);
  // Digests the first count bytes of the file; false when they cannot be read.
  bool UpdateFromFile(const std::string& path, std::uint64_t count);
  // Lower-case hexadecimal.
  std::string Hex();

 private:
  struct Context;
  Context* m_context;
};

// Receives count bytes from the connection and writes them at offset (digesting them when
// digest is given); *written tells how many reached the file. True when all arrived.
bool ReceiveIntoFile(int connection, const std::string& path, std::uint64_t offset,
                     std::uint64_t count, std::uint64_t* written, Md5Stream* digest = nullptr);
// Sends the bytes [offset, offset + count) of the file. True when all went out.
bool SendFromFile(int connection, const std::string& path, std::uint64_t offset,
                  std::uint64_t count);
