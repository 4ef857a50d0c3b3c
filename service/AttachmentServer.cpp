/*
 * Signs a client in over a blocking socket, then answers its requests one after another. Serve
 * reads each fixed-size head and hands it to Upload or Download; a false from either ends the
 * connection. Requests, answers and file data share one stream, so each step must consume exactly
 * its bytes before the next header is read. The connection threads share m_files under m_mutex,
 * which is released before file data move over the socket; the uploading flag guards an entry
 * meanwhile.
 */
#include "AttachmentServer.h"

#include <array>
#include <filesystem>

#include "ByteOrder.h"
#include "FileServerAccess.h"
#include "FileServerRequests.h"
#include "ServiceLog.h"
#include "StoredFile.h"
#include "StreamIo.h"

namespace {

// An answer: the header (length, command) and the numbers after it.
template <std::size_t N>
bool Answer(int fd, std::uint16_t command, std::array<std::uint32_t, (N - 12) / 4> values) {
  // N is the size of the whole answer, so 16 carries one number, 20 two and 24 three. Bytes 4 to
  // 11 stay zero.
  std::array<std::uint8_t, N> bytes{};
  StoreU16BE(bytes.data(), N);
  StoreU16BE(bytes.data() + 2, command);
  for (std::size_t i = 0; i < values.size(); ++i)
    StoreU32BE(bytes.data() + 12 + 4 * i, values[i]);
  return WriteAll(fd, bytes.data(), N);
}

}  // namespace

AttachmentServer::AttachmentServer(FileServerAccess& access, std::string folder,
                                   std::uint64_t sizeLimit, std::int64_t idleTimeoutMs)
    : m_access(access),
      m_folder(std::move(folder)),
      m_sizeLimit(sizeLimit),
      m_idleTimeoutMs(idleTimeoutMs),
      m_listener("attachment", [this](int fd) { Serve(fd); }) {
  std::filesystem::create_directories(m_folder);
}

AttachmentServer::~AttachmentServer() {
  // The listener's handler uses the map, the mutex and the folder, so it is stopped while they
  // still exist.
  Stop();
}

std::string AttachmentServer::PathOf(const Key& key) const {
  // The underscore keeps keys apart: (1, 23) gives 1_23 and (12, 3) gives 12_3.
  return m_folder + "/" + std::to_string(key.first) + "_" + std::to_string(key.second);
}

void AttachmentServer::Serve(int fd) {
  SetReceiveTimeout(fd, m_idleTimeoutMs);
  std::array<std::uint8_t, 320> login{};
  if (!ReadExact(fd, login.data(), kFileServerHeader)) return;
  // The length counts the header too; one that cannot be read becomes 0 and fails here.
  if (ReadFileServerLength(login).value_or(0) != 320 ||
      !ReadExact(fd, login.data() + kFileServerHeader, 320 - kFileServerHeader))
    return;
  const auto request = ReadAttachmentLogin(login);
  const auto user = request ? m_access.SignIn(request->account, request->digest) : std::nullopt;
  // A login that cannot be parsed counts as refused, and the client still gets its 1 before the
  // connection ends.
  if (!Answer<16>(fd, kAttachmentLogin, {user ? 0u : 1u}) || !user) return;
  for (;;) {
    std::array<std::uint8_t, 68> head{};
    if (!ReadExact(fd, head.data(), kFileServerHeader)) return;
    const auto command = ReadFileServerCommand(head);
    const std::uint16_t length = ReadFileServerLength(head).value_or(0);
    // The 68 bytes are the 12 of the header and 56 more; the receiver ids come after them,
    // uncounted, and Upload reads them itself.
    if (command == kAttachmentUpload && length == 68) {
      if (!ReadExact(fd, head.data() + 12, 56) || !Upload(fd, *user, head)) return;
    } else if (command == kAttachmentDownload && length == 60) {
      if (!ReadExact(fd, head.data() + 12, 48) ||
          !Download(fd, *user, std::span(head.data(), 60)))
        return;
    } else {
      ServiceLog("attachment: command %u of %u bytes: connection closed", command.value_or(0),
                 length);
      return;
    }
  }
}

