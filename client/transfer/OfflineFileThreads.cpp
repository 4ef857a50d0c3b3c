#include "OfflineFileThreads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "FileDb.h"
#include "FileServerWire.h"
#include "Log.h"
#include "Md5.h"
#include "Percentage.h"
#include "ReceivePaths.h"
#include "SocketEx.h"
#include "TransferPosts.h"
#include "TransferThread.h"

namespace {

constexpr std::uint16_t kUploadCommand = 25;
constexpr std::uint16_t kDownloadCommand = 29;
constexpr std::uint16_t kAddReceiversCommand = 111;
constexpr std::size_t kRecordSize = 380;
// Uploads read and send, downloads receive, blocks of at most this size.
constexpr std::size_t kBlockSize = 256 * 1024;
constexpr int kAnswerWaitMs = 40000;
constexpr int kFinalWaitMs = 30000;
constexpr int kDataSilenceMs = 30000;
constexpr std::int64_t kMaxTargetPath = 255;

using Clock = std::chrono::steady_clock;

QString ErrorText() {
  return QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("\r\n");
}

// Sets the flag when the thread's body returns, by any path.
class EndedOnExit {
 public:
  explicit EndedOnExit(std::atomic<bool>& ended) : m_ended(ended) {}
  ~EndedOnExit() { m_ended = true; }
  EndedOnExit(const EndedOnExit&) = delete;
  EndedOnExit& operator=(const EndedOnExit&) = delete;

 private:
  std::atomic<bool>& m_ended;
};

// The socket the cancel flag wakes while the body runs.
class AttachedSocket {
 public:
  AttachedSocket(TransferCancel& cancel, CSocketEx& socket) : m_cancel(cancel) {
    m_cancel.Attach(&socket);
  }
  ~AttachedSocket() { m_cancel.Attach(nullptr); }
  AttachedSocket(const AttachedSocket&) = delete;
  AttachedSocket& operator=(const AttachedSocket&) = delete;

