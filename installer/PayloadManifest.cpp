/*
 * Creates and checks the list of SHA-256 digests that describes a payload folder. Write hashes the
 * files it finds below the folder and saves one line for each; Verify parses those lines, matches
 * them with the caller's file list and has FileDigests hash the files again on several threads.
 * Both rest on FileDigest, whose empty result means failure. Verify sets failed only when it
 * returns false.
 */
#include "PayloadManifest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace PayloadManifest {

QString FileDigest(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    return QString();
  }
  // OpenSSL's SHA-256 uses the processor's own instructions for it where it has them.
  const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                   EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    return QString();
  }
  // Sized by the file: most of a payload's files are far smaller than the largest read.
  const qint64 size = std::clamp<qint64>(file.size(), 4096, 1 << 20);
  const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(size_t(size));
  while (true) {
    const qint64 read = file.read(buffer.get(), size);
    if (read < 0) {
      return QString();
    }
    if (read == 0) {
      break;
    }
    if (EVP_DigestUpdate(context.get(), buffer.get(), size_t(read)) != 1) {
      return QString();
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
    return QString();
  }
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

bool Write(const QString& payloadFolder) {
  const QDir root(payloadFolder);
  QStringList files;
  QDirIterator it(payloadFolder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString relative = root.relativeFilePath(it.next());
    // The manifest cannot hold its own digest. Only the one at the top is skipped; a file of that
    // name in a subfolder is listed.
    if (relative != QLatin1String(kFileName)) {
      files.append(relative);
    }
  }
  // Sorting makes the manifest independent of the order in which the file system lists its
  // entries.
  files.sort();
  QString text;
  for (const QString& relative : files) {
    const QString digest = FileDigest(root.filePath(relative));
    if (digest.isEmpty()) {
      return false;
    }
    text += digest + QStringLiteral("  ") + relative + QLatin1Char('\n');
  }
  // QSaveFile puts the new manifest in place only at commit, so an earlier failure leaves the old
  // one. commit also reports a failed write, which is why the result of write is not tested.
  QSaveFile out(root.filePath(QLatin1String(kFileName)));
  if (!out.open(QIODevice::WriteOnly)) {
    return false;
  }
  out.write(text.toUtf8());
  return out.commit();
}

namespace {

// The digests of the files (relative to the folder), in their order, taken on a few threads:
// a payload's check then costs about what its copy does.
std::vector<QString> FileDigests(const QDir& root, const QStringList& files) {
  // Sized before the threads start: each index is handed out once by the atomic counter, so each
  // slot has one writer and needs no lock.
  std::vector<QString> digests(size_t(files.size()));
  std::atomic<qsizetype> next{0};
  const auto work = [&] {
    for (qsizetype i = next++; i < files.size(); i = next++) {
      digests[size_t(i)] = FileDigest(root.filePath(files.at(i)));
    }
  };
  // The calling thread works too: 8 hardware threads give 3 helpers and 4 workers, while 1, or an
  // unknown count of 0, gives no helper.
  const unsigned helpers = std::min(3u, std::thread::hardware_concurrency() / 2);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < helpers; ++i) {
    threads.emplace_back(work);
  }
  work();
  // The threads use this function's locals by reference, so they must end before it returns.
  for (std::thread& thread : threads) {
    thread.join();
  }
  return digests;
}

}  // namespace

bool Verify(const QString& payloadFolder, const QStringList& files, QString* failed) {
  const QDir root(payloadFolder);
  QFile in(root.filePath(QLatin1String(kFileName)));
  if (!in.open(QIODevice::ReadOnly)) {
    *failed = QLatin1String(kFileName);
    return false;
  }
  std::map<QString, QString> listed;
  for (const QString& line :
       QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // A line is 64 hex digits, two spaces and at least one character of path, hence more than 66.
    // Other lines are skipped, and a file named only there counts as not listed.
    if (line.size() > 66 && line.at(64) == QLatin1Char(' ') && line.at(65) == QLatin1Char(' ')) {
      listed[line.mid(66)] = line.left(64);
    }
  }
  // The listed digests in the files' order, up to the first file the manifest does not list.
  std::vector<QString> expected;
  expected.reserve(size_t(files.size()));
  for (const QString& relative : files) {
    const auto found = listed.find(relative);
    if (found == listed.end()) {
      break;
    }
    expected.push_back(found->second);
    // Erasing leaves in listed just the entries the caller did not name, and makes a path that
    // occurs twice in files fail the second time.
    listed.erase(found);
  }
  const std::vector<QString> digests = FileDigests(root, files.first(qsizetype(expected.size())));
  for (size_t i = 0; i < expected.size(); ++i) {
    // The comparison is exact, including the case of the hex digits. An unreadable file has an
    // empty digest and so differs from its 64 listed characters.
    if (digests[i] != expected[i]) {
      *failed = files.at(qsizetype(i));
      return false;
    }
  }
  // Tested after the digests so that the earliest failure is reported: for a, b, c with b
  // unlisted, a wrong digest of a is named before b.
  if (expected.size() < size_t(files.size())) {
    *failed = files.at(qsizetype(expected.size()));
    return false;
  }
  if (!listed.empty()) {
    *failed = listed.begin()->first;
    return false;
  }
  return true;
}

}  // namespace PayloadManifest
