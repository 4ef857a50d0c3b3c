/*
 * Speaks the file server's protocol over one blocking TCP socket: fixed-size requests with
 * big-endian numbers, each followed by a fixed-size answer whose result code sits at offset 12. A
 * caller connects, logs in, then sends or receives files on the same connection. Both directions
 * resume: the server names the start offset for an upload, and the length of the local file gives
 * it for a download. File data follows the answer as a raw stream without framing, so a transfer
 * that breaks off midway leaves the connection out of step for further requests.
 */
#include "Attachment.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>

#include "FileServerWire.h"
#include "Log.h"
#include "Md5.h"
#include "SessionPaths.h"
#include "TransferCancel.h"

namespace {

constexpr std::uint16_t kLoginCommand = 20000;
constexpr std::uint16_t kDownloadCommand = 20002;
constexpr std::uint16_t kUploadCommand = 20004;
constexpr long kPieceSize = 65536;
// Uploads read and downloads write in blocks of this size.
constexpr std::size_t kBlockSize = 256 * 1024;

// Closes a descriptor on every path.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// Reads errno at the moment of the call, so it has to run before another system call can overwrite
// the value.
QString ErrorText() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

// A failed Create is tolerated here: the socket stays closed and Connect tries to create it again.
CAttachment::CAttachment() : m_socket(std::make_unique<CSocketEx>()) {
  if (m_socket->Create(CSocketEx::kStream)) {
    [[maybe_unused]] const int blocking = m_socket->SetNonBlocking(false);
    [[maybe_unused]] const int timeout = m_socket->SetRecvTimeout(1000);
  }
}

CAttachment::~CAttachment() {
  // Detached before the members go, so the cancel object is not left pointing at a destroyed
  // socket.
  AttachCancel(nullptr);
}

// The cancel object is borrowed, not owned, and must outlive the attachment or be detached with
// null. The old one is released before the new one gets the socket, so passing the same object
// twice leaves it attached.
void CAttachment::AttachCancel(TransferCancel* cancel) {
  if (m_cancel) m_cancel->Attach(nullptr);
  m_cancel = cancel;
  if (m_cancel) m_cancel->Attach(m_socket.get());
}

// Owner 7 and picture 12 give "recvpic/7_12" below the user folder; the name has no extension.
QString CAttachment::DefaultPath(std::uint32_t ownerId, std::uint32_t pictureId) {
  return QStringLiteral("%1/recvpic/%2_%3")
      .arg(SessionPaths::UserFolder())
      .arg(ownerId)
      .arg(pictureId);
}

// Returns 0 when connected and 1 on failure. A dotted IPv4 address is used directly and other
// names go to the resolver, which may block the calling thread.
int CAttachment::Connect(const QString& host, std::uint16_t port) {
  if (!m_socket) m_socket = std::make_unique<CSocketEx>();
  if (!m_socket->IsOpen() && !m_socket->Create(CSocketEx::kStream)) return 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  const QByteArray name = host.toUtf8();
  const bool dotted = ::inet_pton(AF_INET, name.constData(), &address.sin_addr) == 1;
  if (!dotted) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found) {
      // getaddrinfo reports through its return value, so errno is set here for callers that read
      // it after a failure.
      errno = EINVAL;
      return 1;
    }
    // The hints restrict the results to IPv4, which makes this cast valid. The first address is
    // taken and copied out before the list is freed; the others are not tried.
    address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    LogError(__FILE__, __LINE__, u"hostname: %s, ip:%s\r\n (**smtp::Connect2**)\r\n", host,
             QString::fromLatin1(text));
  }
  if (m_socket->Connect(address) != 0) return 1;
  // Requests and answers are small and alternate: none waits for a delayed acknowledgement.
  const int one = 1;
  ::setsockopt(m_socket->Handle(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return 0;
}

// All or nothing: returns length when everything went out, otherwise 0, even if some bytes had
// already left. A short send just advances the offset. For example, 150000 bytes go out as pieces
// of 65536, 65536 and 18928 when each send takes its whole piece.
long CAttachment::SendAll(const void* buffer, long length) {
  if (!buffer || length <= 0 || !m_socket) return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  long sent = 0;
  while (sent < length) {
    const long piece = std::min(kPieceSize, length - sent);
    const long count = m_socket->Send(bytes + sent, static_cast<std::size_t>(piece));
    if (count == 0) {
      LogError(__FILE__, __LINE__, u"tcp send return 0\r\n");
      return 0;
    }
    if (count < 0) {
      LogError(__FILE__, __LINE__, u"%s\r\n", ErrorText());
      return 0;
    }
    sent += count;
  }
  return length;
}

// Collects bytes until length is reached, because TCP may deliver an answer in several parts.
// Stops early on a closed connection, an error or a timeout and returns what came so far, so
// callers compare the result with the size they expect.
long CAttachment::RecvAll(void* buffer, long length) {
  if (!buffer || length <= 0 || !m_socket) return 0;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  long received = 0;
  while (received < length) {
    const long count =
        m_socket->RecvFrom(bytes + received, static_cast<std::size_t>(length - received));
    if (count <= 0) break;
    received += count;
  }
  return received;
}

int CAttachment::Login(const QString& account, const QString& digest, std::uint32_t clientCode) {
  // The array starts zeroed, so the bytes not set below, such as 312 to 315 between digest and
  // last number, go out as zeros.
  std::array<std::uint8_t, 320> request{};
  PutFileServerHeader(request.data(), 320, kLoginCommand);
  StoreU32BE(request.data() + 12, clientCode);
  PutFieldText(request.data() + 16, 260, account);
  PutFieldText(request.data() + 276, 36, digest);
  StoreU32BE(request.data() + 316, 1);
  if (SendAll(request.data(), 320) != 320) {
    LogError(__FILE__, __LINE__, u"登陆请求失败\r\n");
    return -1;
  }
  std::array<std::uint8_t, 16> answer{};
  if (RecvAll(answer.data(), 16) != 16) {
    LogError(__FILE__, __LINE__, u"登陆接收应答失败\r\n");
    return -1;
  }
  m_loggedIn = true;
  // The server's own result code is passed on; -1 stands for a request or answer that did not get
  // through.
  return static_cast<int>(LoadU32BE(answer.data() + 12));
}

// Returns 0 when the server has the whole file, a server code (2, 3, 10) when it refuses,
// kFileMissing or kFileTooLarge for local reasons, and -1 for other failures. It needs a connected
// socket.
int CAttachment::SendFile(const std::vector<std::uint32_t>& receivers, const QString& path,
                          std::uint32_t pictureId, std::uint32_t ownerId, std::uint16_t kind) {
  const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    LogError(__FILE__, __LINE__, u"%lu_%lu打开文件失败：%s %s\r\n", ownerId, pictureId, path,
             ErrorText());
    return kFileMissing;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return -1;
  const auto length = static_cast<std::uint64_t>(info.st_size);
  // The size field in the head has 32 bits, so 4294967295 bytes is the largest length that can be
  // announced.
  if (length > 0xFFFFFFFFull) {
    LogError(__FILE__, __LINE__, u"%lu_%lu文件超过4G，不能发送\r\n", ownerId, pictureId);
    return kFileTooLarge;
  }
  std::array<std::uint8_t, 68> head{};
  PutFileServerHeader(head.data(), 68, kUploadCommand);
  StoreU32BE(head.data() + 12, ownerId);
  StoreU32BE(head.data() + 16, static_cast<std::uint32_t>(receivers.size()));
  StoreU32BE(head.data() + 20, pictureId);
  StoreU32BE(head.data() + 24, static_cast<std::uint32_t>(length));
  QString md5;
  // A digest that cannot be computed does not stop the upload; the field then stays zero.
  if (Md5HexOfFile(path, md5) == 0) PutFieldText(head.data() + 32, 33, md5);
  StoreU16BE(head.data() + 66, kind);
  // The head and the receivers leave in one write: two small writes would wait for the
  // server's delayed acknowledgement.
  std::vector<std::uint8_t> request(head.begin(), head.end());
  const auto* list = reinterpret_cast<const std::uint8_t*>(receivers.data());
  request.insert(request.end(), list, list + receivers.size() * 4);
  const long sent = SendAll(request.data(), static_cast<long>(request.size()));
  if (sent != static_cast<long>(request.size())) {
    LogError(__FILE__, __LINE__,
             sent == 0 ? u"%lu_%lu发送请求失败\r\n" : u"%lu_%lu发送接收者失败\r\n", ownerId,
             pictureId);
    return -1;
  }
  std::array<std::uint8_t, 20> answer{};
  const long got = RecvAll(answer.data(), 20);
  if (got != 20) {
    LogError(__FILE__, __LINE__, u"%lu_%lu接收应答失败，ret:%lu\r\n", ownerId, pictureId, got);
    return -1;
  }
  // Codes 0 and 4 go on to the data. Code 5 ends the upload as a success without sending any of
  // it.
  switch (const std::uint32_t result = LoadU32BE(answer.data() + 12)) {
    case 0:
    case 4:
      break;
    case 5:
      return 0;
    case 2:
      LogError(__FILE__, __LINE__, u"%lu_%lu发送超过限制\r\n", ownerId, pictureId);
      return 2;
    case 3:
      LogError(__FILE__, __LINE__, u"%lu_%lu发送验证码错误\r\n", ownerId, pictureId);
      return 3;
    case 10:
      LogError(__FILE__, __LINE__, u"%lu_%lu操作错误\r\n", ownerId, pictureId);
      return 10;
    default:
      LogError(__FILE__, __LINE__, u"%lu_%lu未知返回码\r\n", ownerId, pictureId);
      (void)result;
      return -1;
  }
  // The server's start offset skips what it already holds. For a file of 1000000 bytes and start
  // 600000, the loop sends 400000 bytes in blocks of 262144 and 137856.
  const std::uint64_t start = LoadU32BE(answer.data() + 16);
  if (length < start) {
    LogError(__FILE__, __LINE__, u"len: %lu less than start %lu\r\n", length, start);
    return -1;
  }
  // With nothing left to send the loop below does not run, but the closing answer is still
  // awaited.
  if (length == start) LogError(__FILE__, __LINE__, u"len: %lu == start %lu\r\n", length, start);
  // The rest of the file streams in blocks: only one block is ever in memory.
  std::vector<std::uint8_t> block(
      static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, length - start)));
  for (std::uint64_t position = start; position < length;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), length - position));
    const ssize_t count = ::pread(file.get(), block.data(), want, static_cast<off_t>(position));
    // A read of 0 bytes before the announced length means the file shrank meanwhile; the server
    // would wait for the rest, so the upload fails.
    if (count <= 0 || SendAll(block.data(), count) != count) {
      LogError(__FILE__, __LINE__, u"%lu_%lu send data error\r\n", ownerId, pictureId);
      return -1;
    }
    position += static_cast<std::uint64_t>(count);
  }
  std::array<std::uint8_t, 16> final{};
  // The upload counts as done once this closing answer has arrived, not when the last block was
  // handed to the socket.
  if (RecvAll(final.data(), 16) != 16) {
    LogError(__FILE__, __LINE__, u"%lu_%lu send data error\r\n", ownerId, pictureId);
    return -1;
  }
  return 0;
}