 private:
  TransferCancel& m_cancel;
};

std::array<std::uint8_t, kRecordSize> Record(std::uint16_t command, std::uint32_t senderId,
                                             std::uint32_t countOrOwnId, std::uint32_t fileId,
                                             std::uint64_t size, std::uint64_t offset,
                                             const FileServerLogin& login, const QString& md5,
                                             std::uint16_t kind) {
  std::array<std::uint8_t, kRecordSize> record{};
  PutFileServerHeader(record.data(), kRecordSize, command);
  StoreU32BE(record.data() + 16, senderId);
  StoreU32BE(record.data() + 20, countOrOwnId);
  StoreU32BE(record.data() + 24, fileId);
  StoreU64BE(record.data() + 28, size);
  StoreU64BE(record.data() + 36, offset);
  PutFieldText(record.data() + 44, 260, login.account);
  PutFieldText(record.data() + 304, 36, login.digest);
  if (!md5.isEmpty()) PutFieldText(record.data() + 340, 33, md5);
  // The kind alone is little-endian.
  record[374] = static_cast<std::uint8_t>(kind & 0xff);
  record[375] = static_cast<std::uint8_t>(kind >> 8);
  StoreU16BE(record.data() + 378, 1);
  return record;
}

std::vector<std::uint8_t> ReceiverList(const std::vector<std::uint32_t>& receivers) {
  std::vector<std::uint8_t> list(receivers.size() * 4);
  for (std::size_t i = 0; i < receivers.size(); ++i)
    StoreU32BE(list.data() + 4 * i, receivers[i]);
  return list;
}

enum class Received { kAll, kTimeout, kError, kClosed, kCancelled };

// Receives size bytes, waiting at most waitMs before each receive.
Received ReceiveAnswer(CSocketEx& socket, TransferCancel& cancel, std::uint8_t* buffer,
                       std::size_t size, int waitMs, std::size_t& got) {
  got = 0;
  while (got < size) {
    if (cancel.IsSet()) return Received::kCancelled;
    const int ready = socket.WaitReadable(waitMs);
    if (cancel.IsSet()) return Received::kCancelled;
    if (ready == 0) return Received::kTimeout;
    if (ready < 0) return Received::kError;
    const long count = socket.RecvFrom(buffer + got, size - got);
    if (count == 0) return Received::kClosed;
    if (count < 0) return Received::kError;
    got += static_cast<std::size_t>(count);
  }
  return Received::kAll;
}

bool SendAll(CSocketEx& socket, const void* data, std::size_t size) {
  return size == 0 || socket.Send(data, size) == static_cast<long>(size);
}

// Waits, at most ten steps of 500 ms, for the peer thread of the same file to stop.
template <typename Task>
void WaitForPrevious(Task& task) {
  if (!task.waitForPrevious) return;
  for (int step = 0; step < 10; ++step) {
    if (task.ended) {
      task.cancel.Clear();
      task.ended = false;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
}

// Connects the socket to the server, logging the time a slow or failed connect took.
bool ConnectTimed(CSocketEx& socket, const FileServerLogin& login, bool logTime) {
  const auto start = Clock::now();
  const bool connected = socket.Connect(login.server.SocketAddress()) == 0;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
  if (!connected) {
    LogError(__FILE__, __LINE__, ErrorText());
    if (logTime) LogError(__FILE__, __LINE__, u"连接超时时间：%ld\r\n", static_cast<long>(seconds));
  } else if (logTime && seconds > 1) {
    LogError(__FILE__, __LINE__, u"连接时间：%ld\r\n", static_cast<long>(seconds));
  }
  return connected;
}

// The common opening of upload and add-receivers: a connected socket, or nothing (reported).
bool OpenUploadConnection(SessionRecord& task, const FileServerLogin& login, CSocketEx& socket,
                          bool report) {
  if (login.server.address == 0 || login.server.port == 0) {
    LogError(__FILE__, __LINE__, u"离线文件服务器不存在\r\n");
    if (report) PostOfflineTransferError(QStringLiteral("离线文件服务器不存在"), 4, task);
    return false;
  }
  if (!socket.Create(CSocketEx::kStream)) {
    LogError(__FILE__, __LINE__, ErrorText());
    if (report) PostOfflineTransferError(QStringLiteral("创建socket失败"), 8, task);
    return false;
  }
  if (task.computeMd5.exchange(false)) {
    QString md5;
    if (Md5HexOfFile(task.path, md5) == 0) task.md5 = md5;
  }
  if (!login.online) {
    LogError(__FILE__, __LINE__, u"用户已离线，不能发送离线文件\r\n");
    if (report) PostOfflineTransferError(QStringLiteral("离线文件发送中断"), 4, task);
    return false;
  }
  if (report) WaitForPrevious(task);
  if (!ConnectTimed(socket, login, true)) {
    if (report) PostOfflineTransferError(QStringLiteral("连接服务器失败"), 8, task);
    return false;
  }
  return true;
}

// Sends the record and the receivers and reads the 28-byte answer: its result and value, or
// nothing (reported when report is set).
std::optional<std::pair<std::uint32_t, std::uint64_t>> ExchangeRecord(
    SessionRecord& task, const FileServerLogin& login, CSocketEx& socket, std::uint16_t command,
    bool report) {
  const auto interrupted = [&] {
    if (report) PostOfflineTransferError(QStringLiteral("离线文件发送中断"), 8, task);
  };
  const auto record =
      Record(command, task.ownId, static_cast<std::uint32_t>(task.receivers.size()), task.fileId,
             task.size, task.offset, login, task.md5, static_cast<std::uint16_t>(task.kind));
  // The record and the receivers leave in one write: two small writes would wait for the
  // server's delayed acknowledgement.
  std::vector<std::uint8_t> request(record.begin(), record.end());
  const std::vector<std::uint8_t> list = ReceiverList(task.receivers);
  request.insert(request.end(), list.begin(), list.end());
  errno = 0;
  if (!SendAll(socket, request.data(), request.size())) {
    LogError(__FILE__, __LINE__, errno != 0 ? ErrorText()
                                            : QStringLiteral("离线文件发送失败，SMessageFileProxyConnectOffline发送失败\r\n"));
    interrupted();
    return std::nullopt;
  }
  std::array<std::uint8_t, 28> answer{};
  std::size_t got = 0;
  switch (ReceiveAnswer(socket, task.cancel, answer.data(), answer.size(), kAnswerWaitMs, got)) {
    case Received::kAll:
      return std::pair(LoadU32BE(answer.data() + 12), LoadU64BE(answer.data() + 16));
    case Received::kTimeout:
      LogError(__FILE__, __LINE__,
               u"离线文件发送，等待SMessageFileProxyConnectAck响应超时，接收到小：%ld\r\n",
               static_cast<long>(got));
      break;
    case Received::kError:
      LogError(__FILE__, __LINE__, ErrorText());
      break;
    case Received::kClosed:
      LogError(__FILE__, __LINE__, u"离线文件发送服务器关闭连接\r\n");
      break;
    case Received::kCancelled:
      return std::nullopt;
  }
  interrupted();
  return std::nullopt;
}

// Sends the file from start to its size in blocks, with progress at most every 100 ms: false
// when it stopped (reported, or cancelled).
bool SendFileData(SessionRecord& task, CSocketEx& socket, std::uint64_t start) {
  const int fd = ::open(QFile::encodeName(task.path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const QString error = ErrorText();
    const bool missing = task.waitForPrevious && !QFileInfo::exists(task.path);
    PostOfflineTransferError(missing ? QStringLiteral("此文件不存在") : QStringLiteral("打开文件失败"),
                             missing ? 4 : 8, task);
    LogError(__FILE__, __LINE__, u"file open: %s %s", task.path, error);
    return false;
  }
  std::vector<std::uint8_t> block(kBlockSize);
  auto reported = Clock::now();
  bool sent = true;
  for (std::uint64_t position = start; position < task.size;) {
    if (task.cancel.IsSet()) {
      sent = false;
      break;
    }
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), task.size - position));
    const ssize_t count = ::pread(fd, block.data(), want, static_cast<off_t>(position));
    if (count <= 0) {
      PostOfflineTransferError(QStringLiteral("读取文件失败"), 8, task);
      LogError(__FILE__, __LINE__, u"file read: %s %d\r\n", task.path, static_cast<int>(count));
      sent = false;
      break;
    }
    errno = 0;
    if (!SendAll(socket, block.data(), static_cast<std::size_t>(count))) {
      if (!task.cancel.IsSet()) {
        LogError(__FILE__, __LINE__, errno != 0 ? ErrorText() : QStringLiteral("离线文件发送中断\r\n"));
        PostOfflineTransferError(QStringLiteral("离线文件发送中断"), 8, task);
      }
      sent = false;
      break;
    }
    position += static_cast<std::uint64_t>(count);
    if (Clock::now() - reported >= std::chrono::milliseconds(100)) {
      reported = Clock::now();
      PostOfflineProgress(PercentOf(position, task.size), static_cast<std::int64_t>(position),
                          task);
    }
  }
  ::close(fd);
  return sent;
}

}  // namespace

