// Stand-ins for the C library's functions that open or make files, defined in the test
// executable so that every caller in the process (the tests, the program's libraries, Qt,
// SQLite, the C++ library) reaches them first. Each tells the open check of the path and then
// calls the function it stands in for (the next definition: the sanitizer's interceptor or the
// C library itself). The test executables export these names (tests/CMakeLists.txt).

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "OpenCheck.h"

namespace {

// The function a stand-in calls on to, found once: its first caller may come before main.
template <typename Fn>
class Next {
 public:
  explicit constexpr Next(const char* name) : m_name(name) {}
  Fn Get() {
    Fn function = m_function.load(std::memory_order_acquire);
    if (function == nullptr) {
      function = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, m_name));
      m_function.store(function, std::memory_order_release);
    }
    return function;
  }

 private:
  const char* m_name;
  std::atomic<Fn> m_function{nullptr};
};

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using CheckedOpenFn = int (*)(const char*, int);
using CheckedOpenAtFn = int (*)(int, const char*, int);
using CreatFn = int (*)(const char*, mode_t);
using FopenFn = FILE* (*)(const char*, const char*);
using FreopenFn = FILE* (*)(const char*, const char*, FILE*);
using MkdirFn = int (*)(const char*, mode_t);
using MkdirAtFn = int (*)(int, const char*, mode_t);

Next<OpenFn> g_open("open");
Next<OpenFn> g_open64("open64");
Next<OpenAtFn> g_openat("openat");
Next<OpenAtFn> g_openat64("openat64");
Next<CheckedOpenFn> g_open2("__open_2");
Next<CheckedOpenFn> g_open64_2("__open64_2");
Next<CheckedOpenAtFn> g_openat2("__openat_2");
Next<CheckedOpenAtFn> g_openat64_2("__openat64_2");
Next<CreatFn> g_creat("creat");
Next<CreatFn> g_creat64("creat64");
Next<FopenFn> g_fopen("fopen");
Next<FopenFn> g_fopen64("fopen64");
Next<FreopenFn> g_freopen("freopen");
Next<FreopenFn> g_freopen64("freopen64");
Next<MkdirFn> g_mkdir("mkdir");
Next<MkdirAtFn> g_mkdirat("mkdirat");

bool Writes(int flags) {
  return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0 ||
         (flags & O_TMPFILE) == O_TMPFILE;
}

bool Writes(const char* mode) {
  return mode != nullptr && std::strpbrk(mode, "wa+") != nullptr;
}

// The mode argument that follows the flags when they create a file.
mode_t TakeMode(int flags, va_list& arguments) {
  const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return creates ? static_cast<mode_t>(va_arg(arguments, unsigned int)) : 0;
}

// Calls on to the next definition; without one the call fails as the system would.
template <typename Fn, typename Failed, typename... Args>
auto CallNext(Next<Fn>& next, Failed failed, Args... arguments) {
  const Fn function = next.Get();
  if (function == nullptr) {
    errno = ENOSYS;
    return failed;
  }
  return function(arguments...);
}

int OpenAt(Next<OpenAtFn>& next, const char* name, int dirfd, const char* path, int flags,
           mode_t mode) {
  OpenCheck::NoteOpen(name, dirfd, path, Writes(flags));
  return CallNext(next, -1, dirfd, path, flags, mode);
}

int Open(Next<OpenFn>& next, const char* name, const char* path, int flags, mode_t mode) {
  OpenCheck::NoteOpen(name, AT_FDCWD, path, Writes(flags));
  return CallNext(next, -1, path, flags, mode);
}

}  // namespace

void OpenCheck::ResolveLibraryFunctions() {
  g_open.Get(), g_open64.Get(), g_openat.Get(), g_openat64.Get();
  g_open2.Get(), g_open64_2.Get(), g_openat2.Get(), g_openat64_2.Get();
  g_creat.Get(), g_creat64.Get(), g_fopen.Get(), g_fopen64.Get();
  g_freopen.Get(), g_freopen64.Get(), g_mkdir.Get(), g_mkdirat.Get();
}

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = TakeMode(flags, arguments);
  va_end(arguments);
  return Open(g_open, "open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = TakeMode(flags, arguments);
  va_end(arguments);
  return Open(g_open64, "open64", path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = TakeMode(flags, arguments);
  va_end(arguments);
  return OpenAt(g_openat, "openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = TakeMode(flags, arguments);
  va_end(arguments);
  return OpenAt(g_openat64, "openat64", dirfd, path, flags, mode);
}

// The checked forms that fortified callers use for opens without a mode.
int __open_2(const char* path, int flags) {
  OpenCheck::NoteOpen("__open_2", AT_FDCWD, path, Writes(flags));
  return CallNext(g_open2, -1, path, flags);
}

int __open64_2(const char* path, int flags) {
  OpenCheck::NoteOpen("__open64_2", AT_FDCWD, path, Writes(flags));
  return CallNext(g_open64_2, -1, path, flags);
}

int __openat_2(int dirfd, const char* path, int flags) {
  OpenCheck::NoteOpen("__openat_2", dirfd, path, Writes(flags));
  return CallNext(g_openat2, -1, dirfd, path, flags);
}

int __openat64_2(int dirfd, const char* path, int flags) {
  OpenCheck::NoteOpen("__openat64_2", dirfd, path, Writes(flags));
  return CallNext(g_openat64_2, -1, dirfd, path, flags);
}

int creat(const char* path, mode_t mode) {
  OpenCheck::NoteOpen("creat", AT_FDCWD, path, true);
  return CallNext(g_creat, -1, path, mode);
}

int creat64(const char* path, mode_t mode) {
  OpenCheck::NoteOpen("creat64", AT_FDCWD, path, true);
  return CallNext(g_creat64, -1, path, mode);
}

FILE* fopen(const char* path, const char* mode) {
  OpenCheck::NoteOpen("fopen", AT_FDCWD, path, Writes(mode));
  return CallNext(g_fopen, static_cast<FILE*>(nullptr), path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  OpenCheck::NoteOpen("fopen64", AT_FDCWD, path, Writes(mode));
  return CallNext(g_fopen64, static_cast<FILE*>(nullptr), path, mode);
}

FILE* freopen(const char* path, const char* mode, FILE* stream) {
  OpenCheck::NoteOpen("freopen", AT_FDCWD, path, Writes(mode));
  return CallNext(g_freopen, static_cast<FILE*>(nullptr), path, mode, stream);
}

FILE* freopen64(const char* path, const char* mode, FILE* stream) {
  OpenCheck::NoteOpen("freopen64", AT_FDCWD, path, Writes(mode));
  return CallNext(g_freopen64, static_cast<FILE*>(nullptr), path, mode, stream);
}

int mkdir(const char* path, mode_t mode) noexcept {
  OpenCheck::NoteOpen("mkdir", AT_FDCWD, path, true);
  return CallNext(g_mkdir, -1, path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode) noexcept {
  OpenCheck::NoteOpen("mkdirat", dirfd, path, true);
  return CallNext(g_mkdirat, -1, dirfd, path, mode);
}

}  // extern "C"
