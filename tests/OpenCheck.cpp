#include "OpenCheck.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

namespace OpenCheck {

namespace {

// The system's own folders, free for reading (and, for /dev, for writing).
const char* const kSystemFolders[] = {"/usr",   "/etc", "/proc", "/sys", "/dev", "/lib",
                                      "/lib64", "/bin", "/sbin", "/opt", "/run", "/var"};

struct State {
  Folders folders;
  pid_t process = 0;
};

std::atomic<const State*> g_state{nullptr};

// The records outlive the statics: other threads may still open files while the process exits.
std::mutex& FoundMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
// Guarded by FoundMutex: the opens outside, and the scope that collects them instead.
std::vector<std::string>& Found() {
  static auto* found = new std::vector<std::string>;
  return *found;
}
std::vector<std::string>* g_scope = nullptr;

bool Under(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

// The path made absolute and rid of ".", ".." and repeated separators, without asking the
// file system (the file need not exist).
std::string Normalised(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& part : parts)
    result += '/' + part;
  return result.empty() ? std::string("/") : result;
}

// The path joined to its base (the working folder or dirfd's folder), as it is.
std::string Joined(int dirfd, const char* path) {
  if (path[0] == '/') return path;
  char base[PATH_MAX] = {};
  if (dirfd == AT_FDCWD) {
    if (getcwd(base, sizeof base) == nullptr) base[0] = '\0';
  } else {
    const std::string link = "/proc/self/fd/" + std::to_string(dirfd);
    const ssize_t length = readlink(link.c_str(), base, sizeof base - 1);
    base[length > 0 ? length : 0] = '\0';
  }
  return std::string(base) + '/' + path;
}

// Where the joined path really leads: the symbolic links of its folders followed, and of its
// last part too when followLast, dangling ones included, as far as the parts exist; the parts
// below the first missing one as they are, rid of "." and "..". The path made normal when
// nothing of it resolves.
std::string RealLocation(const std::string& joined, bool followLast, int depth = 0) {
  // The kernel gives up after 40 links on one path.
  static constexpr int kMaxLinks = 40;
  std::string existing = joined;
  std::string rest;
  const auto splitLast = [&existing, &rest] {
    while (existing.size() > 1 && existing.back() == '/')
      existing.pop_back();
    const std::size_t slash = existing.rfind('/');
    if (slash == std::string::npos || existing == "/") return false;
    rest = existing.substr(slash) + rest;
    existing.erase(slash == 0 ? 1 : slash);
    return true;
  };
  if (!followLast && !splitLast()) return Normalised(joined);
  for (;;) {
    if (char* resolved = realpath(existing.c_str(), nullptr)) {
      std::string result(resolved);
      std::free(resolved);
      return Normalised(result + rest);
    }
    // A link whose target is missing: the target, beside the link when it is relative.
    char target[PATH_MAX];
    const ssize_t length = readlink(existing.c_str(), target, sizeof target - 1);
    if (length > 0 && depth < kMaxLinks) {
      std::string next(target, std::size_t(length));
      if (next[0] != '/') next = existing.substr(0, existing.rfind('/') + 1) + next;
      return RealLocation(next + rest, followLast, depth + 1);
    }
    if (!splitLast()) return Normalised(joined);
  }
}

// GoogleTest's CaptureStderr and CaptureStdout write a file of this name in the system's
// temporary folder whatever TMPDIR says.
bool GoogleTestCapture(const Folders& folders, const std::string& path) {
  static constexpr std::string_view kPrefix = "gtest_captured_stream";
  const std::size_t slash = path.rfind('/');
  return slash == folders.systemTemp.size() && Under(path, folders.systemTemp) &&
         path.compare(slash + 1, kPrefix.size(), kPrefix) == 0;
}

bool Allowed(const Folders& folders, const std::string& path, bool write) {
  if (Under(path, folders.own) || GoogleTestCapture(folders, path)) return true;
  // The browser engine sets its helper processes' out-of-memory scores under /proc.
  if (write) return Under(path, folders.screenshots) || Under(path, "/dev") || Under(path, "/proc");
  for (const std::string& folder : folders.readable)
    if (Under(path, folder)) return true;
  for (const char* folder : kSystemFolders)
    if (Under(path, folder)) return true;
  const bool atRoot = path.rfind('/') == 0 && path.size() > 1;
  return !atRoot && !Under(path, folders.home) && !Under(path, folders.systemTemp);
}

// The canonical form of a folder, or the folder itself when it has none.
std::string Canonical(const std::string& folder) {
  char* resolved = realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return folder;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

}  // namespace

void Start(Folders folders) {
  ResolveLibraryFunctions();
  for (std::string* folder :
       {&folders.own, &folders.screenshots, &folders.home, &folders.systemTemp}) {
    if (!folder->empty()) *folder = Canonical(*folder);
  }
  for (std::string& folder : folders.readable)
    folder = Canonical(folder);
  // Lives as long as the process: the C library's stand-ins may still run while it exits.
  g_state.store(new State{std::move(folders), getpid()}, std::memory_order_release);
}

void NoteOpen(const char* function, int dirfd, const char* path, bool write, bool followLast) {
  const State* state = g_state.load(std::memory_order_acquire);
  if (state == nullptr || path == nullptr || path[0] == '\0' || getpid() != state->process) return;
  const std::string joined = Joined(dirfd, path);
  const std::string real = RealLocation(joined, followLast);
  if (Allowed(state->folders, real, write)) return;
  const std::string absolute = Normalised(joined);
  std::string entry = std::string(function) + ' ' + absolute +
                      (real == absolute ? std::string() : " -> " + real) +
                      (write ? " (write)" : " (read)");
  std::lock_guard lock(FoundMutex());
  (g_scope != nullptr ? *g_scope : Found()).push_back(std::move(entry));
}

std::vector<std::string> TakeOutsideOpens() {
  std::lock_guard lock(FoundMutex());
  return std::exchange(Found(), {});
}

void Listener::OnTestEnd(const ::testing::TestInfo&) {
  for (const std::string& open : TakeOutsideOpens())
    ADD_FAILURE() << "The test opened a file outside its folders: " << open;
}

}  // namespace OpenCheck

ScopedOutsideOpens::ScopedOutsideOpens() {
  std::lock_guard lock(OpenCheck::FoundMutex());
  OpenCheck::g_scope = &m_opens;
}

ScopedOutsideOpens::~ScopedOutsideOpens() {
  std::lock_guard lock(OpenCheck::FoundMutex());
  OpenCheck::g_scope = nullptr;
}

std::vector<std::string> ScopedOutsideOpens::Take() {
  std::lock_guard lock(OpenCheck::FoundMutex());
  return std::exchange(m_opens, {});
}
