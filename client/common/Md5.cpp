/*
 * Computes MD5 digests with libcrypto and turns them into hexadecimal text. In-memory bytes are
 * hashed in one update, a file block by block. The hasher carries one success flag from init
 * through final, so a caller needs to test the outcome just once, at the end.
 */
#include "Md5.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {

// An MD5 computation through libcrypto's EVP interface.
class Md5Hasher {
 public:
  Md5Hasher() : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    m_ok = m_context && EVP_DigestInit_ex(m_context.get(), EVP_md5(), nullptr) == 1;
  }
  void Update(const void* data, std::size_t size) {
    m_ok = m_ok && EVP_DigestUpdate(m_context.get(), data, size) == 1;
  }
  // False when libcrypto failed at any step.
  bool Final(Md5Digest& digest) {
    unsigned int length = 0;
    // After an earlier failure libcrypto is not called again, and the digest keeps what the caller
    // put there.
    m_ok = m_ok && EVP_DigestFinal_ex(m_context.get(), digest.data(), &length) == 1 &&
           length == digest.size();
    return m_ok;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
  bool m_ok = false;
};

}  // namespace

Md5Digest Md5Of(QByteArrayView bytes) {
  Md5Hasher hasher;
  hasher.Update(bytes.data(), static_cast<std::size_t>(bytes.size()));
  Md5Digest digest{};
  hasher.Final(digest);
  return digest;
}

QString Md5Hex(const Md5Digest& digest) {
  const QByteArray raw(reinterpret_cast<const char*>(digest.data()), digest.size());
  return QString::fromLatin1(raw.toHex());
}

void Md5HexUtf8(const QString& text, QString& output) {
  output = Md5Hex(Md5Of(text.toUtf8()));
}

int Md5HexOfFile(const QString& path, QString& output) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  Md5Hasher hasher;
  char block[4096];
  qint64 count = 0;
  while ((count = file.read(block, sizeof(block))) > 0) {
    hasher.Update(block, static_cast<std::size_t>(count));
  }
  Md5Digest digest{};
  // read gives 0 at the end of the file and -1 on an error, and both end the loop; the sign tells
  // them apart before output is touched.
  if (count < 0 || !hasher.Final(digest)) return -1;
  output += Md5Hex(digest);
  return 0;
}
