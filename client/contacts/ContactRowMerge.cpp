/*
 * Reduces many rows for the same contacts to one pending write each, then compares these writes
 * with the table so that needless ones can be left out. MergeContactRows() sorts pointers to the
 * rows by id and folds each run of equal ids. ReadStoredContactRows() or ReadStoredContactRow()
 * then fills in the stored flags through MarkStored(). The writes point into the caller's rows,
 * which must stay alive and in place as long as the writes are used.
 */
#include "ContactRowMerge.h"

#include <sqlcipher/sqlite3.h>

#include <QAnyStringView>

#include <algorithm>

#include "ContactListFunctions.h"
#include "Sqlite.h"

namespace {

bool CarriesStructure(const ContactUpdateRecord& row) {
  return row.nType != ContactUpdateRecord::kNoType;
}

bool HasOwnPicture(const ContactUpdateRecord& row) {
  return row.nAvatar == kOwnPictureAvatar;
}

// The columns the stored rows are compared on, in this order.
const QString& StoredRowsSql() {
  // StoredRowMatches() and MarkStored() read these columns by position, so a change of order here
  // must be made there too. The column name holds strFullName and nickname holds strName.
  static const QString sql = QStringLiteral(
      "SELECT id,avatar,parent_id,type,account,name,nickname,sex,email,mobile,tel,description,"
      "update_time,domain_name FROM contact");
  return sql;
}

// The type is tested first because SQLite converts on reading: NULL would read as 0 and the text
// "5" as 5, and such a row would wrongly pass as unchanged.
bool IntegerEquals(const CSqlite& db, int column, std::int64_t value) {
  return db.GetTypeAt(column) == SQLITE_INTEGER && db.GetInt64At(column) == value;
}

// A NULL column differs even from an empty text, so a row holding NULL is written again.
bool TextEquals(const CSqlite& db, int column, QStringView value) {
  return db.GetTypeAt(column) == SQLITE_TEXT &&
         QAnyStringView::equal(db.GetTextViewAt(column), value);
}

// Whether the current row of StoredRowsSql() holds what the write leaves: the data columns of
// its last row, its type, and the parent when a row of the batch carries one.
bool StoredRowMatches(const CSqlite& db, const MergedContactWrite& write) {
  // Without structure the parent is not compared, since the write leaves the stored parent as it
  // is.
  const ContactUpdateRecord& row = *write.values;
  return IntegerEquals(db, 1, row.nAvatar) &&
         (!write.structure || IntegerEquals(db, 2, write.structure->nParentId)) &&
         IntegerEquals(db, 3, write.Type()) && TextEquals(db, 4, row.strAccount) &&
         TextEquals(db, 5, row.strFullName) && TextEquals(db, 6, row.strName) &&
         IntegerEquals(db, 7, row.nSex) && TextEquals(db, 8, row.strEmail) &&
         TextEquals(db, 9, row.strMobile) && TextEquals(db, 10, row.strTel) &&
         TextEquals(db, 11, row.strDescription) && IntegerEquals(db, 12, row.nUpdateTime) &&
         TextEquals(db, 13, ContactRowDomain(row));
}

}  // namespace

// Looks at the last row alone. An organisation row with type 1 followed by a row without a type
// gives 2, while structure still points to the first row and supplies its parent.
std::int32_t MergedContactWrite::Type() const {
  return CarriesStructure(*values) ? values->nType : 2;
}

std::vector<MergedContactWrite> MergeContactRows(
    const std::vector<std::vector<ContactUpdateRecord>>& batches, std::int32_t ownId,
    bool& skipOwnRow) {
  std::vector<const ContactUpdateRecord*> rows;
  for (const std::vector<ContactUpdateRecord>& batch : batches) {
    for (const ContactUpdateRecord& row : batch)
      rows.push_back(&row);
  }
  return MergeContactRows(std::move(rows), ownId, skipOwnRow);
}