void RunOfflineFileSend(SessionRecord& task, const FileServerLogin& login) {
  const EndedOnExit ended(task.ended);
  CSocketEx socket;
  if (!OpenUploadConnection(task, login, socket, true)) return;
  const AttachedSocket attached(task.cancel, socket);
  if (task.cancel.IsSet()) return;
  const auto answer = ExchangeRecord(task, login, socket, kUploadCommand, true);
  if (!answer) return;
  const auto [result, value] = *answer;
  switch (result) {
    case 0:
    case 4:
      break;
    case 1:
      PostOfflineTransferError(QStringLiteral("离线文件发送中断"), 8, task);
      LogError(__FILE__, __LINE__, u"离线文件发送账号或密码错误\r\n");
      return;
    case 2: {
      const auto megabytes = static_cast<unsigned long>(value / 1048576);
      PostOfflineTransferError(QStringLiteral("离线文件不能大于%1M").arg(megabytes), 4, task);
      PostOfflineSendError(QStringLiteral("离线文件发送失败，不能发送大于%1M的离线文件！").arg(megabytes),
                           task);
      LogError(__FILE__, __LINE__, u"离线文件发送文件大小超过限制\r\n");
      return;
    }
    case 3:
      PostOfflineTransferError(QStringLiteral("文件不一致，发送失败"), 4, task);
      LogError(__FILE__, __LINE__, u"文件不一致，发送失败\r\n");
      return;
    case 5:
      // The card would otherwise stay "running" for ever.
      PostOfflineTransferError(QStringLiteral("离线文件已不存在"), 4, task);
      LogError(__FILE__, __LINE__, u"离线文件已不存在\r\n");
      return;
    default:
      // 10, and results that leave the start offset undetermined.
      PostOfflineTransferError(QStringLiteral("离线文件发送中断"), 8, task);
      LogError(__FILE__, __LINE__, u"未知原因导致离线文件发送失败(%lu)\r\n", result);
      return;
  }
  if (value > task.size) {
    PostOfflineTransferError(QStringLiteral("离线文件发送中断"), 8, task);
    LogError(__FILE__, __LINE__, u"离线文件起始位置有误 %llu > %llu\r\n", value, task.size);
    return;
  }
  task.offset = value;
  if (task.cancel.IsSet() || !SendFileData(task, socket, value)) return;
  std::array<std::uint8_t, 16> final{};
  std::size_t got = 0;
  errno = 0;
  switch (ReceiveAnswer(socket, task.cancel, final.data(), final.size(), kFinalWaitMs, got)) {
    case Received::kAll:
      if (LoadU32BE(final.data() + 12) != 0) {
        PostOfflineProgress(100, static_cast<std::int64_t>(task.size), task);
      } else {
        // The server does not hold the whole file: not a success.
        PostOfflineTransferError(QStringLiteral("离线文件发送中断"), 8, task);
        LogError(__FILE__, __LINE__, u"离线文件发送未被服务器确认\r\n");
      }
      return;
    case Received::kTimeout:
      PostOfflineTransferError(QStringLiteral("离线文件发送中断"), 8, task);
      LogError(__FILE__, __LINE__, u"离线文件发送响应接收超时\r\n");
      return;
    case Received::kError:
    case Received::kClosed:
      LogError(__FILE__, __LINE__, errno != 0 ? ErrorText() : QStringLiteral("离线文件发送服务器关闭连接\r\n"));
      PostOfflineTransferError(QStringLiteral("离线文件发送中断"), 8, task);
      return;
    case Received::kCancelled:
      return;
  }
}

