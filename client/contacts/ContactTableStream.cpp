#include "ContactTableStream.h"

#include <sqlcipher/sqlite3.h>

#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>

#include "ContactRecordsBuilder.h"
#include "ContactRowMerge.h"
#include "ContactTableSteps.h"
#include "Log.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "WorkerQueue.h"

namespace {

using RowList = std::vector<const ContactUpdateRecord*>;

// Far more than the batches of the largest tree.
constexpr std::size_t kRecordJobs = std::size_t{1} << 16;

// The worker's side: the transaction and what it has written so far, and the records built
// from the rows on a thread of their own meanwhile.
class TreeWriter {
 public:
  explicit TreeWriter(ContactTableWrite& write)
      : m_write(write), m_waitingBatches(write.batches.size()), m_skipOwnRow(write.skipOwnRow) {}
  ~TreeWriter() { m_records.Stop(); }

  // Opens the connection and the transaction and reads the stored rows; false when it failed.
  bool Begin() {
    if (!OpenContactWriter(m_db, m_write.path, m_copying)) return false;
    m_transaction = std::make_unique<SqlTransaction>(m_db);
    if (!m_transaction->IsOpen()) {
      LogError(__FILE__, __LINE__, u"contact list: %s\r\n", m_db.GetErrorMessage());
      return false;
    }
    // Read inside the transaction, so that no other writer changes them before the writing.
    if (!(m_write.buildRecords ? BeginRecords() : ReadStoredIds())) {
      LogError(__FILE__, __LINE__, u"contact sql log :\r\n  stored contacts \r\n  Err:%s \r\n",
               m_db.GetErrorMessage());
      return false;
    }
    for (std::size_t b = 0; b < m_waitingBatches; ++b) {
      for (const ContactUpdateRecord& row : m_write.batches[b])
        m_waiting.push_back(&row);
      ApplyToRecords(m_write.batches[b], false);
    }
    m_waitingById.resize(m_waiting.size());
    for (std::uint32_t i = 0; i < m_waitingById.size(); ++i)
      m_waitingById[i] = i;
    std::stable_sort(
        m_waitingById.begin(), m_waitingById.end(),
        [&](std::uint32_t a, std::uint32_t b) { return m_waiting[a]->nId < m_waiting[b]->nId; });
    m_waitingWritten.assign(m_waiting.size(), false);
    m_written.reserve(m_waiting.size() + m_storedIds.size());
    return true;
  }

  // Writes tree rows: with them, the waiting rows of their contacts not written yet, before
  // them. The rows are kept for the records.
  bool WriteTreeRows(std::vector<ContactUpdateRecord> rows) {
    RowList order;
    order.reserve(2 * rows.size());
    for (const ContactUpdateRecord& row : rows) {
      auto at = std::lower_bound(
          m_waitingById.begin(), m_waitingById.end(), row.nId,
          [&](std::uint32_t index, std::int32_t id) { return m_waiting[index]->nId < id; });
      for (; at != m_waitingById.end() && m_waiting[*at]->nId == row.nId; ++at) {
        if (m_waitingWritten[*at]) break;
        m_waitingWritten[*at] = true;
        order.push_back(m_waiting[*at]);
      }
    }
    for (const ContactUpdateRecord& row : rows)
      order.push_back(&row);
    const bool ok = WriteRows(std::move(order));
    m_write.batches.push_back(std::move(rows));
    ApplyToRecords(m_write.batches.back(), true);
    return ok;
  }