// Returns 0 when the local file is complete, the server's code for refusals it names, and -1 for
// other failures. An empty path selects DefaultPath. The file is created before the server is
// asked, so a refusal can leave an empty file behind.
int CAttachment::RecvFile(std::uint32_t ownerId, std::uint32_t pictureId, const QString& path) {
  const QString target = path.isEmpty() ? DefaultPath(ownerId, pictureId) : path;
  // Opened without O_TRUNC, because the bytes of an earlier attempt are what the download resumes
  // from.
  const Descriptor file(
      ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  if (file.get() < 0) {
    LogError(__FILE__, __LINE__, u"%lu_%lu打开文件\r\n", ownerId, pictureId);
    return -1;
  }
  off_t onDisk = ::lseek(file.get(), 0, SEEK_END);
  if (onDisk < 0) return -1;
  // The resume offset has 32 bits: a longer local file cannot be a part of this one.
  if (onDisk > static_cast<off_t>(0xFFFFFFFFll)) {
    if (::ftruncate(file.get(), 0) != 0) return -1;
    onDisk = 0;
  }
  auto position = static_cast<std::uint64_t>(onDisk);
  std::array<std::uint8_t, 60> request{};
  PutFileServerHeader(request.data(), 60, kDownloadCommand);
  StoreU32BE(request.data() + 12, ownerId);
  StoreU32BE(request.data() + 16, pictureId);
  // The length on disk is the offset asked for: with 300000 bytes present, the server is asked to
  // continue from byte 300000.
  StoreU32BE(request.data() + 20, static_cast<std::uint32_t>(position));
  const long sent = SendAll(request.data(), 60);
  if (sent != 60) {
    LogError(__FILE__, __LINE__, u"%lu_%lu发送请求错误 %lu\r\n", ownerId, pictureId, sent);
    return -1;
  }
  std::array<std::uint8_t, 24> answer{};
  const long got = RecvAll(answer.data(), 24);
  if (got != 24) {
    LogError(__FILE__, __LINE__, u"%lu_%lu接收服务器返回错误 %lu\r\n", ownerId, pictureId, got);
    return -1;
  }
  // Codes 1 and 4 both mean the server lacks the file and are returned unchanged, so the caller
  // can tell them from a broken transfer (-1).
  const std::uint32_t result = LoadU32BE(answer.data() + 12);
  switch (result) {
    case 0:
      break;
    case 1:
    case 4:
      LogError(__FILE__, __LINE__, u"%lu_%lu服务器不存在该文件\r\n", ownerId, pictureId);
      return static_cast<int>(result);
    case 2:
      // The local part does not fit the server's file: the next attempt starts afresh.
      LogError(__FILE__, __LINE__, u"%lu_%lu 文件初始位置有错\r\n", ownerId, pictureId);
      if (::ftruncate(file.get(), 0) != 0) return -1;
      return 2;
    case 10:
      LogError(__FILE__, __LINE__, u"%lu_%lu操作失败\r\n", ownerId, pictureId);
      return 10;
    default:
      LogError(__FILE__, __LINE__, u"%lu_%lu操作失败，位置错误码%lu\r\n", ownerId, pictureId,
               result);
      return -1;
  }
  // The total covers the whole file, not the remainder. A local file of exactly this length skips
  // the loop and returns 0 at once.
  const std::uint64_t total = LoadU32BE(answer.data() + 16);
  if (position > total) {
    // Longer than the file itself: wrong content; emptied and fetched again.
    LogError(__FILE__, __LINE__, u"%lu_%lu本地文件长于服务器文件 %lu > %lu\r\n", ownerId, pictureId,
             position, total);
    if (::ftruncate(file.get(), 0) != 0) return -1;
    return -1;
  }
  // The minimum of 1 keeps the buffer non-empty when nothing remains to be fetched.
  std::vector<std::uint8_t> block(static_cast<std::size_t>(
      std::min<std::uint64_t>(kBlockSize, std::max<std::uint64_t>(total - position, 1))));
  while (position < total) {
    // Never asks for more than the remainder, so bytes after this file's data stay in the socket.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), total - position));
    const long count = m_socket->RecvFrom(block.data(), want);
    // A closed connection, an error or a timeout ends the attempt, but the bytes written stay on
    // disk. If 300000 were present and 200000 more arrived, the next call asks from 500000.
    if (count <= 0) {
      LogError(__FILE__, __LINE__, u"recv len %lu <= 0, filesize:%lu, writesize:%lu\r\n", count,
               total, position);
      return -1;
    }
    // A short write, as on a full disk, counts as failure too; the next attempt measures the file
    // again instead of relying on position.
    if (::write(file.get(), block.data(), static_cast<std::size_t>(count)) != count) {
      LogError(__FILE__, __LINE__, u"%lu_%lu写文件失败 %s\r\n", ownerId, pictureId, ErrorText());
      return -1;
    }
    position += static_cast<std::uint64_t>(count);
  }
  return 0;
}
