/*
 * Opens a batch on each path's shared writer and ends them all on destruction; empty paths and
 * paths without a writer are skipped.
 */
#include "WriterBatches.h"

#include "DatabaseWriter.h"
#include "Sqlite.h"

WriterBatches::WriterBatches(std::initializer_list<QString> paths) {
  for (const QString& path : paths) {
    if (path.isEmpty()) continue;
    std::shared_ptr<DatabaseWriter> writer = CSqlite::MakeSharedWriter(path);
    if (!writer) continue;
    writer->BeginBatch();
    // The shared pointer keeps the writer alive until the destructor has ended its batch.
    m_batches.push_back({path, std::move(writer)});
  }
}

WriterBatches::~WriterBatches() {
  for (const Batch& batch : m_batches)
    batch.writer->EndBatch();
}

DatabaseWriter* WriterBatches::Writer(const QString& path) const {
  for (const Batch& batch : m_batches) {
    if (batch.path == path) return batch.writer.get();
  }
  return nullptr;
}
