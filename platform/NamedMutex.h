#pragma once
// Named mutexes between processes of the same OS user: an flock on a file named after the
// mutex in the private runtime folder. The kernel releases it when the holder ends, however
// it ends.

#include <QString>

#include <memory>

class NamedMutex {
 public:
  // Takes the mutex; null when another holder (this process included) has it.
  static std::unique_ptr<NamedMutex> TryAcquire(const QString& name);
  // Whether someone holds the mutex now.
  static bool IsHeld(const QString& name);

  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // The private runtime folder ($XDG_RUNTIME_DIR/pelquardo, else pelquardo-<uid> in the
  // temporary folder: $TMPDIR, else /tmp),
  // created with mode 0700 and checked to be owned by this user; empty when unusable.
  static QString RuntimeFolder();

  // A name made safe as one file name in that folder: letters, digits and ._@- stay, every
  // other UTF-8 byte becomes %XX; a long result is cut and completed with '~' and a hash.
  static QString SafeFileName(const QString& name);

 private:
  explicit NamedMutex(int fd) : m_fd(fd) {}
  int m_fd;
};