void RunOfflineFileUpdate(SessionRecord& task, const FileServerLogin& login) {
  const EndedOnExit ended(task.ended);
  CSocketEx socket;
  if (!OpenUploadConnection(task, login, socket, false)) return;
  const AttachedSocket attached(task.cancel, socket);
  const auto answer = ExchangeRecord(task, login, socket, kAddReceiversCommand, false);
  if (!answer) return;
  if (answer->first == 5) {
    LogError(__FILE__, __LINE__, u"更新离线文件接收者失败,离线文件已不存在\r\n");
  } else if (answer->first != 0) {
    LogError(__FILE__, __LINE__, u"更新离线文件接收者失败\r\n");
  }
}

namespace {

// Where a download goes: the folder of the task's path and the file's name there, the task's
// own when the user chose it, else the offered name confined to that folder (the first free
// name of its series is taken once the file is whole). Nothing when the name is refused.
std::optional<std::pair<QString, QString>> Placement(const FileTransferTask& task) {
  const QFileInfo info(task.path);
  const QString folder = info.path();
  if (task.nameChosen) return std::pair(folder, info.fileName());
  const QString offered = task.offeredName.isEmpty() ? info.fileName() : task.offeredName;
  const auto name = ConfinedFileName(offered);
  if (!name) return std::nullopt;
  return std::pair(folder, *name);
}

// The partial file of a download, beside the file's name: that name, the sender's id and the
// file id (which together name the file on the server) and ".part", within the file system's
// limit of a name.
QString PartialName(const QString& name, std::uint32_t senderId, std::uint32_t fileId) {
  constexpr std::size_t kNameMaxBytes = 255;
  const QString tail = QStringLiteral(".%1-%2.part").arg(senderId).arg(fileId);
  return ShortenedComponent(name, kNameMaxBytes - static_cast<std::size_t>(tail.size())) + tail;
}

// The bytes a partial file already holds, from which the download goes on: 0 when there is
// none, or when it holds more than the whole file (it is then begun again).
std::uint64_t BytesOnDisk(const QString& path, std::uint64_t size) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  const auto held = static_cast<std::uint64_t>(info.st_size);
  return held <= size ? held : 0;
}

}  // namespace

