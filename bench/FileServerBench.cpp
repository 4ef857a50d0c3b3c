// The file servers through the stand-in service on loopback:
//  - an offline file (1 GiB by default) uploaded and downloaded by the offline-file threads,
//    each beside a plain TCP copy of the same bytes, file to file, in the same run, with the
//    growth of this process's resident memory during each;
//  - 1,000 pictures of 50 KB queued by one client's upload worker and fetched by another's
//    download worker, beside the same bytes copied over one TCP connection and beside the
//    protocol's bound (the same exchanges between two threads, bytes in memory), and the
//    longest wait of a picture that was due while 200 downloads of missing pictures sat in
//    back-off.
// It prints MB/s and the ratios, and fails (exit 1) when a received file differs.
// The offline upload is timed whole: its thread takes the file's digest before the record that
// carries it (as the program asks it to), then sends the bytes; its bound is the digest alone
// and the plain copy one after the other, printed beside it.
//
// Measured with the digest in the upload's time (Release, pinned to 4 processors, 15 shared
// cores at load 5-9, three runs): 1 GiB uploaded in 4.48-5.14 s (209-240 MB/s), the digest alone
// 1.66-1.79 s and the plain copy 0.70-0.76 s, a bound of 2.42-2.49 s: the upload takes 1.84-2.09
// times its bound. Before, the digest was taken before the timer and the same upload was
// printed at about 300 MB/s. The download 776-1,023 MB/s against 952-1,259 MB/s for the copy.
//
//   file_server_bench [offline megabytes, default 1024] [pictures, default 1000]
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AttachmentTransfers.h"
#include "BenchMeasures.h"
#include "FileDb.h"
#include "Md5.h"
#include "OfflineFileThreads.h"
#include "Sqlite.h"
#include "StandinProcess.h"

