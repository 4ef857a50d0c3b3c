#include "ParallelReads.h"

#include <sqlcipher/sqlite3.h>

#include <QString>

#include <memory>
#include <thread>
#include <vector>

#include "Log.h"
#include "Sqlite.h"

namespace {

constexpr int kPartCacheKib = 64;

QString FileOf(CSqlite& db) {
  const char* file = db.Handle() ? sqlite3_db_filename(db.Handle(), "main") : nullptr;
  return file ? QString::fromUtf8(file) : QString();
}

}  // namespace

bool CanReadInParts(CSqlite& db) {
  return !FileOf(db).isEmpty() && sqlite3_get_autocommit(db.Handle());
}

bool ReadInParts(CSqlite& db, int parts, const std::function<bool(CSqlite&, int)>& read) {
  if (parts <= 1 || !CanReadInParts(db)) {
    bool ok = true;
    for (int part = 0; part < parts; ++part) ok = read(db, part) && ok;
    return ok;
  }
  const QString path = FileOf(db);
  // The connections are opened here: this thread may hold the shared handles' lock, which an
  // open takes too.
  std::vector<std::unique_ptr<CSqlite>> connections;
  for (int part = 1; part < parts; ++part) {
    connections.push_back(std::make_unique<CSqlite>());
    if (connections.back()->OpenOwnConnection(path) != 0) {
      LogError(__FILE__, __LINE__, u"read in parts: %s not opened\r\n", path);
      return false;
    }
    // A part reads its pages once, in order: a small cache, used again page by page, costs
    // less than the default one's buffer per page read, each freed at the close.
    if (connections.back()->Execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kPartCacheKib)) !=
        0)
      LogError(__FILE__, __LINE__, u"read in parts: %s kept its cache size\r\n", path);
  }
  // One result per part, each written by its own thread only.
  const auto results = std::make_unique<bool[]>(static_cast<std::size_t>(parts));
  std::vector<std::thread> threads;
  threads.reserve(connections.size());
  for (int part = 1; part < parts; ++part) {
    threads.emplace_back([&connections, &read, &results, part] {
      const auto index = static_cast<std::size_t>(part);
      results[index] = read(*connections[index - 1], part);
      // Closed here, beside the other parts' closes: a connection's close frees its page cache.
      connections[index - 1].reset();
    });
  }
  results[0] = read(db, 0);
  bool ok = true;
  for (std::size_t i = 0; i < threads.size(); ++i) {
    threads[i].join();
    ok = results[i + 1] && ok;
  }
  return results[0] && ok;
}
