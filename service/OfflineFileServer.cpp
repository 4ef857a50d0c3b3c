/*
 * Serves uploads, added receivers and downloads of stored files, one record per connection. Serve
 * reads the record and its receiver list, signs the user in and passes control to the method for
 * the command. These methods share a map of files keyed by sender and file id, guarded by the
 * mutex. The lock is released while file contents move, and the uploading flag keeps a second
 * upload off the entry meanwhile. A file can be downloaded only after an upload has marked it
 * whole.
 */
#include "OfflineFileServer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "ByteOrder.h"
#include "FileServerAccess.h"
#include "ServiceLog.h"
#include "StoredFile.h"
#include "StreamIo.h"

namespace {

// The 28-byte answer to an upload or add-receivers record.
bool Acknowledge(int fd, std::uint16_t command, std::uint32_t result, std::uint64_t value) {
  // The array starts zeroed, so bytes 4 to 11 and 24 to 27 go out as zero. The 64-bit value is
  // split with its high half first.
  std::array<std::uint8_t, 28> bytes{};
  StoreU16BE(bytes.data(), 28);
  StoreU16BE(bytes.data() + 2, command);
  StoreU32BE(bytes.data() + 12, result);
  StoreU32BE(bytes.data() + 16, static_cast<std::uint32_t>(value >> 32));
  StoreU32BE(bytes.data() + 20, static_cast<std::uint32_t>(value));
  return WriteAll(fd, bytes.data(), bytes.size());
}

// The 16-byte answer to a download and the final answer of an upload.
bool Answer(int fd, std::uint16_t command, std::uint32_t value) {
  std::array<std::uint8_t, 16> bytes{};
  StoreU16BE(bytes.data(), 16);
  StoreU16BE(bytes.data() + 2, command);
  StoreU32BE(bytes.data() + 12, value);
  return WriteAll(fd, bytes.data(), bytes.size());
}

std::int64_t Now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

OfflineFileServer::OfflineFileServer(FileServerAccess& access, std::string folder,
                                     std::uint64_t sizeLimit, std::int64_t lifetimeSeconds,
                                     std::uint64_t rate, std::int64_t idleTimeoutMs)
    : m_access(access),
      m_folder(std::move(folder)),
      m_sizeLimit(sizeLimit),
      m_lifetimeSeconds(lifetimeSeconds),
      m_rate(rate),
      m_idleTimeoutMs(idleTimeoutMs),
      m_listener("offline file", [this](int fd) { Serve(fd); }) {
  std::filesystem::create_directories(m_folder);
}

OfflineFileServer::~OfflineFileServer() {
  Stop();
}

// The name is built from two numbers alone, so no text from the client reaches the path: sender
// 10001 with file 7 gives "10001_7" in the folder.
std::string OfflineFileServer::PathOf(const Key& key) const {
  return m_folder + "/" + std::to_string(key.first) + "_" + std::to_string(key.second);
}

void OfflineFileServer::Serve(int fd) {
  SetReceiveTimeout(fd, m_idleTimeoutMs);
  std::array<std::uint8_t, kOfflineRecordSize> bytes{};
  if (!ReadExact(fd, bytes.data(), bytes.size())) return;
  const auto record = ReadOfflineFileRecord(bytes);
  if (!record) {
    ServiceLog("offline file: not a file record: connection closed");
    return;
  }
  std::vector<std::uint32_t> receivers;
  // The field countOrOwnId has two meanings. In a download it is the requesting user's id and no
  // list follows; otherwise it counts the receiver ids that follow at four bytes each, so 3
  // receivers mean 12 more bytes. A list that can't be parsed counts as empty.
  if (record->command != kOfflineDownload) {
    std::vector<std::uint8_t> list(record->countOrOwnId * 4u);
    if (!ReadExact(fd, list.data(), list.size())) return;
    receivers = ReadReceiverIds(list).value_or(std::vector<std::uint32_t>{});
  }
  const auto user = m_access.SignIn(record->account, record->digest);
  if (!user) {
    if (record->command == kOfflineDownload) {
      Answer(fd, record->command, 1);
    } else {
      Acknowledge(fd, record->command, 1, 0);
    }
    return;
  }
  switch (record->command) {
    case kOfflineUpload:
      Upload(fd, *user, *record, receivers);
      break;
    case kOfflineAddReceivers:
      AddReceivers(fd, *user, *record, receivers);
      break;
    default:
      Download(fd, *user, *record);
      break;
  }
}

void OfflineFileServer::Upload(int fd, std::uint32_t user, const OfflineFileRecord& record,
                               const std::vector<std::uint32_t>& receivers) {
  if (record.senderId != user) {
    Acknowledge(fd, record.command, 1, 0);
    return;
  }
  if (record.size > m_sizeLimit) {
    Acknowledge(fd, record.command, 2, m_sizeLimit);
    return;
  }
  const Key key{record.senderId, record.fileId};
  std::uint64_t start = 0;
  {
    const std::lock_guard lock(m_mutex);
    auto found = m_files.find(key);
    if (found == m_files.end()) {
      // The same file sent again under a new id: its interrupted upload goes on.
      const auto partial = std::find_if(m_files.begin(), m_files.end(), [&](const auto& entry) {
        // An entry without an MD5 is never taken over, because equal sizes alone don't show that
        // the contents are the same.
        const Stored& stored = entry.second;
        return entry.first.first == record.senderId && !stored.whole && !stored.uploading &&
               !record.md5.empty() && stored.md5 == record.md5 && stored.size == record.size;
      });
      if (partial != m_files.end()) {
        std::error_code error;
        std::filesystem::rename(PathOf(partial->first), PathOf(key), error);
        // The entry is moved out before erase destroys it. It keeps its creation time, so the
        // file's lifetime still counts from the first attempt. If the rename failed, nothing lies
        // under the new name and the upload has to begin at 0.
        Stored moved = std::move(partial->second);
        m_files.erase(partial);
        if (error) moved.held = 0;
        found = m_files.emplace(key, std::move(moved)).first;
      } else {
        found = m_files.emplace(key, Stored{}).first;
        found->second.size = record.size;
        found->second.md5 = record.md5;
        found->second.created = Now();
      }
    }
    Stored& stored = found->second;
    if (stored.uploading || stored.size != record.size || stored.md5 != record.md5) {
      Acknowledge(fd, record.command, 3, 0);
      return;
    }
    stored.receivers = receivers;
    stored.kind = record.kind;
    stored.uploading = true;
    // This offset goes back to the sender in the acknowledgement and tells it where to continue. A
    // file that is already whole gives its full size, so no bytes are left to receive and only the
    // digest is checked again.
    start = stored.held;
  }
  std::uint64_t written = 0;
  Md5Stream digest;
  // The order matters: the bytes already on disk go into the digest before the new ones, so that
  // it covers the file from its first byte.
  const bool arrived = Acknowledge(fd, record.command, 0, start) &&
                       digest.UpdateFromFile(PathOf(key), start) &&
                       ReceiveIntoFile(fd, PathOf(key), start, record.size - start, &written,
                                       &digest);
  bool whole = false;
  {
    const std::lock_guard lock(m_mutex);
    Stored& stored = m_files[key];
    stored.uploading = false;
    // Progress is recorded after a broken transfer too. With 400 bytes held and 250 more written,
    // the next attempt starts at 650. An MD5 mismatch sets this back to 0 below, so the next
    // attempt starts over.
    stored.held = start + written;
    if (arrived) {
      whole = record.md5.empty() || digest.Hex() == record.md5;
      if (!whole) {
        ServiceLog("offline file: %u_%u does not match its MD5: dropped", key.first, key.second);
        stored.held = 0;
      }
      stored.whole = whole;
    }
  }
  if (arrived) Answer(fd, record.command, whole ? 1 : 0);
}

void OfflineFileServer::AddReceivers(int fd, std::uint32_t user, const OfflineFileRecord& record,
                                     const std::vector<std::uint32_t>& receivers) {
  if (record.senderId != user) {
    Acknowledge(fd, record.command, 1, 0);
    return;
  }
  const std::lock_guard lock(m_mutex);
  const auto found = m_files.find({record.senderId, record.fileId});
  if (found == m_files.end()) {
    Acknowledge(fd, record.command, 5, 0);
    return;
  }
  for (const std::uint32_t receiver : receivers) {
    std::vector<std::uint32_t>& listed = found->second.receivers;
    if (std::find(listed.begin(), listed.end(), receiver) == listed.end()) listed.push_back(receiver);
  }
  Acknowledge(fd, record.command, 0, 0);
}

void OfflineFileServer::Download(int fd, std::uint32_t user, const OfflineFileRecord& record) {
  const Key key{record.senderId, record.fileId};
  Stored stored;
  {
    const std::lock_guard lock(m_mutex);
    const auto found = m_files.find(key);
    if (found == m_files.end() || !found->second.whole) {
      Answer(fd, record.command, 2);
      return;
    }
    // Working on a copy lets the lock go before the transfer, which may be long when a rate is
    // set.
    stored = found->second;
  }
  const bool listed =
      std::find(stored.receivers.begin(), stored.receivers.end(), user) != stored.receivers.end();
  if (record.countOrOwnId != user || !listed) {
    ServiceLog("offline file: user %u may not fetch %u_%u", user, key.first, key.second);
    Answer(fd, record.command, 1);
    return;
  }
  if (Now() - stored.created > m_lifetimeSeconds) {
    Answer(fd, record.command, 2);
    return;
  }
  // An offset equal to the size is accepted: the receiver already has everything, and no bytes
  // follow the answer.
  if (record.size != stored.size || record.offset > stored.size) {
    Answer(fd, record.command, 3);
    return;
  }
  if (!Answer(fd, record.command, 0)) return;
  if (m_rate == 0) {
    SendFromFile(fd, PathOf(key), record.offset, stored.size - record.offset);
    return;
  }
  // A tenth of the rate every 100 ms, until the receiver has it all or goes.
  constexpr auto kStep = std::chrono::milliseconds(100);
  // A rate of 1000000 gives pieces of 100000 bytes. The minimum of 1 keeps the loop moving for
  // rates below 10, where the division gives 0.
  const std::uint64_t piece = std::max<std::uint64_t>(m_rate / 10, 1);
  auto next = std::chrono::steady_clock::now();
  for (std::uint64_t at = record.offset; at < stored.size;) {
    const std::uint64_t count = std::min(piece, stored.size - at);
    if (!SendFromFile(fd, PathOf(key), at, count)) return;
    at += count;
    // The deadline advances in fixed steps from the start, so time spent sending counts as part of
    // the 100 ms. After a slow piece the sleep is shorter or ends at once, and the average rate
    // catches up.
    next += kStep;
    std::this_thread::sleep_until(next);
  }
}