namespace {

using BenchMeasures::Clock;
using BenchMeasures::RssKb;
using BenchMeasures::Seconds;

// Samples the resident size while it lives: the largest growth over the start.
class RssWatch {
 public:
  RssWatch()
      : m_start(RssKb()), m_thread([this] {
          while (!m_stop) {
            m_peak = std::max(m_peak.load(), RssKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~RssWatch() { Stop(); }
  long GrowthKb() {
    Stop();
    return std::max(0L, m_peak.load() - m_start);
  }

 private:
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  long m_start;
  std::atomic<long> m_peak{0};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

bool WriteRandomFile(const QString& path, std::uint64_t size, unsigned seed) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  std::mt19937_64 random(seed);
  std::vector<std::uint64_t> block(1 << 17);
  for (std::uint64_t done = 0; done < size;) {
    for (auto& word : block)
      word = random();
    const auto count = static_cast<qint64>(std::min<std::uint64_t>(block.size() * 8, size - done));
    if (file.write(reinterpret_cast<const char*>(block.data()), count) != count) return false;
    done += static_cast<std::uint64_t>(count);
  }
  return true;
}

QString FileMd5(const QString& path) {
  QString md5;
  Md5HexOfFile(path, md5);
  return md5;
}

// A socket listening on a free loopback port, whose address goes to address.
int ListenOnLoopback(sockaddr_in& address) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  return listener;
}

// A plain TCP copy of the file to target over loopback: seconds.
double PlainCopy(const QString& source, const QString& target) {
  sockaddr_in address{};
  const int listener = ListenOnLoopback(address);
  const auto start = Clock::now();
  std::thread receiver([&] {
    const int fd = ::accept(listener, nullptr, nullptr);
    const int out =
        ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char> block(256 * 1024);
    for (ssize_t got; (got = ::recv(fd, block.data(), block.size(), 0)) > 0;) {
      if (::write(out, block.data(), static_cast<std::size_t>(got)) != got) break;
    }
    ::close(out);
    ::close(fd);
  });
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY);
  std::vector<char> block(256 * 1024);
  for (ssize_t got; (got = ::read(in, block.data(), block.size())) > 0;) {
    for (ssize_t sent = 0; sent < got;) {
      const ssize_t out =
          ::send(fd, block.data() + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
      if (out <= 0) break;
      sent += out;
    }
  }
  ::close(in);
  ::close(fd);
  receiver.join();
  ::close(listener);
  return Seconds(start);
}

bool ReadFull(int fd, void* buffer, std::size_t size) {
  auto* bytes = static_cast<char*>(buffer);
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = ::recv(fd, bytes + done, size - done, 0);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteFull(int fd, const void* buffer, std::size_t size) {
  const auto* bytes = static_cast<const char*>(buffer);
  for (std::size_t done = 0; done < size;) {
    const ssize_t sent = ::send(fd, bytes + done, size - done, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    done += static_cast<std::size_t>(sent);
  }
  return true;
}

struct ExchangeSeconds {
  double upload = 0;
  double download = 0;
};

// The pictures' protocol bound: the exchanges of the attachment client and server on one
// loopback connection with TCP_NODELAY, as theirs, between two threads of this process, the
// bytes in memory (no files, no file table; the login once, left out). Per upload the 68-byte
// head with one receiver, the 20-byte answer, the bytes and the 16-byte final answer; per
// download the 60-byte request, the 24-byte answer and the bytes. With digests, an upload's
// MD5 is taken before its head (which carries it) and again by the server before its final
// answer (which tells whether it matched), as the exchange orders them.
ExchangeSeconds PictureExchangeBound(int count, std::size_t size, bool digests) {
  sockaddr_in address{};
  const int listener = ListenOnLoopback(address);
  const int one = 1;
  std::thread server([&] {
    const int fd = ::accept(listener, nullptr, nullptr);
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<char> bytes(size);
    std::array<char, 72> head{};
    const std::array<char, 24> answer{};
    bool ok = true;
    for (int i = 0; ok && i < count; ++i) {
      ok = ReadFull(fd, head.data(), 72) && WriteFull(fd, answer.data(), 20) &&
           ReadFull(fd, bytes.data(), size);
      if (digests) head[32] = static_cast<char>(Md5Of(QByteArrayView(bytes.data(), size))[0]);
      ok = ok && WriteFull(fd, answer.data(), 16);
    }
    for (int i = 0; ok && i < count; ++i) {
      ok = ReadFull(fd, head.data(), 60) && WriteFull(fd, answer.data(), 24) &&
           WriteFull(fd, bytes.data(), size);
    }
    ::close(fd);
  });
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::vector<char> bytes(size);
  std::mt19937 random(3);
  for (char& c : bytes)
    c = static_cast<char>(random());
  std::array<char, 72> request{};
  std::array<char, 24> answer{};
  ExchangeSeconds seconds;
  bool ok = true;
  auto start = Clock::now();
  for (int i = 0; ok && i < count; ++i) {
    if (digests) request[32] = static_cast<char>(Md5Of(QByteArrayView(bytes.data(), size))[0]);
    ok = WriteFull(fd, request.data(), 72) && ReadFull(fd, answer.data(), 20) &&
         WriteFull(fd, bytes.data(), size) && ReadFull(fd, answer.data(), 16);
  }
  seconds.upload = Seconds(start);
  start = Clock::now();
  for (int i = 0; ok && i < count; ++i) {
    ok = WriteFull(fd, request.data(), 60) && ReadFull(fd, answer.data(), 24) &&
         ReadFull(fd, bytes.data(), size);
  }
  seconds.download = Seconds(start);
  ::close(fd);
  server.join();
  ::close(listener);
  if (!ok) std::fprintf(stderr, "the bound's exchange failed\n");
  return seconds;
}

FileServerLogin Login(std::uint16_t port, const QString& account) {
  FileServerLogin login;
  login.server = {INADDR_LOOPBACK, port};
  login.account = account;
  Md5HexUtf8(QStringLiteral("demo1234"), login.digest);
  login.online = true;
  return login;
}

void Report(const char* what, double megabytes, double seconds, double plainSeconds) {
  std::printf("%-28s %8.1f MB/s   plain TCP copy %8.1f MB/s   ratio %.2f\n", what,
              megabytes / seconds, megabytes / plainSeconds, plainSeconds / seconds);
}

bool OfflineFile(const StandinProcess& service, const QString& folder, std::uint64_t megabytes) {
  const QString source = folder + "/offline.bin";
  const std::uint64_t size = megabytes << 20;
  if (!WriteRandomFile(source, size, 1)) return false;
  SessionRecord upload;
  upload.ownId = 1001;
  upload.fileId = 9000;
  upload.size = size;
  upload.path = source;
  upload.receivers = {1002};
  // The upload's thread takes the digest before its record, as the program asks it to: the
  // upload is timed whole, and its bound is the digest and the plain copy one after the other.
  upload.computeMd5 = true;
  auto start = Clock::now();
  const QString sourceMd5 = FileMd5(source);
  const double digest = Seconds(start);
  const double plainUp = PlainCopy(source, folder + "/plain-up.bin");
  QFile::remove(folder + "/plain-up.bin");
  RssWatch upWatch;
  start = Clock::now();
  RunOfflineFileSend(upload, Login(service.OfflineFilePort(), "alice@demo.pelquardo"));
  const double up = Seconds(start);
  const long upGrowth = upWatch.GrowthKb();
  if (upload.md5 != sourceMd5) {
    std::fprintf(stderr, "the upload did not take the file's digest\n");
    return false;
  }

  FileTransferTask download;
  download.ownId = 1002;
  download.peerId = 1001;
  download.fileId = 9000;
  download.size = size;
  download.direction = 0;
  download.nameChosen = 1;
  download.path = folder + "/received.bin";
  const double plainDown = PlainCopy(source, folder + "/plain-down.bin");
  QFile::remove(folder + "/plain-down.bin");
  RssWatch downWatch;
  start = Clock::now();
  RunOfflineFileRecv(download, Login(service.OfflineFilePort(), "bob@demo.pelquardo"));
  const double down = Seconds(start);
  const long downGrowth = downWatch.GrowthKb();
  const auto mb = static_cast<double>(megabytes) * 1.048576;
  Report("offline upload", mb, up, plainUp);
  std::printf(
      "%-28s digest alone %.2f s, plain copy %.2f s: bound %.2f s, the upload %.2f s "
      "(%.2f of the bound)\n",
      "", digest, plainUp, digest + plainUp, up, up / (digest + plainUp));
  std::printf("%-28s RSS growth %ld KB\n", "", upGrowth);
  Report("offline download", mb, down, plainDown);
  std::printf("%-28s RSS growth %ld KB\n", "", downGrowth);
  const bool same = FileMd5(folder + "/received.bin") == upload.md5;
  if (!same) std::fprintf(stderr, "the received offline file differs\n");
  return same;
}

struct Client {
  explicit Client(const QString& folder, FileServerLogin login)
      : files(folder + "/file.db"), login(std::move(login)) {
    CSqlite db;
    if (db.Open(folder + "/file.db") == 0) {
      [[maybe_unused]] const int rc = db.Execute(
          "CREATE TABLE file (filename TEXT, downtype INTEGER, filetype INTEGER, addtime "
          "INTEGER, tostring TEXT)");
    }
  }
  AttachmentWorkerSetup Setup() {
    return AttachmentWorkerSetup{files, downloads, uploads, [this] { return login; }};
  }
  CFileDb files;
  CAttachmentRecvList downloads;
  CAttachmentSendList uploads;
  FileServerLogin login;
};

bool Pictures(const StandinProcess& service, const QString& folder, int count) {
  QDir().mkpath(folder + "/alice");
  QDir().mkpath(folder + "/bob");
  Client alice(folder + "/alice", Login(service.AttachmentPort(), "alice@demo.pelquardo"));
  Client bob(folder + "/bob", Login(service.AttachmentPort(), "bob@demo.pelquardo"));
  AttachmentTransfers sending(alice.Setup());
  AttachmentTransfers receiving(bob.Setup());
  std::vector<QString> sources;
  for (int i = 0; i < count; ++i) {
    sources.push_back(folder + QStringLiteral("/alice/%1.png").arg(i));
    if (!WriteRandomFile(sources.back(), 50 * 1000, 10 + static_cast<unsigned>(i))) return false;
  }
  // The same bytes over one connection, for context.
  const QString all = folder + "/all.bin";
  {
    QFile joined(all);
    if (!joined.open(QIODevice::WriteOnly)) return false;
    for (const QString& source : sources) {
      QFile part(source);
      if (!part.open(QIODevice::ReadOnly)) return false;
      joined.write(part.readAll());
    }
  }
  const double plain = PlainCopy(all, folder + "/all-copy.bin");
  const ExchangeSeconds bound = PictureExchangeBound(count, 50 * 1000, false);
  const ExchangeSeconds digested = PictureExchangeBound(count, 50 * 1000, true);

  auto workers = sending.MakeWorkers();
  auto fetchers = receiving.MakeWorkers();
  for (const auto& worker : workers)
    worker->Start();
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    PictureUpload upload;
    upload.receivers = {htonl(1002)};
    upload.pictureId = static_cast<std::uint32_t>(i + 1);
    upload.localPath = sources[static_cast<std::size_t>(i)];
    upload.senderId = 1001;
    sending.RecordFile(upload.localPath, 2, 0, 0, QStringLiteral("1001,%1,1002").arg(i + 1));
    sending.QueueUpload(upload);
  }
  // Every upload done: its row is gone.
  for (const QString& source : sources) {
    while (alice.files.Find(source) != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double uploadSeconds = Seconds(start);
  // The pictures are due once uploaded; 200 downloads of missing pictures are in back-off.
  for (int i = 0; i < 200; ++i)
    receiving.QueueDownload(
        {1001, static_cast<std::uint32_t>(100000 + i), 1, folder + "/bob/missing"});
  for (const auto& worker : fetchers)
    worker->Start();
  std::vector<QString> targets;
  for (int i = 0; i < count; ++i) {
    targets.push_back(folder + QStringLiteral("/bob/1001_%1").arg(i + 1));
    receiving.RecordFile(targets.back(), 1, 0, 0, QString());
    receiving.QueueDownload({1001, static_cast<std::uint32_t>(i + 1), 1, targets.back()});
  }
  const auto queued = Clock::now();
  double longest = 0;
  for (const QString& target : targets) {
    while (bob.files.Find(target) != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    longest = std::max(longest, Seconds(queued));
  }
  const double seconds = Seconds(start);
  const double downloadSeconds = Seconds(queued);
  for (const auto& worker : workers)
    worker->StopAndWait();
  for (const auto& worker : fetchers)
    worker->StopAndWait();
  const auto mb = count * 50.0 * 1000 / 1e6;
  Report("pictures uploaded", mb, uploadSeconds, plain);
  Report("pictures fetched", mb, downloadSeconds, plain);
  Report("pictures (up and down)", mb, seconds, plain);
  std::printf(
      "%-28s exchange alone: up %8.1f MB/s (ratio %.2f), down %8.1f MB/s (ratio %.2f); "
      "bound / plain copy %.2f up, %.2f down\n",
      "", mb / bound.upload, bound.upload / uploadSeconds, mb / bound.download,
      bound.download / downloadSeconds, plain / bound.upload, plain / bound.download);
  std::printf("%-28s with both digests: up %8.1f MB/s (ratio %.2f); bound / plain copy %.2f\n", "",
              mb / digested.upload, digested.upload / uploadSeconds, plain / digested.upload);
  std::printf("%-28s longest wait of a due picture %.3f s (200 in back-off)\n", "", longest);
  for (int i = 0; i < count; ++i) {
    if (FileMd5(targets[static_cast<std::size_t>(i)]) !=
        FileMd5(sources[static_cast<std::size_t>(i)])) {
      std::fprintf(stderr, "picture %d differs\n", i);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  const int pictures = argc > 2 ? std::atoi(argv[2]) : 1000;
  QTemporaryDir dir;
  setenv("PQ_TEST_BINARY_DIR", PQ_BINARY_DIR, 0);
  StandinProcess service((dir.path() + "/service.db").toStdString(),
                         {"--offline-file-limit", std::to_string((megabytes + 1) << 20)});
  if (!service.Started()) {
    std::fprintf(stderr, "the stand-in service did not start\n");
    return 1;
  }
  const bool ok =
      OfflineFile(service, dir.path(), megabytes) && Pictures(service, dir.path(), pictures);
  return ok ? 0 : 1;
}
