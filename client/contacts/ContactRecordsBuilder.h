#pragma once
// The store's records of the contact table built row by row, as the rows written one after
// the other in arrival order leave the table (what ContactRowMerge.h's merged write leaves):
// from the rows stored before, each row applied over the record of its contact. So the
// records of a tree taken in parts are built while its rows come, apart from their writing.

#include <QHash>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

#include "ContactInfo.h"
#include "ContactRecords.h"

class CContactRecordsBuilder {
 public:
  // The rows stored before (in id order); when skipOwnRow is set, the first row of ownId is
  // left out (the own profile was saved here).
  CContactRecordsBuilder(std::vector<ContactInfo> stored, std::int32_t ownId, bool skipOwnRow,
                         int builtInAvatars);

  // Makes room for the records of this many contacts. Before the first row.
  void Reserve(std::size_t contacts);
  // The next row in arrival order. Its texts are shared by the record; with ShareTexts, a text
  // the record already holds (from an earlier row of the contact) is shared by the row in turn,
  // so that the row's own copy goes.
  void Apply(const ContactUpdateRecord& row);
  void ShareTexts(ContactUpdateRecord& row);
  // The persons and departments the table holds, each in id order; the builder is spent.
  void Take(std::vector<ContactInfo>& persons, std::vector<ContactInfo>& departments);

 private:
  // The record of the row's contact, made when it has none; whether the table held the row.
  std::pair<ContactInfo*, bool> RecordOf(std::int32_t id);

  std::vector<ContactInfo> m_stored;  // in id order; a record taken by a row is left empty
  std::vector<bool> m_taken;          // which stored records moved to m_applied
  std::vector<ContactInfo> m_applied;  // records with rows applied, by their first row
  QHash<std::int32_t, std::size_t> m_appliedAt;  // their places by id
  QHash<QString, QString> m_domains;
  const std::int32_t m_ownId;
  bool m_skipOwnRow;
  const int m_builtInAvatars;
};
