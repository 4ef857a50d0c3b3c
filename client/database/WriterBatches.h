#pragma once
// One batch on each of the signed-in user's shared files' writer threads (DatabaseWriter.h),
// for a caller that writes many rows in a row on the user-interface thread (a burst of received
// messages): every write of this thread that goes through WriteOnPath on those files joins the
// batch until it goes out of scope, when the batches are handed to the writers, which commit
// them while this thread goes on. A path that is not one of the shared files gets no batch: its
// writes run at once as before. Not copyable; one thread.

#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

class DatabaseWriter;

class WriterBatches {
 public:
  explicit WriterBatches(std::initializer_list<QString> paths);
  ~WriterBatches();
  WriterBatches(const WriterBatches&) = delete;
  WriterBatches& operator=(const WriterBatches&) = delete;

  // The writer that gathers the batch of this path (as given to the constructor), or null.
  DatabaseWriter* Writer(const QString& path) const;

 private:
  struct Batch {
    QString path;
    std::shared_ptr<DatabaseWriter> writer;
  };
  std::vector<Batch> m_batches;
};
