/*
 * Builds the attachment and offline-file servers over one shared access object and starts and
 * stops them as a pair.
 */
#include "FileServers.h"

#include "AttachmentServer.h"
#include "FileServerAccess.h"
#include "OfflineFileServer.h"

namespace {

// With no folder configured, the files go beside the database: a dbPath of "a.db" gives
// "a.db.files".
std::string Folder(const ServiceOptions& options) {
  return options.fileFolder.empty() ? options.dbPath + ".files" : options.fileFolder;
}

}  // namespace

// Both servers borrow m_access, so it must be declared before them in the class: built first,
// destroyed last.
FileServers::FileServers(const ServiceOptions& options)
    : m_access(std::make_unique<FileServerAccess>(options.dbPath)),
      m_attachments(std::make_unique<AttachmentServer>(*m_access, Folder(options) + "/attachments",
                                                       options.attachmentLimit,
                                                       options.idleTimeoutMs)),
      m_offlineFiles(std::make_unique<OfflineFileServer>(
          *m_access, Folder(options) + "/offline", options.offlineFileLimit,
          options.offlineFileLifetimeSeconds, options.offlineFileRate, options.idleTimeoutMs)) {}

FileServers::~FileServers() {
  Stop();
}

void FileServers::Start(std::uint16_t attachmentPort, std::uint16_t offlineFilePort) {
  // The returned port is kept because the requested one may be 0.
  m_attachmentPort = m_attachments->Start(attachmentPort);
  m_offlineFilePort = m_offlineFiles->Start(offlineFilePort);
}

void FileServers::Stop() {
  m_attachments->Stop();
  m_offlineFiles->Stop();
}
