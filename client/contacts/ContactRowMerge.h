#pragma once
// A batch of contact rows (contact-list rows without a type, organisation rows with parent and
// type, single changed rows) folded into one write per contact: for each id, what the rows
// written one after the other would leave in the contact table. Every statement writes the
// same data columns, so the last row gives them; the parent comes from the last row that
// carries one (else the stored parent stays, or 0 for a new row); the type is the last row's
// when it carries one, else 2 (a contact-list row makes a person). A stored row that already
// holds exactly those values, with the engine's types, is not written at all.

#include <QString>

#include <cstdint>
#include <vector>

#include "ContactRecords.h"

class CSqlite;

struct MergedContactWrite {
  std::int32_t id = 0;
  const ContactUpdateRecord* values = nullptr;     // the last row of the id
  const ContactUpdateRecord* structure = nullptr;  // the last row with parent and type, or null
  // The rows of the batch replaced an own picture (avatar 10000) one of them had set.
  bool pictureReplacedInBatch = false;
  // The first row of the batch has no own picture (it replaces a stored one).
  bool firstRowWithoutPicture = false;
  // From the table (ReadStoredContactRows):
  bool stored = false;
  bool storedOwnPicture = false;
  bool unchanged = false;

  std::int32_t Type() const;
  std::int32_t ParentForInsert() const { return structure ? structure->nParentId : 0; }
  // Both picture files of the id are deleted after the write.
  bool RemovesPictureFiles() const {
    return pictureReplacedInBatch || (stored && storedOwnPicture && firstRowWithoutPicture);
  }
};

// The rows of the batches (in arrival order) by id (ascending), one entry per id. When
// skipOwnRow is set, the first row of ownId is left out and skipOwnRow cleared (the own
// profile was saved here).
std::vector<MergedContactWrite> MergeContactRows(
    const std::vector<std::vector<ContactUpdateRecord>>& batches, std::int32_t ownId,
    bool& skipOwnRow);
// The same for rows given in arrival order.
std::vector<MergedContactWrite> MergeContactRows(std::vector<const ContactUpdateRecord*> rows,
                                                 std::int32_t ownId, bool& skipOwnRow);

// Marks which writes find their row stored, whether it holds an own picture, and whether it
// already holds what the write would leave. False (logged by the caller) when the table could
// not be read.
bool ReadStoredContactRows(CSqlite& db, std::vector<MergedContactWrite>& writes);
// The same for one write, from the stored row of its id alone.
bool ReadStoredContactRow(CSqlite& db, MergedContactWrite& write);

// The mail domain written with a row: its own, else the part of the account after the last
// "@" (contact-list rows carry none; the local search filters by it).
QStringView ContactRowDomain(const ContactUpdateRecord& row);