std::vector<MergedContactWrite> MergeContactRows(std::vector<const ContactUpdateRecord*> order,
                                                 std::int32_t ownId, bool& skipOwnRow) {
  // The own row is taken out before sorting, while the order is still that of arrival. If the rows
  // hold none, the flag stays set for the caller's next batch.
  if (skipOwnRow) {
    const auto own = std::find_if(order.begin(), order.end(),
                                  [&](const ContactUpdateRecord* row) { return row->nId == ownId; });
    if (own != order.end()) {
      order.erase(own);
      skipOwnRow = false;
    }
  }
  // The kept rows by id, in arrival order within an id.
  std::stable_sort(
      order.begin(), order.end(),
      [](const ContactUpdateRecord* a, const ContactUpdateRecord* b) { return a->nId < b->nId; });

  std::vector<MergedContactWrite> writes;
  writes.reserve(order.size());
  // The inner loop advances the position past all rows of one id, so the header has no increment.
  for (std::size_t at = 0; at < order.size();) {
    const ContactUpdateRecord& first = *order[at];
    MergedContactWrite write;
    write.id = first.nId;
    write.firstRowWithoutPicture = !HasOwnPicture(first);
    const ContactUpdateRecord* previous = nullptr;
    for (; at < order.size() && order[at]->nId == write.id; ++at) {
      const ContactUpdateRecord& row = *order[at];
      // Avatars 10000 then 3 set the flag; 3 then 10000 do not. Once set it stays, even if a later
      // row brings an own picture again.
      if (previous && HasOwnPicture(*previous) && !HasOwnPicture(row))
        write.pictureReplacedInBatch = true;
      if (CarriesStructure(row)) write.structure = &row;
      write.values = &row;
      previous = &row;
    }
    writes.push_back(write);
  }
  return writes;
}

namespace {

// Marks the write with the current row of StoredRowsSql(), the stored row of its id.
void MarkStored(const CSqlite& db, MergedContactWrite& write) {
  write.stored = true;
  write.storedOwnPicture = db.GetIntAt(1) == kOwnPictureAvatar;
  write.unchanged = StoredRowMatches(db, write);
}

}  // namespace

// Reads the whole table once and looks up each row among the writes, which must be in ascending id
// order as MergeContactRows() returns them. Writes whose id is not met keep the flags they came
// with.
bool ReadStoredContactRows(CSqlite& db, std::vector<MergedContactWrite>& writes) {
  if (db.ExecuteQuery(StoredRowsSql()) != 0) return false;
  int rc = 0;
  while ((rc = db.NextRow()) == 0) {
    const std::int32_t id = db.GetIntAt(0);
    const auto found = std::lower_bound(
        writes.begin(), writes.end(), id,
        [](const MergedContactWrite& write, std::int32_t key) { return write.id < key; });
    if (found == writes.end() || found->id != id) continue;
    MarkStored(db, *found);
  }
  db.Finalize();
  // The loop also ends on an error, and only SQLITE_DONE tells that every row was seen. Marks set
  // before an error remain.
  return rc == SQLITE_DONE;
}

bool ReadStoredContactRow(CSqlite& db, MergedContactWrite& write) {
  static const QString sql = StoredRowsSql() + QStringLiteral(" WHERE id=?");
  // Cleared first, so a write can be checked again and a missing row leaves all three false.
  write.stored = write.storedOwnPicture = write.unchanged = false;
  if (db.ExecuteQuery(sql, {write.id}) != 0) return false;
  const int rc = db.NextRow();
  if (rc == 0) MarkStored(db, write);
  db.Finalize();
  // Finding no row is a success too: the contact is simply new.
  return rc == 0 || rc == SQLITE_DONE;
}

// The view points into the row's own strings and must not outlive them. For the account "a@b@c" it
// is "c"; without "@" it is null.
QStringView ContactRowDomain(const ContactUpdateRecord& row) {
  if (!row.strDomain.isEmpty()) return row.strDomain;
  const qsizetype at = row.strAccount.lastIndexOf(QLatin1Char('@'));
  return at < 0 ? QStringView() : QStringView(row.strAccount).mid(at + 1);
}