bool AttachmentServer::Upload(int fd, std::uint32_t user, std::span<const std::uint8_t> bytes) {
  const auto head = ReadAttachmentUploadHead(bytes);
  if (!head) return false;
  // Four bytes per receiver, read before anything is refused: a refused client can then send its
  // next request on the same connection.
  std::vector<std::uint8_t> list(head->receiverCount * 4u);
  if (!ReadExact(fd, list.data(), list.size())) return false;
  const auto receivers = ReadReceiverIds(list);
  if (!receivers) return false;
  const Key key{head->owner, head->pictureId};
  std::uint64_t start = 0;
  {
    const std::lock_guard lock(m_mutex);
    // This creates an empty entry for a new key, which a refusal has to take away again.
    Stored& stored = m_files[key];
    std::uint32_t refusal = 0;
    if (head->owner != user || stored.uploading) {
      refusal = 10;
    } else if (head->size > m_sizeLimit) {
      refusal = 2;
    } else if (stored.whole && stored.size == head->size && stored.md5 == head->md5) {
      refusal = 5;
    } else if (stored.whole) {
      refusal = 3;
    }
    if (refusal != 0) {
      // An entry that is whole, being uploaded or partly held stays, since a refusal must not lose
      // its state.
      if (!stored.whole && !stored.uploading && stored.held == 0) m_files.erase(key);
      return Answer<20>(fd, kAttachmentUpload, {refusal, 0});
    }
    // An interrupted upload of the same file goes on; anything else starts afresh.
    if (stored.size != head->size || stored.md5 != head->md5) stored.held = 0;
    stored.size = head->size;
    stored.md5 = head->md5;
    stored.receivers = *receivers;
    stored.kind = head->kind;
    // Set before the lock is released, so that a second upload of this key gets 10 while the data
    // arrive.
    stored.uploading = true;
    // With 300 of 1000 bytes held, the client is told to start at 300 and 700 more are awaited.
    start = std::min<std::uint64_t>(stored.held, head->size);
  }
  std::uint64_t written = 0;
  const bool sentAnswer = Answer<20>(fd, kAttachmentUpload, {0, static_cast<std::uint32_t>(start)});
  const bool arrived =
      sentAnswer && ReceiveIntoFile(fd, PathOf(key), start, head->size - start, &written);
  std::uint32_t final = 0;
  {
    const std::lock_guard lock(m_mutex);
    Stored& stored = m_files[key];
    stored.uploading = false;
    // Recorded for a broken transfer too: a start of 300 and 200 bytes written leave 500 to resume
    // from.
    stored.held = start + written;
    if (arrived) {
      // An upload that named no MD5 is accepted unchecked.
      if (!stored.md5.empty() && StoredFileMd5(PathOf(key)) != stored.md5) {
        ServiceLog("attachment: %u_%u does not match its MD5: dropped", key.first, key.second);
        stored.held = 0;
        final = 3;
      } else {
        stored.whole = true;
      }
    }
  }
  // After an incomplete transfer there is no final answer and the connection ends; an MD5 mismatch
  // is answered with 3 and the connection goes on.
  return arrived && Answer<16>(fd, kAttachmentUpload, {final});
}

bool AttachmentServer::MayFetch(std::uint32_t user, std::uint32_t owner, const Stored& stored) {
  if (owner == 0 || user == owner) return true;
  if (std::find(stored.receivers.begin(), stored.receivers.end(), user) != stored.receivers.end())
    return true;
  return stored.kind == 7 && m_access.SameOrganisation(user, owner);
}

bool AttachmentServer::Download(int fd, std::uint32_t user,
                                std::span<const std::uint8_t> bytes) {
  const auto request = ReadAttachmentDownload(bytes);
  if (!request) return false;
  const Key key{request->owner, request->pictureId};
  Stored stored;
  {
    const std::lock_guard lock(m_mutex);
    const auto found = m_files.find(key);
    if (found == m_files.end() || !found->second.whole)
      return Answer<24>(fd, kAttachmentDownload, {1, 0, 0});
    // Copied so that the rest runs without the lock. Upload refuses every key that is whole, so
    // size and file do not change afterwards.
    stored = found->second;
  }
  if (!MayFetch(user, key.first, stored)) {
    ServiceLog("attachment: user %u may not fetch %u_%u", user, key.first, key.second);
    return Answer<24>(fd, kAttachmentDownload, {10, 0, 0});
  }
  // An offset equal to the size is allowed and sends no bytes; a larger one would make the
  // subtraction below wrap around.
  if (request->offset > stored.size) return Answer<24>(fd, kAttachmentDownload, {2, stored.size, 0});
  return Answer<24>(fd, kAttachmentDownload, {0, stored.size, 0}) &&
         SendFromFile(fd, PathOf(key), request->offset, stored.size - request->offset);
}
