#pragma once
// The attachment server: chat pictures, clips and feed pictures, kept by (owner id, picture
// id) in a folder of its own. One TCP connection per client worker: a login first (checked
// against the directory), then uploads (20004) and downloads (20002) in sequence, each
// connection on its own thread.
//
//   upload:   only the signed-in owner uploads; over the size limit 2; a whole file already
//             held with another MD5 3; the same file whole 5; otherwise 0 with the bytes held
//             of an interrupted upload of the same size and MD5 as the start offset. The data
//             follow; a final answer ends it (0, or 3 when the bytes do not match their MD5,
//             which drops them).
//   download: 1 until the upload is whole; 10 for someone who is neither the owner nor a
//             listed receiver (feed pictures, kind 7: the members of the owner's organisation;
//             owner 0, public pictures: any signed-in user); 2 for a start beyond the end;
//             otherwise 0, the total size, and the bytes from the start offset.

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "StreamListener.h"

class FileServerAccess;

class AttachmentServer {
 public:
  AttachmentServer(FileServerAccess& access, std::string folder, std::uint64_t sizeLimit,
                   std::int64_t idleTimeoutMs);
  ~AttachmentServer();

  // Listens on 127.0.0.1:port (0: any free port): the port bound. Throws std::runtime_error.
  std::uint16_t Start(std::uint16_t port) { return m_listener.Start(port); }
  void Stop() { m_listener.Stop(); }

 private:
  struct Stored {
    std::uint32_t size = 0;
    std::string md5;
    std::vector<std::uint32_t> receivers;
    std::uint16_t kind = 0;
    std::uint64_t held = 0;
    bool whole = false;
    bool uploading = false;
  };
  using Key = std::pair<std::uint32_t, std::uint32_t>;

  void Serve(int fd);
  bool Upload(int fd, std::uint32_t user, std::span<const std::uint8_t> head);
  bool Download(int fd, std::uint32_t user, std::span<const std::uint8_t> request);
  bool MayFetch(std::uint32_t user, std::uint32_t owner, const Stored& stored);
  std::string PathOf(const Key& key) const;

  FileServerAccess& m_access;
  std::string m_folder;
  std::uint64_t m_sizeLimit;
  std::int64_t m_idleTimeoutMs;
  std::mutex m_mutex;
  std::map<Key, Stored> m_files;
  StreamListener m_listener;
};
