#include "StoredFile.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1 << 20;

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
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
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, std::max<std::uint64_t>(count, 1))));
  while (*written < count) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), count - *written));
    const ssize_t got = ::recv(connection, block.data(), want, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (::pwrite(file.fd, block.data(), static_cast<std::size_t>(got),
                 static_cast<off_t>(offset + *written)) != got)
      return false;
    if (digest) digest->Update(block.data(), static_cast<std::size_t>(got));
    *written += static_cast<std::uint64_t>(got);
  }
  return true;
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
