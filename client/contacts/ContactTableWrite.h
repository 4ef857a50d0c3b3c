#pragma once
// A batch of contact rows written to the contact table in one transaction, on a connection of
// its own, and the store's records of the table built from the rows stored before and the
// rows written (what the table's reader would give, without reading it back): run by a worker
// thread, so that the window thread goes on while a whole organisation's rows are written and
// committed. The rows are merged first (ContactRowMerge.h); a batch that fails is rolled
// back whole and handed back unwritten. The commit is done before the records are handed
// over; the copy of the journal into the file (the checkpoint) follows it on the worker.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "ContactInfo.h"
#include "ContactRecords.h"

struct ContactTableWrite {
  // What to write.
  std::vector<std::vector<ContactUpdateRecord>> batches;  // in arrival order
  QString path;                                           // the main database
  std::int32_t ownId = 0;
  bool skipOwnRow = false;  // the own profile was saved here: its next row is left out
  int builtInAvatars = 0;   // for the records built
  // Whether the store's records are built (it holds none yet); else the store keeps its own
  // and reads the table again only when the write changed a row, and no copy of the table is
  // made beside them.
  bool buildRecords = true;

  // What came of it.
  bool written = false;  // committed; else nothing was written and batches are kept
  // A tree taken as its parts came was cut off: batches hold only the rows that waited for it.
  bool cut = false;
  bool ownRowSkipped = false;  // the write took the skip of the own row
  bool changed = false;        // a row was inserted or updated (else the table is as it was)
  std::vector<std::int32_t> removePictures;  // ids whose picture files are to be deleted
  // Once written, when asked for: the persons and departments of the table, each in table
  // order.
  bool built = false;
  std::vector<ContactInfo> persons;
  std::vector<ContactInfo> departments;
};

// Writes the batches and builds the records, hands the write over (written or not), then,
// when written, copies the journal's pages into the file. Any thread.
void WriteContactTable(ContactTableWrite write,
                       const std::function<void(ContactTableWrite)>& handOver);
