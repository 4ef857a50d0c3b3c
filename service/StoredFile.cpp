#include "StoredFile.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1 << 20;

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Digests blocks on a thread of its own while the caller receives the next one: the caller
// hands a filled block over and gets the block digested before back. Destroying it digests
// what was handed over and joins the thread.
class BackgroundDigest {
 public:
  explicit BackgroundDigest(Md5Stream& digest) : m_digest(digest), m_thread([this] { Run(); }) {}
  ~BackgroundDigest() {
    {
      const std::lock_guard lock(m_mutex);
      m_done = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  BackgroundDigest(const BackgroundDigest&) = delete;
  BackgroundDigest& operator=(const BackgroundDigest&) = delete;

  // Waits until the previous block is digested, then takes size bytes of block, giving the
  // digested block's buffer in exchange.
  void Add(std::vector<std::uint8_t>& block, std::size_t size) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pending; });
    std::swap(block, m_block);
    m_size = size;
    m_pending = true;
    lock.unlock();
    m_changed.notify_all();
  }

 private:
  void Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] { return m_pending || m_done; });
      if (!m_pending) return;
      lock.unlock();
      m_digest.Update(m_block.data(), m_size);
      lock.lock();
      m_pending = false;
      m_changed.notify_all();
    }
  }

  Md5Stream& m_digest;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::uint8_t> m_block;
  std::size_t m_size = 0;
  bool m_pending = false;
  bool m_done = false;
  std::thread m_thread;
};

}  // namespace

struct Md5Stream::Context {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(md); }
};

Md5Stream::Md5Stream() : m_context(new Context) {
  EVP_DigestInit_ex(m_context->md, EVP_md5(), nullptr);
}

Md5Stream::~Md5Stream() {
  delete m_context;
}

void Md5Stream::Update(const void* data, std::size_t size) {
  EVP_DigestUpdate(m_context->md, data, size);
}

bool Md5Stream::UpdateFromFile(const std::string& path, std::uint64_t count) {
  if (count == 0) return true;
  const Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return false;
  std::vector<unsigned char> block(kBlock);
  for (std::uint64_t done = 0; done < count;) {
    const ssize_t got = ::read(file.fd, block.data(),
                               static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), count - done)));
    if (got <= 0) return false;
    Update(block.data(), static_cast<std::size_t>(got));
    done += static_cast<std::uint64_t>(got);
  }
  return true;
}

std::string Md5Stream::Hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(m_context->md, digest, &length);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

std::uint64_t StoredFileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool ReceiveIntoFile(int connection, const std::string& path, std::uint64_t offset,
                     std::uint64_t count, std::uint64_t* written, Md5Stream* digest) {
  *written = 0;
  const Fd file{::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)};
  if (file.fd < 0 || ::ftruncate(file.fd, static_cast<off_t>(offset)) != 0) return false;
  const auto size =
      static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, std::max<std::uint64_t>(count, 1)));
  std::vector<std::uint8_t> block(size);
  // More than a block: the digest runs beside the receiving, a block behind it.
  std::optional<BackgroundDigest> background;
  if (digest && count > kBlock) background.emplace(*digest);
  std::size_t filled = 0;  // bytes of the block not yet digested
  const auto digestBlock = [&] {
    if (background) {
      background->Add(block, filled);
      block.resize(size);
    } else if (digest) {
      digest->Update(block.data(), filled);
    }
    filled = 0;
  };
  while (*written < count) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size() - filled, count - *written));
    const ssize_t got = ::recv(connection, block.data() + filled, want, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (::pwrite(file.fd, block.data() + filled, static_cast<std::size_t>(got),
                 static_cast<off_t>(offset + *written)) != got)
      break;
    filled += static_cast<std::size_t>(got);
    *written += static_cast<std::uint64_t>(got);
    if (filled == block.size()) digestBlock();
  }
  // What reached the file is digested, also when the rest did not come.
  digestBlock();
  return *written == count;
}

bool SendFromFile(int connection, const std::string& path, std::uint64_t offset,
                  std::uint64_t count) {
  const Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return false;
  // Read and send (not sendfile): a send to a client that went away must fail, not raise
  // SIGPIPE.
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, std::max<std::uint64_t>(count, 1))));
  for (std::uint64_t done = 0; done < count;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), count - done));
    const ssize_t got = ::pread(file.fd, block.data(), want, static_cast<off_t>(offset + done));
    if (got <= 0) return false;
    for (ssize_t sent = 0; sent < got;) {
      const ssize_t out = ::send(connection, block.data() + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
      if (out < 0 && errno == EINTR) continue;
      if (out <= 0) return false;
      sent += out;
    }
    done += static_cast<std::uint64_t>(got);
  }
  return true;
}
