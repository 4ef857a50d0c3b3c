/*
 * Starts the service as a child process on a given database and reads from its output the ports it
 * listens on. The constructor first tries to put a ready-made database at the path: MadeDirectory
 * has one service run build it per distinct fixture, and later starts in the same test process
 * copy that file. Launch then spawns the child and collects ports until the list is full, the
 * output closes or the wait runs out. Stop ends the child and yields its wait status, and the
 * destructor calls it too.
 */
#include "StandinProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>

#include "ChildProcess.h"

namespace {

// The order matters: the number of ports read so far picks the name expected on the next line.
constexpr const char* kPortNames[] = {
    "route",      "login",       "qr",         "phone",         "http",  "avatar",     "filerelay",
    "attachment", "offlinefile", "rendezvous", "rendezvousudp", "voice", "assistrelay"};

// The port of a line "<name> 127.0.0.1:<port>", or 0.
std::uint16_t PortOfLine(std::string_view line, std::string_view name) {
  const std::string prefix = std::string(name) + " 127.0.0.1:";
  if (!line.starts_with(prefix)) return 0;
  line.remove_prefix(prefix.size());
  std::uint16_t port = 0;
  std::from_chars(line.data(), line.data() + line.size(), port);
  return port;
}

// The port lines come once the service has made its directory: about 1 s on a quiet machine,
// up to 10 s for eight sanitized starts at once at a load of 50. A service that ends is seen
// at once (its output closes); the bound only catches one that hangs.
constexpr int kStartBoundMs = 60000;

// The file after --fixture, empty when none is given.
std::string FixtureArgument(const std::vector<std::string>& extra) {
  const auto found = std::find(extra.begin(), extra.end(), std::string("--fixture"));
  return found == extra.end() || found + 1 == extra.end() ? std::string() : *(found + 1);
}

}  // namespace

std::string StandinProcess::ProgramPath() {
  const char* dir = std::getenv("PQ_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/standin-service";
}

StandinProcess::StandinProcess(const std::string& dbPath, const std::vector<std::string>& extra,
                               int descriptorLimit) {
  std::error_code error;
  // A database already at the path is kept, so a test can start the service again on its earlier
  // data.
  if (!std::filesystem::exists(dbPath, error) && !error) {
    const std::string made = MadeDirectory(FixtureArgument(extra));
    // Without a copy the service makes the directory itself, and reports why it cannot.
    if (!made.empty() && !std::filesystem::copy_file(made, dbPath, error)) {
      std::fprintf(stderr, "cannot copy %s to %s: %s\n", made.c_str(), dbPath.c_str(),
                   error.message().c_str());
      std::filesystem::remove(dbPath, error);
    }
  }
  Launch(dbPath, extra, descriptorLimit);
}

std::string StandinProcess::MadeDirectory(const std::string& fixturePath) {
  static std::mutex lock;
  static std::map<QByteArray, std::string> made;  // the fixture's digest -> its directory
  static const QTemporaryDir folder(QDir::tempPath() +
                                    QStringLiteral("/standin-directories-XXXXXX"));
  const std::lock_guard guard(lock);
  // The key follows the fixture's content, not its path: equal files share one directory. "demo"
  // cannot equal a digest of 40 hex digits.
  QByteArray key = "demo";
  if (!fixturePath.empty()) {
    QFile fixture(QFile::decodeName(fixturePath.c_str()));
    if (!fixture.open(QIODevice::ReadOnly)) return {};
    key = QCryptographicHash::hash(fixture.readAll(), QCryptographicHash::Sha1).toHex();
  }
  if (const auto found = made.find(key); found != made.end()) return found->second;
  if (!folder.isValid()) return {};
  const std::string path =
      QFile::encodeName(folder.filePath(QString::fromLatin1(key + ".db"))).toStdString();
  // Launch is called directly, since the public constructor would come back here and take the lock
  // already held.
  StandinProcess first;
  first.Launch(path,
               fixturePath.empty() ? std::vector<std::string>{}
                                   : std::vector<std::string>{"--fixture", fixturePath},
               0);
  const bool started = first.Started();
  const int status = first.Stop();
  if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::error_code error;
    std::filesystem::remove(path, error);
    return {};
  }
  return made.emplace(key, path).first->second;
}

void StandinProcess::Launch(const std::string& dbPath, const std::vector<std::string>& extra,
                            int descriptorLimit) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  std::vector<std::string> arguments = {ProgramPath(), "--db", dbPath};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  m_pid = SpawnChild(std::move(arguments), out[1], -1, descriptorLimit);
  // The parent must drop its write end, or read would not see the end of output when the child
  // exits early.
  close(out[1]);

  std::string text;
  while (m_pid > 0 && m_ports.size() < kPortCount) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, kStartBoundMs) <= 0) break;
    char buffer[256];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    // A read may end in the middle of a line; the rest stays in text until the next read completes
    // it.
    for (std::size_t end;
         m_ports.size() < kPortCount && (end = text.find('\n')) != std::string::npos;) {
      const std::uint16_t port =
          PortOfLine(std::string_view(text).substr(0, end), kPortNames[m_ports.size()]);
      text.erase(0, end + 1);
      if (port == 0) break;
      m_ports.push_back(port);
    }
  }
  close(out[0]);
}

StandinProcess::~StandinProcess() {
  Stop();
}

int StandinProcess::Stop() {
  if (m_pid <= 0) return -1;
  const int status = StopChild(m_pid);
  // Forgetting the pid makes a second Stop, such as the destructor's, return -1 without touching a
  // process.
  m_pid = -1;
  return status;
}
