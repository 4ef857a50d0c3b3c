#pragma once
// The two file servers of the service, the attachment server (route entry 9) and the
// offline-file server (route entry 2), over one directory connection of their own and a
// folder of their own.

#include <cstdint>
#include <memory>

#include "ServiceOptions.h"

class AttachmentServer;
class FileServerAccess;
class OfflineFileServer;

class FileServers {
 public:
  // Throws std::runtime_error.
  explicit FileServers(const ServiceOptions& options);
  ~FileServers();

  // Starts both on their ports (0: any free port). Throws std::runtime_error.
  void Start(std::uint16_t attachmentPort, std::uint16_t offlineFilePort);
  void Stop();
  std::uint16_t AttachmentPort() const { return m_attachmentPort; }
  std::uint16_t OfflineFilePort() const { return m_offlineFilePort; }

 private:
  std::unique_ptr<FileServerAccess> m_access;
  std::unique_ptr<AttachmentServer> m_attachments;
  std::unique_ptr<OfflineFileServer> m_offlineFiles;
  std::uint16_t m_attachmentPort = 0;
  std::uint16_t m_offlineFilePort = 0;
};