QString OfflinePartialPath(const FileTransferTask& task) {
  const auto placed = Placement(task);
  return placed ? placed->first + u'/' + PartialName(placed->second, task.peerId, task.fileId)
                : QString();
}

void RemoveOfflinePartial(const QString& partialPath) {
  if (partialPath.isEmpty()) return;
  // The file's name stays out of the log: it is the sender's.
  QFile partial(partialPath);
  if (!partial.remove() && partial.exists())
    LogError(__FILE__, __LINE__, u"a partial download file was not removed: %s\r\n",
             partial.errorString());
  CFileDb::Instance().DropOfflineDownload(partialPath);
}

void RunOfflineFileRecv(FileTransferTask& task, const FileServerLogin& login) {
  const EndedOnExit ended(task.ended);
  const auto fail = [&task](const QString& text, int code) {
    PostOfflineReceiveError(text, code, task);
  };
  if (login.server.address == 0 || login.server.port == 0) {
    LogError(__FILE__, __LINE__, u"离线文件服务器不存在\r\n");
    fail(QStringLiteral("离线文件服务器不存在"), 4);
    return;
  }
  CSocketEx socket;
  if (!socket.Create(CSocketEx::kStream)) {
    LogError(__FILE__, __LINE__, ErrorText());
    fail(QStringLiteral("创建socket失败"), 8);
    return;
  }
  if (!login.online) {
    LogError(__FILE__, __LINE__, u"用户已离线，不能接收离线文件\r\n");
    fail(QStringLiteral("离线文件接收中断"), 4);
    return;
  }
  WaitForPrevious(task);
  if (!ConnectTimed(socket, login, false)) {
    fail(QStringLiteral("连接服务器失败"), 8);
    return;
  }
  const AttachedSocket attached(task.cancel, socket);
  if (task.cancel.IsSet()) return;
  // The bytes arrive under the partial name and the file takes its own name only when it is
  // whole: a download that stops, by any path, leaves them there, and the next download of the
  // same file goes on from them.
  const auto placed = Placement(task);
  const QString partialName =
      placed ? PartialName(placed->second, task.peerId, task.fileId) : QString();
  const QString partial = placed ? placed->first + u'/' + partialName : QString();
  const std::uint64_t offset = placed ? BytesOnDisk(partial, task.size) : 0;
  const auto record = Record(kDownloadCommand, task.peerId, task.ownId, task.fileId, task.size,
                             offset, login, QString(), 0);
  errno = 0;
  if (!SendAll(socket, record.data(), record.size())) {
    LogError(__FILE__, __LINE__, errno != 0 ? ErrorText() : QStringLiteral("离线文件接收失败，SMessageFileProxyConnectOffline发送失败\r\n"));
    fail(QStringLiteral("离线文件接收中断"), 8);
    return;
  }
  std::array<std::uint8_t, 16> answer{};
  std::size_t got = 0;
  errno = 0;
  switch (ReceiveAnswer(socket, task.cancel, answer.data(), answer.size(), kFinalWaitMs, got)) {
    case Received::kAll:
      break;
    case Received::kTimeout:
      fail(QStringLiteral("离线文件接收中断"), 8);
      LogError(__FILE__, __LINE__, u"离线文件接收响应超时\r\n");
      return;
    case Received::kError:
    case Received::kClosed:
      LogError(__FILE__, __LINE__, errno != 0 ? ErrorText() : QStringLiteral("离线文件接收服务器关闭连接\r\n"));
      fail(QStringLiteral("离线文件接收中断"), 8);
      return;
    case Received::kCancelled:
      return;
  }
  // The bytes on disk can no longer lead to the file when it is gone or not the one offered.
  const auto dropPartial = [&] { RemoveOfflinePartial(partial); };
  switch (const std::uint32_t result = LoadU32BE(answer.data() + 12)) {
    case 0:
      break;
    case 1:
      fail(QStringLiteral("离线文件接收中断"), 8);
      LogError(__FILE__, __LINE__, u"授权错误，账号或密码错误\r\n");
      return;
    case 2:
      dropPartial();
      fail(QStringLiteral("离线文件已过期"), 4);
      LogError(__FILE__, __LINE__, u"不存在发送给用户的离线文件\r\n");
      return;
    case 3:
      dropPartial();
      fail(QStringLiteral("离线文件接收中断"), 8);
      LogError(__FILE__, __LINE__, u"初始位置有误\r\n");
      return;
    default:
      // Not a success: the bytes that follow (if any) are not the file.
      fail(QStringLiteral("离线文件接收中断"), 8);
      LogError(__FILE__, __LINE__, u"离线文件接收未知返回码 %lu\r\n", result);
      return;
  }

  if (task.path.size() > kMaxTargetPath ||
      (placed && placed->first.size() + 1 + placed->second.size() > kMaxTargetPath)) {
    fail(QStringLiteral("创建文件失败"), 4);
    LogError(__FILE__, __LINE__, u"文件名长度超过系统限制!\r\n");
    return;
  }
  std::optional<ReceiveFolder> folder;
  int fd = -1;
  if (placed) {
    // Kept before its first byte, so that a process killed at any point is offered it again.
    if (task.kept) {
      CFileDb::OfflineDownload kept;
      kept.partialPath = partial;
      kept.senderId = task.peerId;
      kept.fileId = task.fileId;
      kept.size = task.size;
      kept.nameChosen = task.nameChosen != 0;
      kept.group = task.group != 0;
      kept.creatorId = task.groupCreatorId;
      kept.chatId = task.groupChatId;
      CFileDb::Instance().KeepOfflineDownload(kept);
    }
    folder.emplace(placed->first);
    fd = folder->OpenPartial({partialName});
    struct stat info {};
    // The bytes beyond the offset are not kept; fewer (the file changed meanwhile) are an
    // error.
    if (fd >= 0 && (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) < offset ||
                    ::ftruncate(fd, static_cast<off_t>(offset)) != 0 ||
                    ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0)) {
      ::close(fd);
      fd = -1;
      errno = EINVAL;
    }
  } else {
    errno = EINVAL;
    LogError(__FILE__, __LINE__, u"离线文件名无效: %s\r\n", task.offeredName);
  }
  if (fd < 0) {
    if (errno == ENOSPC) {
      fail(QStringLiteral("磁盘空间不足，接收失败"), 4);
      LogError(__FILE__, __LINE__, u"磁盘空间不足，接收失败\r\n");
    } else {
      const QString error = ErrorText();
      fail(offset > 0 ? QStringLiteral("打开文件失败") : QStringLiteral("创建文件失败"), 8);
      LogError(__FILE__, __LINE__, u"file open: %s %s", placed ? partial : task.path, error);
    }
    return;
  }
  std::vector<std::uint8_t> block(static_cast<std::size_t>(
      std::min<std::uint64_t>(kBlockSize, std::max<std::uint64_t>(task.size - offset, 1))));
  std::uint64_t position = offset;
  auto reported = Clock::now();
  auto heard = Clock::now();
  bool complete = position >= task.size;
  const auto writeFailed = [&] {
    const bool full = errno == ENOSPC;
    PostTransferProgress(static_cast<std::int64_t>(position), PercentOf(position, task.size),
                         QString(), task);
    fail(full ? QStringLiteral("磁盘空间不足，接收失败") : QStringLiteral("写入文件失败"),
         full ? 4 : 8);
    LogError(__FILE__, __LINE__, full ? QStringLiteral("磁盘空间不足，接收失败\r\n") : ErrorText());
  };
  while (!complete) {
    if (task.cancel.IsSet()) break;
    const int ready = socket.WaitReadable(1000);
    if (task.cancel.IsSet()) break;
    if (ready == 0) {
      if (Clock::now() - heard >= std::chrono::milliseconds(kDataSilenceMs)) {
        fail(QStringLiteral("离线文件接收中断"), 8);
        LogError(__FILE__, __LINE__, u"离线文件接收超时\r\n");
        break;
      }
      continue;
    }
    // Never more than the offered size.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), task.size - position));
    const long count = ready > 0 ? socket.RecvFrom(block.data(), want) : -1;
    if (count <= 0) {
      LogError(__FILE__, __LINE__, count == 0 ? QStringLiteral("离线文件接收服务器关闭连接\r\n") : ErrorText());
      fail(QStringLiteral("离线文件接收中断"), 8);
      break;
    }
    heard = Clock::now();
    if (::write(fd, block.data(), static_cast<std::size_t>(count)) != count) {
      writeFailed();
      break;
    }
    position += static_cast<std::uint64_t>(count);
    complete = position >= task.size;
    if (!complete && Clock::now() - reported >= std::chrono::milliseconds(1000)) {
      reported = Clock::now();
      PostTransferProgress(static_cast<std::int64_t>(position), PercentOf(position, task.size),
                           QString(), task);
    }
  }
  if (!complete) {
    ::close(fd);
    return;
  }
  // Whole: the bytes on disk are the offered size and reached the disk before the file takes
  // its name.
  struct stat info {};
  const bool held =
      ::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) == task.size;
  if (!held || ::fsync(fd) != 0) {
    if (!held) errno = EIO;
    writeFailed();
    ::close(fd);
    return;
  }
  ::close(fd);
  const std::optional<QString> taken =
      task.nameChosen
          ? (folder->Rename({partialName}, {placed->second}) ? std::optional(placed->second)
                                                             : std::nullopt)
          : folder->RenameToFreeName({partialName}, placed->second);
  if (!taken) {
    const QString error = ErrorText();
    fail(QStringLiteral("写入文件失败"), 8);
    LogError(__FILE__, __LINE__, u"file rename: %s %s", partial, error);
    return;
  }
  if (task.kept) CFileDb::Instance().DropOfflineDownload(partial);
  PostTransferProgress(static_cast<std::int64_t>(task.size), 100, placed->first + u'/' + *taken,
                       task);
}

void OfflineFileSendThread(std::shared_ptr<SessionRecord> task) {
  SessionRecord* record = task.get();
  TransferThread::Start(std::move(task),
                        [record] { RunOfflineFileSend(*record, SignedInOfflineFileLogin()); });
}

void OfflineFileUpdateThread(std::shared_ptr<SessionRecord> task) {
  SessionRecord* record = task.get();
  TransferThread::Start(std::move(task),
                        [record] { RunOfflineFileUpdate(*record, SignedInOfflineFileLogin()); });
}

void OfflineFileRecvThread(std::shared_ptr<FileTransferTask> task) {
  FileTransferTask* record = task.get();
  TransferThread::Start(std::move(task),
                        [record] { RunOfflineFileRecv(*record, SignedInOfflineFileLogin()); });
}