  // The waiting rows of contacts the tree did not hold, the commit, and the records.
  bool Commit() {
    RowList rest;
    for (std::size_t i = 0; i < m_waiting.size(); ++i) {
      if (!m_waitingWritten[i]) rest.push_back(m_waiting[i]);
    }
    if (!WriteRows(std::move(rest))) return false;
    if (!m_transaction->Commit()) {
      LogError(__FILE__, __LINE__, u"contact list commit: %s\r\n", m_db.GetErrorMessage());
      return false;
    }
    m_write.ownRowSkipped = m_write.skipOwnRow && !m_skipOwnRow;
    std::sort(m_removePictures.begin(), m_removePictures.end());
    m_write.removePictures.assign(m_removePictures.begin(),
                                  std::unique(m_removePictures.begin(), m_removePictures.end()));
    // The records, built meanwhile; without them the store reads the table.
    m_records.Stop();
    if (m_recordsBuilt) {
      m_builder->Take(m_write.persons, m_write.departments);
      m_write.built = true;
    }
    return true;
  }

  // Rolls back; what is left of the write is handed over by the caller.
  void RollBack() {
    m_records.Stop();
    m_transaction.reset();
  }
  CSqlite& Db() { return m_db; }
  std::optional<WalCheckpointTurn>& Copying() { return m_copying; }

 private:
  // Every stored row, for the builder of the records (on their thread from then on).
  bool BeginRecords() {
    std::vector<ContactInfo> stored;
    if (!ReadEveryRow(m_db, m_write.builtInAvatars, stored)) return false;
    m_storedIds.reserve(stored.size());
    for (const ContactInfo& info : stored)
      m_storedIds.push_back(info.m_nId);
    m_builder = std::make_unique<CContactRecordsBuilder>(
        std::move(stored), m_write.ownId, m_write.skipOwnRow, m_write.builtInAvatars);
    std::size_t waitingRows = 0;
    for (std::size_t b = 0; b < m_waitingBatches; ++b)
      waitingRows += m_write.batches[b].size();
    m_builder->Reserve(waitingRows);
    return true;
  }

  // The stored ids alone, where no records are built.
  bool ReadStoredIds() {
    m_recordsBuilt = false;
    if (m_db.ExecuteQuery(QStringLiteral("SELECT id FROM contact ORDER BY id")) != 0) return false;
    int rc = 0;
    while ((rc = m_db.NextRow()) == 0)
      m_storedIds.push_back(m_db.GetIntAt(0));
    m_db.Finalize();
    return rc == SQLITE_DONE;
  }

  bool StoredBefore(std::int32_t id) const {
    return std::binary_search(m_storedIds.begin(), m_storedIds.end(), id);
  }

  // Applies the rows of a batch of the write to the records, on their thread: the batch's rows
  // stay where they are until the hand-over, which waits for that thread. The rows of a tree
  // batch, written already and read by nothing else, share the texts their contacts' records
  // hold (the contact list's copies), so that equal texts are not held twice.
  void ApplyToRecords(std::vector<ContactUpdateRecord>& batch, bool treeRows) {
    if (!m_recordsBuilt) return;
    m_recordsBuilt = m_records.TryPost(
        [builder = m_builder.get(), first = batch.data(), count = batch.size(), treeRows] {
          for (std::size_t i = 0; i < count; ++i) {
            if (treeRows) builder->ShareTexts(first[i]);
            builder->Apply(first[i]);
          }
        });
  }

  // Rows merged by contact and written over what the transaction holds so far: rows written
  // batch after batch leave what the rows written one by one would.
  bool WriteRows(RowList rows) {
    for (MergedContactWrite& merged :
         MergeContactRows(std::move(rows), m_write.ownId, m_skipOwnRow)) {
      // A contact neither stored before nor written since has no row to compare.
      if ((StoredBefore(merged.id) || m_written.contains(merged.id)) &&
          !ReadStoredContactRow(m_db, merged)) {
        LogError(__FILE__, __LINE__, u"contact sql log :\r\n  stored contact \r\n  Err:%s \r\n",
                 m_db.GetErrorMessage());
        return false;
      }
      if (merged.RemovesPictureFiles()) m_removePictures.push_back(merged.id);
      m_written.insert(merged.id);
      if (merged.unchanged) continue;
      m_write.changed = true;
      const QString* sql = nullptr;
      if (WriteMergedRow(m_db, merged, sql) != 0) {
        LogStatementFailure(*sql, m_db);
        return false;
      }
    }
    return true;
  }

