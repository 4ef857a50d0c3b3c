// The file servers as fuzz targets, both sides: the stand-in's readers of what clients send to
// the attachment and offline-file servers, and the client's handling of what those servers
// answer. The answers come from a loopback server in the test process that sends the input to
// one connection and closes it, so the client reads exactly the input and then the end.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <mutex>

#include "Attachment.h"
#include "ByteOrder.h"
#include "FileServerRequests.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "LoopbackServer.h"
#include "OfflineFileThreads.h"
#include "PostQueue.h"

namespace {

// Serves the next input to each connection it accepts, then reads until the client closes.
class AnswerServer {
 public:
  // Has to be called before the client connects, because Serve takes its copy when a connection
  // arrives.
  void SetAnswer(std::span<const std::uint8_t> answer) {
    const std::lock_guard lock(m_mutex);
    m_answer.assign(answer.begin(), answer.end());
  }
  std::uint16_t Port() const { return m_server.Port(); }
  QString Folder() const { return m_dir.path(); }

 private:
  void Serve(int fd) {
    FuzzBytes answer;
    {
      // The answer is copied under the lock and sent after it is released, so a slow client cannot
      // block SetAnswer.
      const std::lock_guard lock(m_mutex);
      answer = m_answer;
    }
    // MSG_NOSIGNAL turns a send to a client that has already closed into an error instead of a
    // SIGPIPE, which would end the test process.
    if (!answer.empty()) ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    // Reads away what the client sends. Closing a socket with unread bytes can reset the
    // connection, and the client could then lose the rest of the answer.
    while (::recv(fd, sink, sizeof sink, 0) > 0) {
    }
  }

