#pragma once
// The offline-file server: files that a sender leaves for receivers who fetch them later,
// kept by (sender id, file id) in a folder of its own. Every connection opens with the 380-byte
// record and carries one operation, on a thread of its own.
//
//   upload (25):          only the signed-in sender; over the size limit 2 with the limit; a
//                         whole file of this id with another MD5 or size 3; otherwise 0 with
//                         the bytes held as start offset: those of this id, or of an
//                         interrupted upload of the same sender, MD5 and size under another id
//                         (a file sent again after a restart), which takes the new id. After
//                         the data a final answer: 1 when the file is whole and matches its
//                         MD5, 0 otherwise (the bytes are dropped).
//   add receivers (111):  only the sender; 5 when the file is not held; otherwise 0.
//   download (29):        only a listed receiver (1 otherwise); 2 when the file is not whole
//                         or older than the lifetime; 3 for a start beyond the end or another
//                         size; otherwise 0 and exactly size minus offset bytes (at the
//                         rate given, a tenth of it every 100 ms, when there is one).
// A record whose account and digest do not sign in is answered 1.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "FileServerRequests.h"
#include "StreamListener.h"

class FileServerAccess;

class OfflineFileServer {
 public:
  // rate: the bytes a second a download is sent at (0: as fast as the connection takes them).
  OfflineFileServer(FileServerAccess& access, std::string folder, std::uint64_t sizeLimit,
                    std::int64_t lifetimeSeconds, std::uint64_t rate, std::int64_t idleTimeoutMs);
  ~OfflineFileServer();

  std::uint16_t Start(std::uint16_t port) { return m_listener.Start(port); }
  void Stop() { m_listener.Stop(); }

 private:
  struct Stored {
    std::uint64_t size = 0;
    std::string md5;
    std::vector<std::uint32_t> receivers;
    std::uint16_t kind = 0;
    std::uint64_t held = 0;
    std::int64_t created = 0;  // seconds since 1970
    bool whole = false;
    bool uploading = false;
  };
  using Key = std::pair<std::uint32_t, std::uint32_t>;

  void Serve(int fd);
  void Upload(int fd, std::uint32_t user, const OfflineFileRecord& record,
              const std::vector<std::uint32_t>& receivers);
  void AddReceivers(int fd, std::uint32_t user, const OfflineFileRecord& record,
                    const std::vector<std::uint32_t>& receivers);
  void Download(int fd, std::uint32_t user, const OfflineFileRecord& record);
  std::string PathOf(const Key& key) const;

  FileServerAccess& m_access;
  std::string m_folder;
  std::uint64_t m_sizeLimit;
  std::int64_t m_lifetimeSeconds;
  std::uint64_t m_rate;
  std::int64_t m_idleTimeoutMs;
  std::mutex m_mutex;
  std::map<Key, Stored> m_files;
  StreamListener m_listener;
};