  ContactTableWrite& m_write;
  const std::size_t m_waitingBatches;  // the first batches of m_write: the rows that waited
  bool m_skipOwnRow;
  CSqlite m_db;
  std::optional<WalCheckpointTurn> m_copying;  // goes before the connection closes
  std::unique_ptr<SqlTransaction> m_transaction;
  std::vector<std::int32_t> m_storedIds;  // the ids stored before, in order
  std::unique_ptr<CContactRecordsBuilder> m_builder;
  bool m_recordsBuilt = true;           // every batch went to the builder
  CWorkerQueue m_records{kRecordJobs};  // the builder's thread
  // The rows that waited, in arrival order, their places by contact, and which were written.
  RowList m_waiting;
  std::vector<std::uint32_t> m_waitingById;
  std::vector<bool> m_waitingWritten;
  // Contacts written in the transaction (a table without a node for each).
  QSet<std::int32_t> m_written;
  std::vector<std::int32_t> m_removePictures;
};

}  // namespace

CContactTableStream::CContactTableStream(ContactTableWrite write) : m_write(std::move(write)) {
  for (const std::vector<ContactUpdateRecord>& batch : m_write.batches)
    m_takenRows += batch.size();
}

void CContactTableStream::Post(Step step, std::vector<ContactUpdateRecord> rows) {
  if (m_ended) return;
  m_ended = step == Step::kLast || step == Step::kCut;
  m_takenRows += rows.size();
  {
    const std::lock_guard lock(m_mutex);
    m_jobs.push_back({step, std::move(rows)});
  }
  m_posted.notify_one();
}

void CContactTableStream::Add(std::vector<ContactUpdateRecord> rows) {
  Post(Step::kRows, std::move(rows));
}

void CContactTableStream::Finish(std::vector<ContactUpdateRecord> rows) {
  Post(Step::kLast, std::move(rows));
}

void CContactTableStream::Cut() {
  Post(Step::kCut, {});
}

void CContactTableStream::Pause() {
  if (m_paused) return;
  m_paused = true;
  Post(Step::kPause, {});
}

CContactTableStream::Job CContactTableStream::NextJob() {
  std::unique_lock lock(m_mutex);
  m_posted.wait(lock, [this] { return !m_jobs.empty(); });
  Job job = std::move(m_jobs.front());
  m_jobs.pop_front();
  return job;
}

void CContactTableStream::Run(const HandOver& handOver) {
  auto writer = std::make_unique<TreeWriter>(m_write);
  const std::size_t waitingBatches = m_write.batches.size();
  bool ok = writer->Begin();
  for (;;) {
    Job job = NextJob();
    if (job.step == Step::kCut) {
      // The tree is void: its rows go, the waiting ones are handed back to be written alone.
      if (writer) writer->RollBack();
      m_write.batches.resize(waitingBatches);
      m_write.cut = true;
      m_write.changed = false;
      handOver(std::move(m_write));
      return;
    }
    if (job.step == Step::kPause) {
      // The transaction goes with the writer (posted once), and the table's write lock with it;
      // the rows written so far stay in the batches.
      writer.reset();
      m_write.changed = false;
      m_held = true;
      LogError(__FILE__, __LINE__, u"organisation tree paused: its rows held to its end\r\n");
      continue;
    }
    // After a failure, or once held, the rows are only kept.
    if (writer && ok) {
      ok = writer->WriteTreeRows(std::move(job.rows));
    } else {
      m_write.batches.push_back(std::move(job.rows));
    }
    if (job.step == Step::kLast) break;
  }
  if (!writer) {
    // Every row, those that waited first, written at once as a whole tree is.
    WriteContactTable(std::move(m_write), handOver);
    return;
  }
  m_write.written = ok && writer->Commit();
  if (!m_write.written) writer->RollBack();
  HandOverWrite(writer->Db(), std::move(m_write), handOver, writer->Copying());
}
