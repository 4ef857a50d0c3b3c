#include "ParallelReads.h"

#include <sqlcipher/sqlite3.h>

#include <QString>

#include <memory>
#include <thread>
#include <vector>

#include "Log.h"
#include "Sqlite.h"

bool ReadInParts(CSqlite& db, int parts, const std::function<bool(CSqlite&, int)>& read) {
  const char* file = db.Handle() ? sqlite3_db_filename(db.Handle(), "main") : nullptr;
  const QString path = file ? QString::fromUtf8(file) : QString();
  if (parts <= 1 || path.isEmpty() || !sqlite3_get_autocommit(db.Handle())) {
    bool ok = true;
    for (int part = 0; part < parts; ++part) ok = read(db, part) && ok;
    return ok;
  }
  // The connections are opened here: this thread may hold the shared handles' lock, which an
  // open takes too.
  std::vector<std::unique_ptr<CSqlite>> connections;
  for (int part = 1; part < parts; ++part) {
    connections.push_back(std::make_unique<CSqlite>());
    if (connections.back()->OpenOwnConnection(path) != 0) {
      LogError(__FILE__, __LINE__, u"read in parts: %s not opened\r\n", path);
      return false;
    }
  }
  // One result per part, each written by its own thread only.
  const auto results = std::make_unique<bool[]>(static_cast<std::size_t>(parts));
  std::vector<std::thread> threads;
  threads.reserve(connections.size());
  for (int part = 1; part < parts; ++part) {
    threads.emplace_back([&connections, &read, &results, part] {
      const auto index = static_cast<std::size_t>(part);
      results[index] = read(*connections[index - 1], part);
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