  std::mutex m_mutex;
  FuzzBytes m_answer;
  QTemporaryDir m_dir;
  // Declared last, so that the mutex, the answer and the folder exist before a connection can
  // reach Serve, and are destroyed only after the server.
  LoopbackServer m_server{[this](int fd) { Serve(fd); }};
};

// Set only while a run holds the result of PrepareServer. The feed functions use it without a null
// test, and two runs that need it in one process must follow each other.
AnswerServer* server = nullptr;

std::shared_ptr<void> PrepareServer() {
  return HoldAsCurrent(std::make_shared<AnswerServer>(), server);
}

// Gives size zero bytes with big-endian words stored at the given offsets. An offset must leave
// room for four bytes; this is not checked. {16, 10} in 24 bytes puts 00 00 00 0A at bytes 16 to
// 19.
FuzzBytes Bytes(std::initializer_list<std::pair<std::size_t, std::uint32_t>> words,
                std::size_t size) {
  FuzzBytes bytes(size, 0);
  for (const auto& [offset, value] : words)
    StoreU32BE(bytes.data() + offset, value);
  return bytes;
}

// The first byte chooses the operation: 0 login, 1 download, 2 upload.
std::vector<FuzzBytes> AttachmentAnswerSeeds() {
  FuzzBytes download{1};
  // The upper half of the first word equals the size of the head, here 0x18 = 24. The word 10 at
  // offset 16 is the file size, matched by the ten bytes that follow.
  const FuzzBytes head = Bytes({{0, 0x00180000u}, {16, 10}}, 24);
  download.insert(download.end(), head.begin(), head.end());
  download.insert(download.end(), 10, 'x');
  FuzzBytes upload{2};
  const FuzzBytes answer = Bytes({{0, 0x00140000u}, {16, 3}}, 20);
  upload.insert(upload.end(), answer.begin(), answer.end());
  const FuzzBytes final = Bytes({{0, 0x00100000u}}, 16);
  upload.insert(upload.end(), final.begin(), final.end());
  FuzzBytes login{0};
  const FuzzBytes accepted = Bytes({{0, 0x00100000u}}, 16);
  login.insert(login.end(), accepted.begin(), accepted.end());
  return {download, upload, login};
}

void FeedAttachmentAnswers(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  if (input.empty()) return;
  server->SetAnswer(input.subspan(1));
  CAttachment attachment;
  if (attachment.Connect("127.0.0.1", server->Port()) != 0) return;
  const QString target = server->Folder() + "/download";
  const QString source = server->Folder() + "/upload";
  // The remainder maps each byte value to an operation, so a mutated first byte still runs one:
  // 200 % 3 = 2 is an upload.
  switch (input[0] % 3) {
    case 0:
      attachment.Login("alice@demo.pelquardo", "digest", CAttachment::kClientCode);
      break;
    case 1: {
      // Removes the file of an earlier input, so that the size checked below comes from this
      // download.
      QFile::remove(target);
      const int result = attachment.RecvFile(1, 2, target);
      // A complete download holds exactly the size the answer gave.
      if (result == 0 && input.size() >= 25) {
        // The answer starts at input byte 1, after the operation byte, so its size word at offset
        // 16 is at input byte 17. The 25 bytes asked for above are the operation byte and a
        // 24-byte head.
        check(static_cast<std::uint64_t>(QFileInfo(target).size()) ==
                  LoadU32BE(input.data() + 1 + 16),
              "a complete download has the answered size");
      }
      check(result == 0 || result == -1 || result == 1 || result == 2 || result == 4 ||
                result == 10,
            "download results are the documented ones");
      break;
    }
    default: {
      QFile file(source);
      if (file.open(QIODevice::WriteOnly)) file.write("0123456789");
      // The ten bytes must be on disk before SendFile opens the file by its path.
      file.close();
      // The receiver id is passed in network byte order.
      const int result = attachment.SendFile({htonl(5)}, source, 2, 1, 1);
      check(result == 0 || result == -1 || result == 2 || result == 3 || result == 10,
            "upload results are the documented ones");
      break;
    }
  }
}

std::vector<FuzzBytes> OfflineAnswerSeeds() {
  // The 64 content bytes match the size of the task in FeedOfflineAnswers. The last seed is the
  // same head without content, so the connection ends early.
  FuzzBytes whole = Bytes({{0, 0x00100000u}}, 16);
  whole.insert(whole.end(), 64, 'y');
  return {whole, Bytes({{0, 0x00100000u}, {12, 2}}, 16), Bytes({{0, 0x00100000u}}, 16)};
}

void FeedOfflineAnswers(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  server->SetAnswer(input);
  const QString folder = server->Folder() + "/offline";
  // Starts without a file from the previous input, which could otherwise change the course of the
  // transfer or its size check.
  QDir(folder).removeRecursively();
  FileTransferTask task;
  task.ownId = 2;
  task.peerId = 1;
  task.fileId = 3;
  task.size = 64;
  task.direction = 0;
  task.nameChosen = 1;
  task.path = folder + "/file.bin";
  FileServerLogin login;
  login.server = {INADDR_LOOPBACK, server->Port()};
  login.online = true;
  RunOfflineFileRecv(task, login);
  // QFileInfo gives size 0 for a missing file, so a transfer that failed before writing passes.
  check(QFileInfo(task.path).size() <= 64, "never more than the offered size on disk");
  check(task.ended, "the thread marks its end");
  // The task is local to this call, so nothing posted during the transfer should wait in the queue
  // for a later input.
  PostQueueClear();
}

std::vector<FuzzBytes> RequestSeeds() {
  // The first word holds the request's length in its upper half and the command in its lower half:
  // 320 and 20000 give 0x01404E20. The account's 20 bytes are copied without an end mark; the zero
  // fill supplies it.
  FuzzBytes login = Bytes({{0, (320u << 16) | 20000u}, {12, 9}, {316, 1}}, 320);
  std::memcpy(login.data() + 16, "alice@demo.pelquardo", 20);
  FuzzBytes upload = Bytes({{0, (68u << 16) | 20004u}, {12, 1001}, {16, 1}, {20, 5}, {24, 10}}, 68);
  const FuzzBytes receivers = Bytes({{0, 1002}}, 4);
  upload.insert(upload.end(), receivers.begin(), receivers.end());
  FuzzBytes record = Bytes({{0, (380u << 16) | 25u}, {16, 1001}, {20, 1}, {24, 7}, {32, 100}}, 380);
  record[374] = 1;
  record.insert(record.end(), receivers.begin(), receivers.end());
  return {login, upload, Bytes({{0, (60u << 16) | 20002u}, {12, 1001}, {16, 5}}, 60), record};
}

void FeedRequests(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  const auto length = ReadFileServerLength(input);
  const auto command = ReadFileServerCommand(input);
  check(length.has_value() == command.has_value(), "a header is read whole or not at all");
  // Cuts the input to the length its header claims, but not beyond what arrived: a claim of 320
  // with 100 bytes present gives a head of 100. Without a header the head is empty.
  const std::span<const std::uint8_t> head = input.subspan(0, std::min<std::size_t>(input.size(), length.value_or(0)));
  if (const auto login = ReadAttachmentLogin(head)) {
    check(login->account.size() < 260 && login->digest.size() < 36, "texts stay in their fields");
  }
  if (const auto upload = ReadAttachmentUploadHead(head)) {
    check(upload->receiverCount <= kMaxReceivers, "the receiver count is bounded");
    check(upload->md5.size() < 33, "the MD5 stays in its field");
    // The receiver ids follow the head, four bytes each. The upload seed has 72 - 68 = 4 bytes
    // left, so one id. A remainder that is no multiple of four must give no list.
    const auto receivers = ReadReceiverIds(input.subspan(head.size()));
    check(!receivers || receivers->size() * 4 == input.size() - head.size(),
          "every receiver id is read from the bytes that arrived");
  }
  if (const auto download = ReadAttachmentDownload(head)) {
    check(head.size() == 60, "a download request is 60 bytes");
  }
  // The size is tested first because a subspan longer than the input is undefined.
  if (input.size() >= kOfflineRecordSize) {
    if (const auto record = ReadOfflineFileRecord(input.subspan(0, kOfflineRecordSize))) {
      check(record->account.size() < 260 && record->digest.size() < 36 && record->md5.size() < 33,
            "texts stay in their fields");
      // The field has two uses: in a download it is an own id, which may be large, so the limit
      // applies to the other commands only.
      check(record->command == kOfflineDownload || record->countOrOwnId <= kMaxReceivers,
            "the receiver count is bounded");
    }
  }
}

}  // namespace

const std::vector<FuzzTarget>& FileServerFuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"FileServerRequests", RequestSeeds, FeedRequests},
      {"AttachmentAnswers", AttachmentAnswerSeeds, FeedAttachmentAnswers, PrepareServer},
      {"OfflineFileAnswers", OfflineAnswerSeeds, FeedOfflineAnswers, PrepareServer},
  };
  return targets;
}
